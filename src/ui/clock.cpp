// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/clock.h"

namespace velmora::ui {

namespace {
// A function-local static that stays empty until setClock; while it is empty, today() uses
// QDate::currentDate().
std::function<QDate()>& clockFunction() {
    static std::function<QDate()> clock;
    return clock;
}
} // namespace

QDate today() {
    const auto& clock = clockFunction();
    return clock ? clock() : QDate::currentDate();
}

void setClock(std::function<QDate()> clock) {
    clockFunction() = std::move(clock);
}

} // namespace velmora::ui

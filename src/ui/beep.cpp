// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/beep.h"

#include <QApplication>

namespace velmora::ui {

namespace {
// A function-local static, so the hook exists on first use; it stays empty until setBeepHook gives
// one.
std::function<void()>& beepHook() {
    static std::function<void()> hook;
    return hook;
}
} // namespace

void beep() {
    // A non-empty hook replaces the bell entirely; once it is emptied, the application bell sounds
    // again.
    if (const auto& hook = beepHook()) {
        hook();
    } else {
        QApplication::beep();
    }
}

void setBeepHook(std::function<void()> hook) {
    beepHook() = std::move(hook);
}

} // namespace velmora::ui

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>

#include <functional>

namespace velmora::ui {

// Today's local date. Replaceable so tests can start the program on any day.
QDate today();
// Sets the clock; an empty function restores the system clock.
void setClock(std::function<QDate()> clock);

} // namespace velmora::ui

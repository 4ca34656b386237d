// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>

namespace velmora::ui {

// The window speaks Russian whatever the system's locale, its dates included.

// A weekday's name, 0 = Sunday ... 6 = Saturday (taken modulo 7): "вс" short, "воскресенье" long.
QString russianWeekdayName(int weekday, bool shortName);
// A whole day as a person reads it aloud: "воскресенье, 15 марта 2026 г.".
QString russianDayName(const QDate& date);

} // namespace velmora::ui

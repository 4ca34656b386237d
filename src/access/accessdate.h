// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

namespace velmora::access {

// A day of the proleptic Gregorian calendar.
struct Day {
    int year = 0;
    int month = 0;
    int day = 0;
    friend bool operator==(const Day&, const Day&) = default;
};

// What an Access date value means: its day, and whether it also carried a time of day.
struct AccessDay {
    Day day;
    bool hasTime = false;
};

// Access keeps a date as a count of days from 1899-12-30 in a double. The whole part is the day
// and the fraction the time of day, also for negative values: -1.25 is 1899-12-29 06:00, so the
// day is the value truncated toward zero, not its floor. Empty for NaN, infinities and days
// outside the years 1 to 9999.
std::optional<AccessDay> dayFromAccess(double value);

// The day as YYYY-MM-DD.
QString isoDay(const Day& day);

} // namespace velmora::access

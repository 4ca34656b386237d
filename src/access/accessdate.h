// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/day.h"

#include <optional>

namespace velmora::access {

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

} // namespace velmora::access

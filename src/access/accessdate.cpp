// SPDX-License-Identifier: GPL-3.0-or-later
#include "access/accessdate.h"

#include <chrono>
#include <cmath>

namespace velmora::access {

namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year;
using std::chrono::year_month_day;

constexpr sys_days kDayZero = year{1899} / 12 / 30;
// The journal's calendar as day counts from day zero: refused before the conversion, whose year
// has room for little more than 32,767 years.
constexpr double kFirstDayCount = double((sys_days{year{Day::kFirstYear} / 1 / 1} - kDayZero).count());
constexpr double kLastDayCount = double((sys_days{year{Day::kLastYear} / 12 / 31} - kDayZero).count());

} // namespace

std::optional<AccessDay> dayFromAccess(double value) {
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    const double whole = std::trunc(value);
    if (whole < kFirstDayCount || whole > kLastDayCount) {
        return std::nullopt;
    }
    const year_month_day date{kDayZero + days{static_cast<days::rep>(whole)}};
    const auto day = Day::of(int(date.year()), int(unsigned(date.month())), int(unsigned(date.day())));
    if (!day) {
        return std::nullopt;
    }
    return AccessDay{*day, value != whole};
}

} // namespace velmora::access

// SPDX-License-Identifier: GPL-3.0-or-later
#include "access/accessdate.h"
#include "common/mutant.h"

#include <chrono>
#include <cmath>

namespace velmora::access {

namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year;
using std::chrono::year_month_day;

constexpr sys_days kDayZero = year{1899} / 12 / 30;
// The journal's calendar: the years 1 to 9999, as day counts from day zero.
constexpr double kFirstDayCount = double((sys_days{year{1} / 1 / 1} - kDayZero).count());
constexpr double kLastDayCount = double((sys_days{year{9999} / 12 / 31} - kDayZero).count());

} // namespace

std::optional<AccessDay> dayFromAccess(double value) {
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    const double whole = std::trunc(value);
    if ((whole < kFirstDayCount && !VELMORA_MUTANT("access.date-any-year")) || whole > kLastDayCount) {
        return std::nullopt;
    }
    const year_month_day date{kDayZero + days{static_cast<days::rep>(whole)}};
    return AccessDay{Day{int(date.year()), int(unsigned(date.month())), int(unsigned(date.day()))}, value != whole};
}

QString isoDay(const Day& day) {
    return QStringLiteral("%1-%2-%3")
        .arg(day.year, 4, 10, QLatin1Char('0'))
        .arg(day.month, 2, 10, QLatin1Char('0'))
        .arg(day.day, 2, 10, QLatin1Char('0'));
}

} // namespace velmora::access

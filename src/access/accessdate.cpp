#include "access/accessdate.h"

#include <cmath>

namespace velmora::access {

namespace {

// Days from 0001-01-01 to 1899-12-30 and to 9999-12-31, proleptic Gregorian.
constexpr double kFirstDay = -693593.0;
constexpr double kLastDay = 2958465.0;

// The civil date of a day count from 1970-01-01 (the well-known era arithmetic: 400-year eras of
// 146097 days, years starting in March so the leap day comes last).
Day civilFromDays(long long z) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long d = doy - (153 * mp + 2) / 5 + 1;
    const long long m = mp < 10 ? mp + 3 : mp - 9;
    const long long y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return Day{static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

} // namespace

std::optional<AccessDay> dayFromAccess(double value) {
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    const double whole = std::trunc(value);
    if (whole < kFirstDay || whole > kLastDay) {
        return std::nullopt;
    }
    // 1899-12-30 is 25569 days before 1970-01-01.
    const auto days = static_cast<long long>(whole) - 25569;
    return AccessDay{civilFromDays(days), value != whole};
}

QString isoDay(const Day& day) {
    return QStringLiteral("%1-%2-%3")
        .arg(day.year, 4, 10, QLatin1Char('0'))
        .arg(day.month, 2, 10, QLatin1Char('0'))
        .arg(day.day, 2, 10, QLatin1Char('0'));
}

} // namespace velmora::access

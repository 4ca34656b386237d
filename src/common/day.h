// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/mutant.h"

#include <QDate>
#include <QString>
#include <QStringView>

#include <compare>
#include <optional>

// The journal's days: the proleptic Gregorian calendar's years 1 to 9999, written YYYY-MM-DD in
// and out. Whatever reads a day's text (the store's field, the reports, the team push, the command
// line) reads it here, and whatever writes one into a journal (the store's field, the Access
// import) writes it here, so that they agree on what a day is.
namespace velmora {

// Text of a day's shape, exactly four, two and two ASCII digits joined by '-', read as numbers
// the calendar has not checked yet. No sign, blank or other digit is taken: the journal writes
// none, and its index on Date orders the texts as these numbers do.
struct DayDigits {
    int year = 0;
    int month = 0;
    int day = 0;

    static std::optional<DayDigits> read(QStringView text) noexcept {
        if (text.size() != 10 || text[4] != u'-' || text[7] != u'-') {
            return std::nullopt;
        }
        int parts[3] = {0, 0, 0};
        int part = 0;
        for (qsizetype i = 0; i < 10; ++i) {
            if (i == 4 || i == 7) {
                ++part;
                continue;
            }
            const char16_t c = text[i].unicode();
            if ((c < u'0' || c > u'9') && !VELMORA_MUTANT("common.day-any-characters")) {
                return std::nullopt;
            }
            parts[part] = parts[part] * 10 + static_cast<int>(c - u'0');
        }
        return DayDigits{parts[0], parts[1], parts[2]};
    }

    // 2026-03-31 gives 20260331: the numbers sort as the texts do.
    qint32 number() const noexcept { return year * 10000 + month * 100 + day; }
};

// A day the journal can hold; there is no invalid one.
class Day {
public:
    static constexpr int kFirstYear = 1;
    static constexpr int kLastYear = 9999;

    static Day first() { return Day(QDate(kFirstYear, 1, 1)); }
    static Day last() { return Day(QDate(kLastYear, 12, 31)); }

    // Empty for a day the calendar lacks (2026-02-29, month 13) and outside the years 1 to 9999.
    static std::optional<Day> of(int year, int month, int day) {
        if ((year < kFirstYear && !VELMORA_MUTANT("common.day-any-year")) || year > kLastYear ||
            !QDate::isValid(year, month, day)) {
            return std::nullopt;
        }
        return Day(QDate(year, month, day));
    }
    static std::optional<Day> from(QDate date) {
        return date.isValid() ? of(date.year(), date.month(), date.day()) : std::nullopt;
    }
    // The day nearest to `date` that the journal holds: first() before year 1, last() after 9999,
    // so that a week at either end of the calendar stops where the calendar does.
    static Day nearest(QDate date) { return date < first().date_ ? first() : date > last().date_ ? last() : Day(date); }
    // Exactly YYYY-MM-DD (see DayDigits) naming a day of the years 1 to 9999.
    static std::optional<Day> parse(QStringView text) {
        const auto digits = DayDigits::read(text);
        return digits ? of(digits->year, digits->month, digits->day) : std::nullopt;
    }

    QDate date() const { return date_; }
    // YYYY-MM-DD, the year with its leading zeros.
    QString text() const {
        return QStringLiteral("%1-%2-%3")
            .arg(date_.year(), 4, 10, QLatin1Char('0'))
            .arg(date_.month(), 2, 10, QLatin1Char('0'))
            .arg(date_.day(), 2, 10, QLatin1Char('0'));
    }

    friend bool operator==(const Day&, const Day&) = default;
    friend std::strong_ordering operator<=>(const Day& a, const Day& b) {
        return a.date_.toJulianDay() <=> b.date_.toJulianDay();
    }

private:
    explicit Day(QDate date) : date_(date) {}
    QDate date_;
};

// The day `text` names (see Day::parse) as a QDate, an invalid one when it names none: for the
// reports' date arithmetic, which keeps QDate.
inline QDate parseDay(QStringView text) {
    const auto day = Day::parse(text);
    return day ? day->date() : QDate();
}

} // namespace velmora

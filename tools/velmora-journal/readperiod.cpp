// SPDX-License-Identifier: GPL-3.0-or-later
#include "readperiod.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace velmora::tool {

namespace {

// The option keys, without their dashes, that name a period; readPeriod takes at most one of them,
// while --from and --to are looked up on their own since they come as a pair.
const QStringList kPeriods{u"day"_s, u"week"_s, u"month"_s, u"all"_s};

// A day of the right form that the calendar does not have: says which part is wrong.
[[noreturn]] void noSuchDay(const QString& option, const QString& text, int year, int month) {
    // Year 0 is checked first, so a text such as "0000-13-40" is refused for its year alone.
    if (year == 0) {
        throw UsageError(
            QCoreApplication::translate("ReadCommand", "%1: there is no year 0000; years run from 0001 to 9999")
                .arg(option));
    }
    // text.mid(5, 2) is the two month digits of YYYY-MM or YYYY-MM-DD, for example "13" from
    // "2026-13-01".
    if (month < 1 || month > 12) {
        throw UsageError(QCoreApplication::translate("ReadCommand", "%1: %2 has no month %3; months run from 01 to 12")
                             .arg(option, text, text.mid(5, 2)));
    }
    // Here year and month are valid, so the day part is wrong: for "2026-02-30" days is 28 and
    // text.left(7) is "2026-02".
    const int days = QDate(year, month, 1).daysInMonth();
    throw UsageError(
        QCoreApplication::translate("ReadCommand", "%1: there is no day %2: %3 has %n day(s)", nullptr, days)
            .arg(option, text, text.left(7)));
}

// Three outcomes: a day Day::parse accepts is returned; a text whose digits DayDigits::read can
// still take goes to noSuchDay, which names the wrong part; anything else gets the message on the
// form.
Day requireDay(const QString& option, const QString& text) {
    if (const auto day = Day::parse(text)) {
        return *day;
    }
    if (const auto digits = DayDigits::read(text)) {
        noSuchDay(option, text, digits->year, digits->month);
    }
    throw UsageError(QCoreApplication::translate(
                         "ReadCommand", "%1: '%2' is not a day; write it as YYYY-MM-DD, for example 2026-03-31")
                         .arg(option, text));
}

// Exactly four digits, a dash and two digits: "2026-3" fails the shape and gets the form message,
// while "2026-13" or "0000-05" match and go to noSuchDay for their month or year.
QDate requireMonth(const QString& text) {
    static const QRegularExpression shape(u"^([0-9]{4})-([0-9]{2})$"_s);
    const auto match = shape.match(text);
    if (match.hasMatch()) {
        const int month = match.captured(2).toInt();
        if (match.captured(1).toInt() == 0 || month < 1 || month > 12) {
            noSuchDay(u"--month"_s, text, match.captured(1).toInt(), month);
        }
        return QDate(match.captured(1).toInt(), month, 1);
    }
    throw UsageError(QCoreApplication::translate(
                         "ReadCommand", "--month: '%1' is not a month; write it as YYYY-MM, for example 2026-03")
                         .arg(text));
}

// Monday to Sunday of the week holding `day`, cut where the calendar ends.
Period weekOf(QDate day) {
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so for Wednesday 2026-04-01 (3) the ends
    // are addDays(-2) and addDays(4): Monday 30 March to Sunday 5 April.
    return {report::PeriodKind::Week, Day::nearest(day.addDays(1 - day.dayOfWeek())),
            Day::nearest(day.addDays(7 - day.dayOfWeek()))};
}

// --day, --week, --month or --all with its value; --week and --month without one mean today's.
Period namedPeriod(const QString& key, const QString& value, QDate today) {
    // A one-day period whose two ends are the same day.
    if (key == u"day"_s) {
        const Day day = requireDay(u"--day"_s, value);
        return {report::PeriodKind::Day, day, day};
    }
    if (key == u"week"_s) {
        // An empty value, from --week given without one, means today's week; otherwise any day
        // inside the wanted week.
        return weekOf(value.isEmpty() ? today : requireDay(u"--week"_s, value).date());
    }
    if (key == u"month"_s) {
        const QDate first = value.isEmpty() ? QDate(today.year(), today.month(), 1) : requireMonth(value);
        // The last day is the next month's first minus one, so 2026-02 runs from 2026-02-01 to
        // 2026-02-28.
        return {report::PeriodKind::Month, Day::nearest(first), Day::nearest(first.addMonths(1).addDays(-1))};
    }
    // Only "all" can reach here, since readPeriod calls this just for keys in kPeriods; it spans
    // the whole calendar and sets undated so entries without a date come too.
    return {report::PeriodKind::All, Day::first(), Day::last(), true};
}

// --from and --to, which go together and with no other period (`named`, when one was given).
Period range(const std::optional<QString>& from, const std::optional<QString>& to,
             const std::optional<QString>& named) {
    // Each given value is checked as a day first, so a bad --from is reported even when --to is
    // missing.
    const auto first = from ? std::optional(requireDay(u"--from"_s, *from)) : std::nullopt;
    const auto last = to ? std::optional(requireDay(u"--to"_s, *to)) : std::nullopt;
    if (!first || !last) {
        throw UsageError(QCoreApplication::translate("ReadCommand", "--from and --to go together"));
    }
    // Checked once the pair is whole, so "--week --from X" without --to reports the missing half
    // first.
    if (named) {
        throw UsageError(QCoreApplication::translate("ReadCommand", "%1 and --from/--to: choose one period")
                             .arg(Arguments::shown(*named)));
    }
    // Equal ends are allowed: --from and --to on the same day give a one-day range.
    if (*first > *last) {
        throw UsageError(
            QCoreApplication::translate("ReadCommand", "--from %1 is after --to %2").arg(first->text(), last->text()));
    }
    return {report::PeriodKind::Range, *first, *last};
}

} // namespace

// args.order() gives the options in command-line order; the first period key is parsed when met,
// so a bad value in it is reported before a second period key would be.
Period readPeriod(const Arguments& args, QDate today) {
    std::optional<QString> named;
    std::optional<Period> period;
    for (const QString& key : args.order()) {
        if (!kPeriods.contains(key)) {
            continue;
        }
        if (named) {
            throw UsageError(QCoreApplication::translate("ReadCommand", "%1 and %2: choose one period")
                                 .arg(Arguments::shown(*named), Arguments::shown(key)));
        }
        named = key;
        // An option given without a value arrives as an empty string, which namedPeriod reads as
        // today's week or month.
        period = namedPeriod(key, args.value(key).value_or(QString()), today);
    }
    const auto from = args.value(u"from"_s);
    const auto to = args.value(u"to"_s);
    // With either of --from or --to present, the period parsed above is dropped and range refuses
    // it alongside the pair.
    if (from || to) {
        return range(from, to, named);
    }
    // No period option at all: the week holding today.
    return period ? *period : weekOf(today);
}

bool periodShape(const QString& word) {
    // Two or three groups of one to four digits joined by '-', '.' or '/': 2026-2, 12.2026 and
    // 2026/12/14 all match, valid or not, and are then refused by requireDay or requireMonth with
    // their own message.
    static const QRegularExpression shape(u"^[0-9]{1,4}([-./][0-9]{1,4}){1,2}$"_s);
    if (shape.match(word).hasMatch()) {
        return true;
    }
    // Words shorter than three letters are never taken for the start of a month's name.
    if (word.size() < 3) {
        return false;
    }
    // "дек", "декабрь", "декабря", "Dec", "december": the start of a month's name, any case.
    for (const QLocale& locale : {QLocale(QLocale::Russian), QLocale(QLocale::English)}) {
        for (int month = 1; month <= 12; ++month) {
            // Both the in-sentence and the standalone form are tried, so "декабря" and "декабрь"
            // both match; the word must be a prefix of the name, so "Dec" matches "December" but
            // "Decembers" does not.
            for (const QString& name : {locale.monthName(month), locale.standaloneMonthName(month)}) {
                if (name.startsWith(word, Qt::CaseInsensitive)) {
                    return true;
                }
            }
        }
    }
    return false;
}

} // namespace velmora::tool

// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/reportwords.h"

#include "common/day.h"
#include "report/documenttext.h"
#include "store/schema.h"

#include <QLocale>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace velmora::report {

namespace {

// Both locales are built once on first use and fixed, so month and weekday names follow the
// document's language and not the machine's locale; any language other than Russian gets United
// States English.
const QLocale& localeOf(Language language) {
    static const QLocale russian(QLocale::Russian, QLocale::Russia);
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return language == Language::Russian ? russian : english;
}

// Yields an empty text when Day::from gives nothing for the date, and otherwise the stored day's
// text.
QString isoDay(QDate day) {
    const auto held = Day::from(day);
    return held ? held->text() : QString();
}

// "14–20 декабря 2026", "30 ноября — 6 декабря 2026", "28 декабря 2026 — 3 января 2027": Russian
// says a month or a year once for both ends; English gives both days whole.
QString span(Language language, QDate from, QDate to) {
    // A one-day span is written as that day alone.
    if (from == to) {
        return dayInWords(language, from);
    }
    // In Russian within one year, the year is said once, after the last day. Example: 14 and 20
    // December 2026 give "14–" followed by "20 декабря 2026".
    if (language == Language::Russian && from.year() == to.year()) {
        if (from.month() == to.month()) {
            return u"%1–%2"_s.arg(from.day()).arg(dayInWords(language, to));
        }
        return u"%1 %2 — %3"_s.arg(from.day())
            .arg(localeOf(language).monthName(from.month()), dayInWords(language, to));
    }
    // English, or a Russian span that crosses a year, writes both days whole through the
    // translated "%1 to %2".
    return said(language, VELMORA_DOCUMENT_TEXT("Report", "%1 to %2"))
        .arg(dayInWords(language, from), dayInWords(language, to));
}

} // namespace

// `said` with a count picks the language's plural form; a noun outside the switch falls back to
// the bare grouped number.
QString counted(Language language, qint64 n, Noun noun) {
    switch (noun) {
    case Noun::Entry:
        return said(language, VELMORA_DOCUMENT_COUNT("Report", "%n entries"), n);
    case Noun::Day:
        return said(language, VELMORA_DOCUMENT_COUNT("Report", "%n days"), n);
    case Noun::Theme:
        return said(language, VELMORA_DOCUMENT_COUNT("Report", "%n themes"), n);
    }
    return number(language, n);
}

QString number(Language language, qint64 n) {
    QString text = QString::number(n);
    // Russian groups with a narrow space that never breaks (QLocale's is a wide one), English with
    // a comma.
    const QChar separator = language == Language::Russian ? QChar(0x202F) : QChar(u',');
    const qsizetype digitsStart = text.startsWith(u'-') ? 1 : 0;
    // Separators go in from the right, so each insert leaves the earlier positions valid, and `at
    // > digitsStart` keeps one from landing at the front or after the sign. Example: -1312345
    // takes a separator at 5 and then at 2, giving -1,312,345; 312 takes none.
    for (qsizetype at = text.size() - 3; at > digitsStart; at -= 3) {
        text.insert(at, separator);
    }
    return text;
}

// The month's name in the genitive, as a day of it takes it ("14 декабря"); the year as a number,
// where QLocale's "yyyy" would write the year 33 as 0033.
QString dayInWords(Language language, QDate day) {
    // English uses isoDay's form, and an invalid date goes there too instead of into the words.
    if (language == Language::English || !day.isValid()) {
        return isoDay(day);
    }
    return u"%1 %2 %3"_s.arg(day.day()).arg(localeOf(language).monthName(day.month())).arg(day.year());
}

// The month's name on its own, in the nominative: "декабрь 2026".
QString monthInWords(Language language, QDate day) {
    // QDate::toString gives an empty text for an invalid date.
    if (language == Language::English || !day.isValid()) {
        return day.toString(u"yyyy-MM"_s);
    }
    return u"%1 %2"_s.arg(localeOf(language).standaloneMonthName(day.month())).arg(day.year());
}

// Day and Month use `from` alone, and `to` is ignored for them.
QString periodTitle(Language language, PeriodKind kind, QDate from, QDate to) {
    switch (kind) {
    case PeriodKind::Day:
        return dayInWords(language, from);
    case PeriodKind::Week:
        return said(language, VELMORA_DOCUMENT_TEXT("Report", "week %1")).arg(span(language, from, to));
    case PeriodKind::Month:
        return monthInWords(language, from);
    case PeriodKind::Range:
        return span(language, from, to);
    case PeriodKind::All:
        return said(language, VELMORA_DOCUMENT_TEXT("Report", "all entries"));
    }
    return {};
}

QString shownTheme(Language language, const Entry& e) {
    // Only a missing theme id is translated, so a "#17" label for an unknown theme stays as it is
    // in both languages.
    if (language == Language::English && !e.themeId) {
        return said(language, VELMORA_DOCUMENT_TEXT("Report", "No theme"));
    }
    return e.themeLabel();
}

QString quoted(Language language, const QString& text) {
    return said(language, VELMORA_DOCUMENT_TEXT("Report", "“%1”")).arg(text);
}

QString reportTitle(const ReadOptions& options) {
    return said(options.language, VELMORA_DOCUMENT_TEXT("Report", "Journal: %1")).arg(options.title);
}

QString filterLine(Language language, const Selection& selection) {
    QStringList filters;
    if (selection.theme) {
        // The entries without a theme, named as the report names them.
        const QString theme = *selection.theme == QString::fromUtf16(store::schema::kNoTheme)
                                  ? shownTheme(language, Entry{})
                                  : *selection.theme;
        filters << said(language, VELMORA_DOCUMENT_TEXT("Report", "theme %1")).arg(quoted(language, theme));
    }
    if (!selection.search.isEmpty()) {
        QStringList words;
        // Each word is quoted on its own, and the words are joined by commas.
        for (const QString& word : selection.search) {
            words << quoted(language, word);
        }
        filters << said(language, VELMORA_DOCUMENT_TEXT("Report", "notes holding %1")).arg(words.join(u", "_s));
    }
    // An empty result lets the caller leave the filter line out.
    if (filters.isEmpty()) {
        return {};
    }
    return said(language, VELMORA_DOCUMENT_TEXT("Report", "Only %1."))
        .arg(filters.join(said(language, VELMORA_DOCUMENT_TEXT("Report", " and "))));
}

QString dayHeading(Language language, const QString& date) {
    // Only a null text is the undated group. An empty but non-null text goes on to parseDay
    // instead.
    if (date.isNull()) {
        return said(language, VELMORA_DOCUMENT_TEXT("Report", "No date"));
    }
    const QDate day = parseDay(date);
    if (!day.isValid()) {
        // Text that does not parse as a day is shown unchanged.
        return date;
    }
    // A heading begins with a capital, though a Russian weekday's name does not.
    QString weekday = localeOf(language).dayName(day.dayOfWeek());
    // Only the first letter is raised.
    weekday[0] = weekday[0].toUpper();
    // English puts the ISO date first, the other order puts the weekday first.
    if (language == Language::English) {
        return u"%1, %2"_s.arg(date, weekday);
    }
    return u"%1, %2"_s.arg(weekday, dayInWords(language, day));
}

QString countsLine(Language language, qint64 entries, const std::vector<ThemeCount>& themes,
                   QString (*label)(const QString&)) {
    QString line = counted(language, entries, Noun::Entry) + u": "_s;
    // The flag keeps a comma from going before the first theme. With no themes the line ends in ":
    // ".
    bool first = true;
    // Themes come out in the order given. Example: 3 entries with Проект at 2 gives "3 entries:
    // Проект (2)", with the count grouped by `number`.
    for (const ThemeCount& c : themes) {
        if (!first) {
            line += u", "_s;
        }
        first = false;
        // In brackets: theme names often end in a number of their own.
        line += label(c.label);
        line += u" ("_s;
        line += number(language, c.entries);
        line += u')';
    }
    return line;
}

QString totalsLine(Language language, qint64 entries, qint64 days) {
    // Entries without a day are counted on none: "3 записи за 0 дней" would read as a fault.
    if (days == 0 && entries > 0) {
        return said(language, VELMORA_DOCUMENT_TEXT("Report", "%1 without a date."))
            .arg(counted(language, entries, Noun::Entry));
    }
    return said(language, VELMORA_DOCUMENT_TEXT("Report", "%1 on %2."))
        .arg(counted(language, entries, Noun::Entry), counted(language, days, Noun::Day));
}

QString noEntriesLine(Language language) {
    return said(language, VELMORA_DOCUMENT_TEXT("Report", "No entries."));
}

QString totalsHeading(Language language) {
    return said(language, VELMORA_DOCUMENT_TEXT("Report", "Totals"));
}

QString themeColumn(Language language) {
    return said(language, VELMORA_DOCUMENT_TEXT("Column", "Theme"));
}

QString entriesColumn(Language language) {
    return said(language, VELMORA_DOCUMENT_TEXT("Column", "Entries"));
}

QString personColumn(Language language) {
    return said(language, VELMORA_DOCUMENT_TEXT("Column", "Person"));
}

QString shownUtcTime(const QString& iso) {
    // Slices fixed positions without checking the format: "2026-12-17T22:45:00Z" becomes
    // "2026-12-17" plus "22:45" plus " UTC". Text shorter than 16 characters is returned
    // unchanged.
    return iso.size() >= 16 ? iso.left(10) + u' ' + iso.mid(11, 5) + u" UTC"_s : iso;
}

QString changedMark(Language language, const QString& changedAt) {
    return said(language, VELMORA_DOCUMENT_TEXT("Report", "changed %1")).arg(shownUtcTime(changedAt));
}

} // namespace velmora::report

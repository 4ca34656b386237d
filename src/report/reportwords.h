// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/dayreport.h"
#include "report/period.h"

#include <QDate>
#include <QString>

#include <vector>

namespace velmora::report {

// The words the reports by day share (text, Markdown and the HTML page) and the other documents
// reuse: texts from the documents' translations (documenttext.h), names of months and weekdays
// from QLocale, in the document's language whatever the machine's locale.

enum class Noun { Entry, Day, Theme };
// "5 записей", "1 entry", "1 312 записей" (a thin space that does not break), "1,312 entries".
QString counted(Language language, qint64 n, Noun noun);
// A count's digits grouped as the language writes them: "1 312", "1,312".
QString number(Language language, qint64 n);

// The period in words: "week 2026-12-14 to 2026-12-20", "неделя 14–20 декабря 2026".
enum class PeriodKind { Day, Week, Month, Range, All };
QString periodTitle(Language language, PeriodKind kind, QDate from, QDate to);

// "14 декабря 2026"; "2026-12-14" in English.
QString dayInWords(Language language, QDate day);
// "декабрь 2026"; "2026-12" in English.
QString monthInWords(Language language, QDate day);

// The theme an entry is shown under: its label, and for an entry without a theme the theme box's
// «Без темы», "No theme" in English.
QString shownTheme(Language language, const Entry& e);
// A name or words in the language's quotes: «…», “…” in English.
QString quoted(Language language, const QString& text);

QString reportTitle(const ReadOptions& options);
// "Only theme “…” and notes holding “…”."; empty without a filter.
QString filterLine(Language language, const Selection& selection);
// "2026-12-14, Monday", "Понедельник, 14 декабря 2026"; the group of entries without a day for a
// null text; the text as it is when it is not a day.
QString dayHeading(Language language, const QString& date);
// "3 entries: #99 (1), Без темы (1), Проект (1)", each label through `label`.
QString countsLine(Language language, qint64 entries, const std::vector<ThemeCount>& themes,
                   QString (*label)(const QString&));
QString totalsLine(Language language, qint64 entries, qint64 days);
QString noEntriesLine(Language language);
QString totalsHeading(Language language);
QString themeColumn(Language language);
QString entriesColumn(Language language);
// Who wrote a team's entries: a column's heading.
QString personColumn(Language language);
// A server's time, 2026-12-17T22:45:00Z, as a person reads it: 2026-12-17 22:45 UTC.
QString shownUtcTime(const QString& iso);

// A team's entry changed after its push: "изменено 2026-12-17 22:45 UTC".
QString changedMark(Language language, const QString& changedAt);

} // namespace velmora::report

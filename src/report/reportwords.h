#pragma once

#include "report/dayreport.h"
#include "report/period.h"

#include <QString>

#include <vector>

namespace velmora::report {

// The words the reports by day share (text, Markdown and the HTML page), kept in one place.
QString reportTitle(const ReadOptions& options);
// "Only theme «…» and notes holding «…»."; empty without a filter.
QString filterLine(const Selection& selection);
// "2026-12-14, Monday"; the text as it is when it is not a day.
QString dayHeading(const QString& date);
// "3 entries: #99 (1), Без темы (1), Проект (1)", each label through `label`.
QString countsLine(qint64 entries, const std::vector<ThemeCount>& themes, QString (*label)(const QString&));
QString totalsLine(qint64 entries, qint64 days);
QString noEntriesLine();
QString totalsHeading();

} // namespace velmora::report

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/entrywriter.h"
#include "report/output.h"
#include "report/period.h"

#include <QDate>

#include <memory>

namespace velmora::report {

// The report by day as one HTML page that needs nothing from outside, with a chart of the days
// from `first` to `last` (`fitChart`: of those that hold an entry, when they span more than a
// year). A team's page heads each person's entries of a day with the person's name, and its
// totals count the entries of each person.
std::unique_ptr<EntryWriter> makeHtmlPage(Utf8Writer& out, const ReadOptions& options, QDate first, QDate last,
                                          bool fitChart = false);

} // namespace velmora::report

#pragma once

#include "report/entrywriter.h"
#include "report/output.h"
#include "report/period.h"

#include <QDate>

#include <memory>

namespace velmora::report {

// The report by day as one HTML page that needs nothing from outside, with a chart of the days
// from `first` to `last`.
std::unique_ptr<EntryWriter> makeHtmlPage(Utf8Writer& out, const ReadOptions& options, QDate first, QDate last);

} // namespace velmora::report

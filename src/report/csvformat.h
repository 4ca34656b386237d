#pragma once

#include "report/entrywriter.h"
#include "report/output.h"

#include <memory>

namespace velmora::report {

// One row per entry: id, date, theme, note; a header row first and CR LF after each row.
std::unique_ptr<EntryWriter> makeCsvWriter(Utf8Writer& out);

} // namespace velmora::report

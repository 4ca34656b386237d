// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/entrywriter.h"
#include "report/output.h"
#include "report/period.h"

#include <memory>

namespace velmora::report {

// The report by day as plain text, or as Markdown that shows the journal's text literally.
std::unique_ptr<EntryWriter> makeTextReport(Utf8Writer& out, const ReadOptions& options, bool markdown);

} // namespace velmora::report

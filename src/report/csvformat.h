// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/entrywriter.h"
#include "report/output.h"

#include <memory>

namespace velmora::report {

// One row per entry: id, date, theme, note; a header row first and CR LF after each row. With
// `withPerson` (a team's entries) a column person follows id.
std::unique_ptr<EntryWriter> makeCsvWriter(Utf8Writer& out, bool withPerson = false);

} // namespace velmora::report

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/entrywriter.h"
#include "report/output.h"

#include <memory>

namespace velmora::report {

// One JSON object per line and entry: id, date, theme, theme_id, note; null where there is no value.
std::unique_ptr<EntryWriter> makeJsonLinesWriter(Utf8Writer& out);

} // namespace velmora::report

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/entrywriter.h"
#include "report/output.h"
#include "report/period.h"
#include "report/reader.h"

#include <QDate>

#include <memory>

namespace velmora::report {

// `format`: text, markdown, html (the report), csv or jsonl (one row per entry); xlsx has a
// writer of its own (makeXlsxWriter), for it writes bytes, not text. `first` and
// `last` are the days the HTML chart spans.
std::unique_ptr<EntryWriter> makeWriter(const QString& format, Utf8Writer& out, const ReadOptions& options, QDate first,
                                        QDate last);

// Reads the selected entries from `reader` and writes them to `device` in the options' format.
// Returns how many unpaired surrogates were written as U+FFFD. Throws Error on a read or write failure.
qint64 writeSelection(JournalReader& reader, const ReadOptions& options, QIODevice& device);

// The same for entries from elsewhere (a team's, from its server): `read` hands each selected
// entry to its argument in the report's order (by day, undated last), in any format.
qint64 writeEntries(const std::function<void(const std::function<void(const Entry&)>&)>& read,
                    const ReadOptions& options, QIODevice& device);

} // namespace velmora::report

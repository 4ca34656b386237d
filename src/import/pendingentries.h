// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "access/accessfile.h"
#include "import/importreport.h"
#include "import/importsource.h"

#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

namespace velmora::importing {

// Which stage an import is in when it tells its progress.
enum class ImportPhase { Reading, Writing };

// Told after each entry read or written: the stage, how many are done, out of how many.
using ImportProgress = std::function<void(ImportPhase phase, qint64 done, qint64 total)>;

// An entry read from the source and checked, waiting to be written.
struct PendingEntry {
    std::optional<qint32> id;    // the id a new journal keeps; none: the journal gives one
    std::optional<qint32> theme; // the source's theme id, only when the source has that theme
    QVariant date;               // 'YYYY-MM-DD', or null
    std::optional<QString> note;
};

// Reads every entry of `source` and checks it, before the journal is touched: a date the journal
// cannot hold, and in a new journal (`newJournal`, which keeps ids) an entry without an id or
// with an id twice, stop the import (Error). An id below 1 in a new journal is left for the
// journal to give a new one, and counted. An entry whose theme `themes` lacks keeps no theme and
// is counted. Stops (throws) when a stop signal arrives.
std::vector<PendingEntry> readEntries(ImportSource& source, const std::vector<access::Theme>& themes, bool newJournal,
                                      Tally& tally, const ImportProgress& progress);

} // namespace velmora::importing

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "access/accessfile.h"
#include "import/importreport.h"
#include "import/pendingentries.h"
#include "store/sqlite.h"

#include <QHash>

#include <vector>

namespace velmora::importing {

// Writes themes and entries, read and checked before, into an open journal inside the caller's
// transaction, so that the journal's write lock is held only while rows go in. A new journal
// (`newJournal`) takes every id as it was, save those left for it to give (ids below 1), which
// come after all kept ones so that none can take a kept id; an existing one gets the entries
// appended and each theme matched by its exact name or added. Stops (throws) when SIGINT or
// SIGTERM arrives, a value cannot be stored, or the journal does not keep a row.
class Importer {
public:
    Importer(sqlite::Database& db, bool newJournal, const ImportProgress& progress);

    void run(const std::vector<access::Theme>& themes, const std::vector<PendingEntry>& entries, Tally& tally);

private:
    void writeThemes(const std::vector<access::Theme>& themes, Tally& tally);
    void writeEntries(const std::vector<PendingEntry>& entries, Tally& tally);

    sqlite::Database& db_;
    bool newJournal_;
    const ImportProgress& progress_;
    // Old theme id -> the id the theme has in the journal.
    QHash<qint32, qint64> themeIds_;
};

} // namespace velmora::importing

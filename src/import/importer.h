// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "access/accessfile.h"
#include "import/importreport.h"
#include "import/importsource.h"
#include "store/sqlite.h"

#include <QHash>

#include <functional>
#include <vector>

namespace velmora::importing {

// Told after each entry written: how many are done, out of how many.
using ImportProgress = std::function<void(qint64 done, qint64 total)>;

// Writes a source's themes and entries into an open journal, inside the caller's transaction.
// A new journal (`newJournal`) takes every id as it was; an existing one gets the entries
// appended and each theme matched by its exact name or added. Stops (throws) when SIGINT or
// SIGTERM arrives, a value cannot be stored, or the journal does not keep a row.
class Importer {
public:
    Importer(ImportSource& source, sqlite::Database& db, bool newJournal, const ImportProgress& progress);

    void run(const std::vector<access::Theme>& themes, Tally& tally);

private:
    void writeThemes(const std::vector<access::Theme>& themes, Tally& tally);
    void writeEvents(Tally& tally);

    ImportSource& source_;
    sqlite::Database& db_;
    bool newJournal_;
    const ImportProgress& progress_;
    // Old theme id -> the id the theme has in the journal.
    QHash<qint32, qint64> themeIds_;
};

} // namespace velmora::importing

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Putting a backup back in the journal's place.
namespace velmora::store {

struct Restored {
    QString journal;  // the journal file now holding the backup (the real file, links followed)
    QString replaced; // where the journal it replaced is kept; empty when there was none
    QString leftover; // where a rollback journal left beside no journal was set aside; or empty
};

// Puts a copy of the journal backup `backup` in the place of the journal at `journal`:
//  - the backup is copied consistently beside the journal and checked (integrity, the journal's
//    tables and columns) before anything else is touched;
//  - the journal it replaces is locked for the whole step, so the restore is refused while
//    another program writes to it, and a rollback journal a killed writer left is rolled back
//    first; it stays, under a dated name beside it (".replaced-YYYYMMDD-HHMMSS");
//  - the copy records that it was put back and the highest ids the replaced journal had given
//    (Settings RestoredAt, RestoredMaxEventId, RestoredOverMaxEventId, RestoredOverMaxThemeId),
//    and numbers new entries and themes after those ids, never reusing one;
//  - it then takes the journal's name in one rename, and the folder is synced.
// Throws Error with a message fit for the user; the journal is then left as it was.
Restored restoreJournal(const QString& backup, const QString& journal);

} // namespace velmora::store

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/sqlite.h"

#include <QString>

namespace velmora::store {

// A consistent copy of a journal that other programs go on writing to.
class JournalBackup {
public:
    // Opens the journal as readers open it: its path checked, a hot rollback journal recovered
    // first, never written. Throws Error with a message fit for the user.
    explicit JournalBackup(const QString& journal);

    // Copies the journal, page by page, into the database file `copy` (an existing empty file),
    // consistent at one commit of the journal. The copy keeps the journal's page size and
    // encoding, uses a rollback journal (journal_mode=DELETE) and has passed an integrity check.
    // It is not synced: the caller syncs it and puts it in place. Throws Error.
    void copyTo(const QString& copy);

private:
    QString journal_;
    sqlite::Database source_;
};

} // namespace velmora::store

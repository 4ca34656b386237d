// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/sqlite.h"

#include <QString>

#include <functional>

namespace velmora::store {

// A consistent copy of a journal that other programs go on writing to.
class JournalBackup {
public:
    static constexpr int kMaxRestarts = 12;

    // Opens the journal as readers open it: its path checked, a hot rollback journal recovered
    // first, never written. Throws Error with a message fit for the user. A commit by another
    // program between two steps of a copy restarts it; after `maxRestarts` of them it gives up.
    explicit JournalBackup(const QString& journal, int maxRestarts = kMaxRestarts);

    // Copies the journal, page by page, into the database file `copy` (an existing empty file),
    // consistent at one commit of the journal. The copy keeps the journal's page size and
    // encoding, uses a rollback journal (journal_mode=DELETE) and has passed an integrity check.
    // It is not synced: the caller syncs it and puts it in place. `betweenSteps`, when given,
    // runs each time part of the journal is copied and more remains. Throws Error.
    void copyTo(const QString& copy, const std::function<void()>& betweenSteps = {});

private:
    QString journal_;
    int maxRestarts_;
    sqlite::Database source_;
};

} // namespace velmora::store

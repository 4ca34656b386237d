// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/sqlite.h"
#include "store/workfile.h"

#include <QString>

#include <chrono>
#include <optional>
#include <vector>

#include <sys/types.h>

namespace velmora::store {

// How long a write waits for another program's lock on the journal before it fails.
inline constexpr std::chrono::milliseconds kBusyTimeout{5000};
// How long a command that only reads waits for a writer: nobody sits at a window waiting for it,
// and a report that fails for a busy journal helps no one.
inline constexpr std::chrono::milliseconds kReadBusyTimeout{30000};

// Creates a new, empty journal at `path` with the schema. Refuses an existing path, except a
// 0-byte file: it holds nothing to lose, and it is what a failed copy or a full disk leaves.
// A rollback journal left beside it is set aside first (setAsideLeftoverRollbackJournal); the
// name it was given is returned. Throws EDatabaseError with a message fit for the user.
std::optional<QString> createJournal(const QString& path);

// A new journal with the schema and no rows, made and held in one step as a work file of `kind`
// beside `journal` (see workfile.h) and written to disk: what init and the import build before
// they give it the journal's name, so that no one ever finds a half-made journal under it, and
// no cleaner takes it for a leftover while it is built. `mode`, when given, is its permissions.
// Throws EDatabaseError "Cannot create the journal '<journal>': …", its cause naming `journal`.
WorkFile newJournalFile(const QString& journal, WorkKind kind, std::optional<mode_t> mode = std::nullopt);

// A rollback journal ("PATH-journal") beside no journal at `path`, or beside an empty file,
// belongs to no file that is there: a killed write and the journal then renamed away, or
// another database's. The engine would roll its pages into a journal made at `path`, so it is
// renamed aside (durablefile.h's setAside, "leftover") and kept. Returns its new name; nothing
// when there is none, or when `path` is a journal of its own, whose rollback journal it is.
// Throws EDatabaseError naming it, with the remedy that moves it, when it cannot be moved.
std::optional<QString> setAsideLeftoverRollbackJournal(const QString& path);
// What the commands say when they did so: where the rollback journal `rollback` now is, and why.
QString leftoverSetAsideMessage(const QString& rollback, const QString& aside);

// Opens an existing journal for reading and writing, never creating it, and sets the
// connection up for a file that someone else may have made: defensive mode, untrusted schema,
// no extensions, a busy timeout for a second program on the file, and the strongest sync
// (see the source for why FULL is not enough). Anything at the path that is not a regular,
// non-empty file fails here with a message that says what it is, without being opened, and
// with the remedy (a journal to make or to bring across) where a command mends it.
sqlite::Database openJournal(const QString& path);

struct JournalColumn {
    QString table;
    QString name;
    QString declaredType;
    bool rowId = false; // the column is the table's row id (INTEGER PRIMARY KEY)
};

// Opens an existing journal for reading only (read-only open, query_only): it takes no write
// lock and writes nothing. Checks the path and the file as the program does, with the same
// messages; `columns`, when given, receives every table's columns as the check read them.
sqlite::Database openJournalForReading(const QString& path, std::vector<JournalColumn>* columns = nullptr);

// Every table's columns in one statement, which makes every unusable file fail here.
std::vector<JournalColumn> checkJournalColumns(sqlite::Database& db);

// True when the journal can take no writes: a read-only file, or a folder where the engine
// cannot make its rollback journal. Decided without a lock and without writing anything, so
// another program's write transaction cannot hold up the start.
bool journalIsReadOnly(const sqlite::Database& db, const QString& path);

} // namespace velmora::store

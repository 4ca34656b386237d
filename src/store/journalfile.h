#pragma once

#include "store/sqlite.h"

#include <QString>

#include <vector>

namespace velmora::store {

// The schema of a new journal.
QString journalSchema();

// Creates a new, empty journal at `path` with the schema. Refuses an existing path.
// Throws EDatabaseError with a message fit for the user.
void createJournal(const QString& path);

// Opens an existing journal for reading and writing, never creating it, and sets the
// connection up for a file that someone else may have made: defensive mode, untrusted schema,
// no extensions, rollback journal, full sync, and a busy timeout for a second program on the file.
sqlite::Database openJournal(const QString& path);

// Opens an existing journal for reading only (SQLITE_OPEN_READONLY, query_only): it takes no
// write lock and writes nothing. Checks it as the program does when it connects, with the same messages.
struct JournalColumn {
    QString table;
    QString name;
    QString declaredType;
};
// `columns`, when given, receives what the check read.
sqlite::Database openJournalForReading(const QString& path, std::vector<JournalColumn>* columns = nullptr);

// Every table's columns in one statement, which makes every unusable file fail here.
std::vector<JournalColumn> checkJournalColumns(sqlite::Database& db);

// True when the journal can take no writes: a read-only file, or a folder where SQLite cannot
// create its rollback journal. Found by a write probe that changes nothing.
bool journalIsReadOnly(sqlite::Database& db);

} // namespace velmora::store

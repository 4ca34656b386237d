#include "store/journalfile.h"

#include "common/errors.h"
#include "store/schema_sql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace velmora::store {

namespace {

bool meansReadOnly(int extendedCode) {
    const int primary = extendedCode & 0xff;
    return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM ||
           primary == SQLITE_IOERR || primary == SQLITE_AUTH;
}

// Access databases start with a 4-byte page header and then the engine's name.
bool isAccessFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray head = file.read(19);
    return head.size() == 19 && head.at(0) == 0 &&
           (head.sliced(4) == "Standard Jet DB" || head.sliced(4) == "Standard ACE DB");
}

} // namespace

QString journalSchema() {
    return QString::fromUtf8(kSchemaSql);
}

void createJournal(const QString& path) {
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink()) {
        throw EDatabaseError(u"'%1' already exists; it was left unchanged"_s.arg(path));
    }
    if (!info.absoluteDir().exists()) {
        throw EDatabaseError(u"The folder '%1' does not exist"_s.arg(info.absolutePath()));
    }
    try {
        auto db = sqlite::Database::open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        db.exec(journalSchema());
    } catch (const Error& e) {
        QFile::remove(path);
        throw EDatabaseError(u"Cannot create the journal '%1': %2"_s.arg(path, e.message()));
    }
}

namespace {

// What the program and every reader say about a journal file before SQLite sees it.
void checkJournalPath(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) {
        throw EEngineError(
            u"Could not find the journal file '%1'; make a new one with: velmora-journal init"_s.arg(path));
    }
    if (info.isDir()) {
        throw EEngineError(u"'%1' is a folder, not a journal file"_s.arg(path));
    }
    if (isAccessFile(path)) {
        // A journal kept in the old format: say how to bring it across rather than "not a database".
        const QString folder = QDir::toNativeSeparators(info.absolutePath());
        const QString old = QDir::toNativeSeparators(info.absoluteDir().filePath(u"old.mdb"_s));
        throw EEngineError(u"'%1' is a journal in the old Access format. Rename it to old.mdb, then bring it "
                           u"across with: velmora-journal import \"%2\" \"%3\""_s.arg(path, old, folder));
    }
}

// Settings for a file that someone else may have made, and a wait for a second program on it.
void guard(sqlite3* h) {
    sqlite3_db_config(h, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(h, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_busy_timeout(h, 5000);
}

} // namespace

sqlite::Database openJournal(const QString& path) {
    checkJournalPath(path);
    try {
        auto db = sqlite::Database::open(path, SQLITE_OPEN_READWRITE);
        guard(db.handle());
        db.exec(u"PRAGMA synchronous = FULL"_s);
        return db;
    } catch (const Error& e) {
        throw EEngineError(u"Cannot open the journal '%1': %2"_s.arg(path, e.message()));
    }
}

sqlite::Database openJournalForReading(const QString& path, std::vector<JournalColumn>* columns) {
    checkJournalPath(path);
    try {
        auto db = sqlite::Database::open(path, SQLITE_OPEN_READONLY);
        guard(db.handle());
        db.exec(u"PRAGMA query_only = ON"_s);
        std::vector<JournalColumn> found = checkJournalColumns(db);
        if (columns != nullptr) {
            *columns = std::move(found);
        }
        return db;
    } catch (const Error& e) {
        throw EEngineError(u"Cannot open the journal '%1': %2"_s.arg(path, e.message()));
    }
}

std::vector<JournalColumn> checkJournalColumns(sqlite::Database& db) {
    // One statement that reads every table's columns: a file that is no database, or whose
    // schema is damaged, fails here rather than at some later step.
    sqlite::Statement stmt(db, u"SELECT m.name, p.name, p.type FROM sqlite_schema AS m "
                               u"JOIN pragma_table_info(m.name) AS p WHERE m.type = 'table' ORDER BY m.name, p.cid"_s);
    std::vector<JournalColumn> columns;
    while (stmt.step()) {
        columns.push_back(JournalColumn{stmt.text(0), stmt.text(1), stmt.text(2)});
    }
    return columns;
}

bool journalIsReadOnly(sqlite::Database& db) {
    sqlite3* h = db.handle();
    if (sqlite3_db_readonly(h, "main") == 1) {
        return true;
    }
    // Rewriting user_version with its own value makes SQLite open its rollback journal beside
    // the file, which fails in a folder that cannot be written; the rollback leaves the file as it was.
    bool readOnly = false;
    try {
        db.exec(u"BEGIN IMMEDIATE"_s);
        qint64 version = 0;
        {
            // Finalized before the write: finalizing a statement that ran resets the connection's
            // error code, and the write's code is what tells a read-only folder.
            sqlite::Statement read(db, u"PRAGMA user_version"_s);
            version = read.step() ? read.int64(0) : 0;
        }
        db.exec(u"PRAGMA user_version = %1"_s.arg(version));
    } catch (const Error&) {
        readOnly = meansReadOnly(db.extendedErrorCode());
    }
    if (sqlite3_get_autocommit(h) == 0) {
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return readOnly;
}

} // namespace velmora::store

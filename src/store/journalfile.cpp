// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/journalfile.h"

#include "common/accesssignature.h"
#include "common/errors.h"
#include "common/folderpath.h"
#include "common/localpath.h"
#include "common/systemerror.h"
#include "store/durablefile.h"
#include "store/lockwaitstop.h"
#include "store/schema.h"
#include "store/transaction.h"
#include "store/workfile.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace velmora::store {

namespace {

bool statPath(const QString& path, struct stat& st) {
    return ::stat(encodePath(path).constData(), &st) == 0;
}

bool lstatPath(const QString& path, struct stat& st) {
    return ::lstat(encodePath(path).constData(), &st) == 0;
}

bool canWrite(const QByteArray& path) {
    return ::access(path.constData(), W_OK) == 0;
}

} // namespace

std::optional<QString> setAsideLeftoverRollbackJournal(const QString& path) {
    struct stat st {};
    if (lstatPath(path, st) && (!S_ISREG(st.st_mode) || st.st_size > 0)) {
        return std::nullopt;
    }
    const QString rollback = path + u"-journal"_s;
    if (!lstatPath(rollback, st)) {
        return std::nullopt;
    }
    try {
        return setAside(rollback, u"leftover"_s);
    } catch (const Error& e) {
        throw withRemedy(
            EDatabaseError(QCoreApplication::translate("JournalFile", "'%1' was left behind by some other file, and it "
                                                                      "would be rolled into the new journal (%2).")
                               .arg(rollback, e.message())),
            Remedy{Remedy::Kind::MoveAside, rollback, {}});
    }
}

QString leftoverSetAsideMessage(const QString& rollback, const QString& aside) {
    return QCoreApplication::translate("JournalFile",
                                       "moved '%1' aside to '%2': it was left behind by some other file, and it would "
                                       "have been rolled into the new journal. It is kept; remove it once it is "
                                       "known to be of no use")
        .arg(rollback, aside);
}

namespace {

// What fails while a new journal is made, said of the journal: its cause names the journal too,
// not the work file it was being made as.
EDatabaseError notCreated(const QString& journal, const Error& e) {
    FailureCause cause = e.cause();
    if (!cause.isEmpty()) {
        cause.file = journal;
    }
    // What mends the inner failure mends this one: its message ends this one's.
    return withRemedy(
        withCause(EDatabaseError(QCoreApplication::translate("JournalFile", "Cannot create the journal '%1': %2")
                                     .arg(journal, e.message())),
                  cause),
        e.remedy());
}

} // namespace

WorkFile newJournalFile(const QString& journal, WorkKind kind, std::optional<mode_t> mode) {
    try {
        WorkFile made(journal, kind);
        if (mode && ::chmod(encodePath(made.path()).constData(), *mode) != 0) {
            const int error = errno;
            throw EEngineError(u"'%1': %2"_s.arg(shownPath(made.path()), systemErrorText(error)));
        }
        {
            auto db = sqlite::Database::open(made.path(), sqlite::OpenMode::ReadWrite);
            db.exec(u"PRAGMA synchronous = EXTRA"_s);
            sqlite::Transaction transaction(db);
            db.exec(schema::journalScript());
            transaction.commit();
        }
        syncFile(made.path());
        return made;
    } catch (const Error& e) {
        throw notCreated(journal, e);
    }
}

std::optional<QString> createJournal(const QString& path) {
    struct stat st {};
    const bool exists = lstatPath(path, st);
    const bool emptyFile = exists && S_ISREG(st.st_mode) && st.st_size == 0;
    const QString existsMessage =
        QCoreApplication::translate("JournalFile", "'%1' already exists; it was left unchanged").arg(path);
    if (exists && !emptyFile) {
        throw EDatabaseError(existsMessage);
    }
    const EmptyFile seen{st.st_dev, st.st_ino};
    const mode_t emptyMode = st.st_mode & 07777;
    const QString folder = folderOf(path);
    if (!statPath(holdingFolder(path), st) || !S_ISDIR(st.st_mode)) {
        throw EDatabaseError(QCoreApplication::translate("JournalFile", "The folder '%1' does not exist")
                                 .arg(withoutFinalSlash(folder)));
    }
    // Built whole under a name of its own and then renamed into place, so that a cut or a kill
    // at any moment leaves either no journal (or the old empty file) or a whole one: the schema
    // run as it stands would commit table by table, and a journal with Themes only is one that
    // neither the window nor a second init can use. An empty file that is replaced passes its
    // permissions on: someone may have made it for a group to share.
    WorkFile made = newJournalFile(path, WorkKind::Init, emptyFile ? std::optional<mode_t>(emptyMode) : std::nullopt);
    bool placed = false;
    std::optional<QString> movedAside;
    try {
        // Just before the name is given: the engine takes a rollback journal it finds beside
        // the file for one of that file's.
        movedAside = setAsideLeftoverRollbackJournal(path);
        placed = emptyFile ? replaceEmptyFile(made.path(), path, seen) : renameNoReplace(made.path(), path);
        if (placed) {
            made.keep();
        }
    } catch (const Error& e) {
        throw notCreated(path, e);
    }
    if (!placed) {
        throw EDatabaseError(existsMessage); // someone else made it meanwhile
    }
    // Only now is the new name itself on disk: before, a cut could still take it away.
    try {
        syncFolder(folder);
    } catch (const Error& e) {
        throw EDatabaseError(QCoreApplication::translate("JournalFile",
                                                         "The journal '%1' was made, but its folder could not be "
                                                         "written to disk (%2); it may be lost if the power fails now")
                                 .arg(path, e.message()));
    }
    return movedAside;
}

namespace {

// A journal reached through a link whose end is gone (moved, deleted, on a drive not connected).
// init at the link would refuse, as the link exists: what is missing is the file at its end.
EEngineError brokenLink(const QString& path) {
    QByteArray bytes(PATH_MAX, '\0');
    const ssize_t size = ::readlink(encodePath(path).constData(), bytes.data(), static_cast<std::size_t>(bytes.size()));
    QString target = size > 0 ? decodePath(QByteArrayView(bytes.constData(), size)) : QString();
    if (!target.startsWith(u'/')) {
        target.prepend(folderOf(path));
    }
    const QString folder = folderOf(target);
    struct stat st {};
    const bool folderThere = statPath(holdingFolder(target), st) && S_ISDIR(st.st_mode);
    if (!folderThere) {
        return EEngineError(QCoreApplication::translate("JournalFile",
                                                        "The journal '%1' is a link to '%2', but the folder '%3' is "
                                                        "not there. Connect the drive or restore the folder that "
                                                        "holds the journal, or point the link at the journal's new "
                                                        "place.")
                                .arg(path, target, folder));
    }
    // init makes db.mdb only; a journal kept under another name can only be put back.
    if (fileNameOf(target) != u"db.mdb"_s) {
        return EEngineError(QCoreApplication::translate("JournalFile",
                                                        "The journal '%1' is a link to '%2', which is not there. Put "
                                                        "the journal back there (from a backup), or point the link at "
                                                        "its new place.")
                                .arg(path, target));
    }
    return withRemedy(EEngineError(QCoreApplication::translate(
                                       "JournalFile", "The journal '%1' is a link to '%2', which is not there.")
                                       .arg(path, target)),
                      Remedy{Remedy::Kind::RestoreOrMakeJournal, folder, folderOf(path)});
}

// What the program and every reader say about a path before the engine opens it.
void checkJournalPath(const QString& path) {
    // Looked at before the engine opens it: the engine would block on a FIFO, call a device an
    // I/O error, and take an empty file for an empty database.
    struct stat st {};
    if (!statPath(path, st)) {
        const int error = errno;
        if (lstatPath(path, st) && S_ISLNK(st.st_mode)) {
            throw withCause(brokenLink(path), FailureCause{0, ENOENT, path});
        }
        throw withCause(
            withRemedy(
                EEngineError(
                    QCoreApplication::translate("JournalFile", "Could not find the journal file '%1'.").arg(path)),
                Remedy{Remedy::Kind::MakeJournal, folderOf(path), folderOf(path)}),
            FailureCause{0, error == 0 ? ENOENT : error, path});
    }
    if (S_ISDIR(st.st_mode)) {
        throw withCause(
            EEngineError(QCoreApplication::translate("JournalFile", "'%1' is a folder, not a journal file").arg(path)),
            FailureCause{0, EISDIR, path});
    }
    if (!S_ISREG(st.st_mode)) {
        throw EEngineError(
            QCoreApplication::translate("JournalFile", "'%1' is not a regular file, so it cannot be a journal")
                .arg(path));
    }
    if (st.st_size == 0) {
        throw withRemedy(
            EEngineError(QCoreApplication::translate(
                             "JournalFile", "The journal file '%1' is empty (0 bytes), so it holds no journal.")
                             .arg(path)),
            Remedy{Remedy::Kind::MakeJournalInPlace, folderOf(path), folderOf(path)});
    }
    // A journal kept in the old Access format: say how to bring it across rather than "not a database".
    if (fileHasAccessSignature(path)) {
        throw withRemedy(
            EEngineError(
                QCoreApplication::translate("JournalFile", "'%1' is a journal in the old Access format.").arg(path)),
            Remedy{Remedy::Kind::ImportOldJournal, folderOf(path), folderOf(path)});
    }
}

// Waits for another program's lock in short sleeps, up to the limit the connection was given.
// SQLite's own timeout sleeps up to 100 ms at a time; a program committing many times a second
// takes the lock back within each such sleep, so a reader could wait out its whole timeout
// without ever finding the file free between two commits. A caller that was told to stop
// (lockwaitstop.h) ends the wait within one sleep.
int waitInShortSleeps(void* limitMs, int count) {
    using Clock = std::chrono::steady_clock;
    // One statement waits at a time on a thread; the first call of a wait starts its clock.
    thread_local Clock::time_point started;
    if (count == 0) {
        started = Clock::now();
    }
    const auto limit = std::chrono::milliseconds(reinterpret_cast<std::intptr_t>(limitMs));
    if (Clock::now() - started >= limit || lockWaitShouldStop()) {
        return 0;
    }
    ::usleep(500);
    return 1;
}

// Settings for a file that someone else may have made, and a wait for a second program on it.
void guard(sqlite3* h, std::chrono::milliseconds busyLimit = kBusyTimeout) {
    sqlite3_db_config(h, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(h, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_busy_handler(h, waitInShortSleeps, reinterpret_cast<void*>(static_cast<std::intptr_t>(busyLimit.count())));
}

} // namespace

sqlite::Database openJournal(const QString& path) {
    checkJournalPath(path);
    try {
        auto db = sqlite::Database::open(path, sqlite::OpenMode::ReadWrite);
        guard(db.handle());
        // FULL syncs the rollback journal and the file, then deletes the journal without syncing
        // the folder: after a power cut the journal can come back and roll back an entry the user
        // saw stored. EXTRA syncs the folder after the delete.
        db.exec(u"PRAGMA synchronous = EXTRA"_s);
        return db;
    } catch (const Error& e) {
        throw withCause(
            EEngineError(
                QCoreApplication::translate("JournalFile", "Cannot open the journal '%1': %2").arg(path, e.message())),
            e.cause());
    }
}

namespace {

// SQLite's refusal to read, through a read-only connection, a file whose rollback journal a
// killed writer left behind: rolling it back is a write.
bool leftHot(int code) {
    return code == SQLITE_READONLY_ROLLBACK || code == SQLITE_READONLY_RECOVERY;
}

// The folder the engine makes and removes the rollback journal in: the real file's.
QByteArray realFolderOf(const QString& path) {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(encodePath(path).constData(), nullptr),
                                                           &std::free);
    return holdingFolder(real == nullptr ? encodePath(path) : QByteArray(real.get()));
}

EEngineError needsRecovery(const QString& path, const QByteArray& folder, const QString& detail = QString()) {
    return EEngineError(
        QCoreApplication::translate(
            "JournalFile",
            "Cannot open the journal '%1': a program stopped in the middle of writing to it, and it must be brought "
            "back to what was last saved before it can be read. That needs the right to write the folder '%2'%3. "
            "Open it once with velmora, or run this command as a user who may write that folder")
            .arg(path, decodePath(folder), detail.isEmpty() ? QString() : u" (%1)"_s.arg(detail)));
}

// Nothing when the file was left hot by a killed writer.
std::optional<sqlite::Database> openReadOnly(const QString& path, std::vector<JournalColumn>* columns) {
    auto db = sqlite::Database::open(path, sqlite::OpenMode::ReadOnly);
    guard(db.handle(), kReadBusyTimeout);
    db.exec(u"PRAGMA query_only = ON"_s);
    std::vector<JournalColumn> found;
    try {
        found = checkJournalColumns(db);
    } catch (const Error&) {
        if (leftHot(db.extendedErrorCode())) {
            return std::nullopt;
        }
        throw;
    }
    if (columns != nullptr) {
        *columns = std::move(found);
    }
    return db;
}

// Opens the file read-write for one moment so that the engine rolls the killed writer's work
// back: what was committed stays exactly as it was, and only then can it be read read-only.
void rollBackHotJournal(const QString& path) {
    const QByteArray folder = realFolderOf(path);
    // Asked first, so that a folder where the rollback journal cannot be removed is not
    // half-recovered: the engine would restore the pages and then fail to remove it.
    if (!canWrite(encodePath(path)) || !canWrite(folder)) {
        throw needsRecovery(path, folder);
    }
    bool readOnly = false;
    try {
        auto db = sqlite::Database::open(path, sqlite::OpenMode::ReadWrite);
        guard(db.handle());
        readOnly = sqlite3_db_readonly(db.handle(), "main") == 1;
        if (!readOnly) {
            checkJournalColumns(db); // the first read rolls the hot journal back
        }
    } catch (const Error& e) {
        throw needsRecovery(path, folder, e.message());
    }
    if (readOnly) {
        throw needsRecovery(path, folder);
    }
}

} // namespace

sqlite::Database openJournalForReading(const QString& path, std::vector<JournalColumn>* columns) {
    checkJournalPath(path);
    for (int attempt = 0;; ++attempt) {
        std::optional<sqlite::Database> db;
        try {
            db = openReadOnly(path, columns);
        } catch (const Error& e) {
            throw withCause(EEngineError(QCoreApplication::translate("JournalFile", "Cannot open the journal '%1': %2")
                                             .arg(path, e.message())),
                            e.cause());
        }
        if (db) {
            return std::move(*db);
        }
        if (attempt > 0) {
            // Rolled back, and hot again: another writer was killed meanwhile, or the engine
            // could not remove the rollback journal.
            throw needsRecovery(path, realFolderOf(path));
        }
        rollBackHotJournal(path);
    }
}

std::vector<JournalColumn> checkJournalColumns(sqlite::Database& db) {
    // One statement that reads every table's columns: a file that is no database, or whose
    // schema is damaged, fails here rather than at some later step.
    // A column is the row id when it is the table's only key column and the key needed no index
    // of its own: INT PRIMARY KEY, INTEGER PRIMARY KEY DESC and WITHOUT ROWID tables all get one.
    sqlite::Statement stmt(
        db,
        u"SELECT m.name, p.name, p.type, p.pk = 1 "
        u"AND (SELECT count(*) FROM pragma_table_info(m.name) WHERE pk > 0) = 1 "
        u"AND NOT EXISTS (SELECT 1 FROM pragma_index_list(m.name) WHERE origin = 'pk') "
        u"FROM sqlite_schema AS m JOIN pragma_table_info(m.name) AS p WHERE m.type = 'table' ORDER BY m.name, p.cid"_s);
    std::vector<JournalColumn> columns;
    while (stmt.step()) {
        columns.push_back(JournalColumn{stmt.text(0), stmt.text(1), stmt.text(2), stmt.int64(3) != 0});
    }
    return columns;
}

bool journalIsReadOnly(const sqlite::Database& db, const QString& path) {
    if (sqlite3_db_readonly(db.handle(), "main") == 1) {
        return true;
    }
    // The rollback journal is made beside the file the path leads to, so the folder that must
    // take it is the real file's. access() asks the kernel, which knows read-only mounts and
    // immutable files, and writes nothing.
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(encodePath(path).constData(), nullptr),
                                                           &std::free);
    if (real == nullptr) {
        return false; // the engine opened it; a write will say what is wrong
    }
    const QByteArray file(real.get());
    return !canWrite(file) || !canWrite(holdingFolder(file));
}

} // namespace velmora::store

// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/backup.h"

#include "common/mutant.h"
#include "store/journalfile.h"
#include "store/sqlite.h"

#include <QCoreApplication>
#include <QStringList>

#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace velmora::store {

namespace {

// Pages copied under one read lock at first: short enough that a writer's commit waits a moment
// at most. A commit by another program between two steps restarts the copy from its first page;
// each restart doubles the chunk, so a busy journal is soon copied under one lock.
constexpr int kFirstChunk = 64;
constexpr std::chrono::milliseconds kPauseAfterRestart{10};

struct BackupDeleter {
    void operator()(sqlite3_backup* b) const { sqlite3_backup_finish(b); }
};
using BackupHandle = std::unique_ptr<sqlite3_backup, BackupDeleter>;

QString copyError(const QString& copy, const QString& detail) {
    return QCoreApplication::translate("Backup", "Cannot write the copy '%1': %2").arg(copy, detail);
}

sqlite::Database openCopy(const QString& copy) {
    try {
        sqlite::Database target = sqlite::Database::open(copy, sqlite::OpenMode::ReadWrite);
        // The copy is a scratch file until the caller syncs it and renames it into place: a
        // rollback journal beside it and syncs during the copy would only slow it down.
        target.exec(u"PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF"_s);
        return target;
    } catch (const Error& e) {
        throw EEngineError(copyError(copy, e.message()));
    }
}

// Steps `backup` through the journal until every page is copied at one commit of it.
void copyPages(sqlite3_backup* backup, const QString& journal, int maxRestarts,
               const std::function<void()>& betweenSteps) {
    int chunk = kFirstChunk;
    int restarts = 0;
    int copied = 0; // pages copied in the current pass
    auto lastProgress = std::chrono::steady_clock::now();
    for (;;) {
        const int rc = sqlite3_backup_step(backup, chunk);
        if (rc == SQLITE_DONE) {
            return;
        }
        if (rc == SQLITE_OK) {
            const int nowCopied = sqlite3_backup_pagecount(backup) - sqlite3_backup_remaining(backup);
            // A step that goes on copies one whole chunk more; fewer means another program
            // committed since the last step and the copy started over, from its first page.
            if (nowCopied < copied + chunk) {
                if (++restarts > maxRestarts + int(VELMORA_MUTANT("store.backup-restart-limit"))) {
                    throw EEngineError(QCoreApplication::translate(
                                           "Backup",
                                           "Cannot back up the journal '%1': it kept changing while it was copied "
                                           "(%2 times); try again when it is less busy")
                                           .arg(journal)
                                           .arg(restarts));
                }
                chunk *= 2;
                std::this_thread::sleep_for(kPauseAfterRestart);
            }
            copied = nowCopied;
            lastProgress = std::chrono::steady_clock::now();
            if (betweenSteps) {
                betweenSteps();
            }
            continue;
        }
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            // The source connection's busy timeout already waited; a writer holding its lock
            // longer than the window ever does is not waited for without end.
            if (std::chrono::steady_clock::now() - lastProgress > 2 * kBusyTimeout) {
                throw EEngineError(QCoreApplication::translate(
                                       "Backup", "Cannot back up the journal '%1': another program holds it locked")
                                       .arg(journal));
            }
            std::this_thread::sleep_for(kPauseAfterRestart);
            continue;
        }
        // A full disk, an unreadable page of the journal: the step says which in its code.
        throw EEngineError(QCoreApplication::translate("Backup", "Cannot back up the journal '%1': %2")
                               .arg(journal, sqlite::cleanMessage(QString::fromUtf8(sqlite3_errstr(rc)))));
    }
}

// Makes the finished copy one self-contained file in rollback mode, and checks it whole.
void checkCopy(sqlite::Database& target, const QString& copy) {
    // The copy is our own file, just made: checking a large one may take longer than a step of a
    // stranger's journal is allowed to.
    sqlite3_progress_handler(target.handle(), 0, nullptr, nullptr);
    try {
        // A journal in WAL mode (made by some other program) would give a copy that needs its
        // -wal file; the copy is one self-contained file.
        target.exec(VELMORA_MUTANT("store.backup-keeps-wal") ? u"SELECT 1"_s : u"PRAGMA journal_mode = DELETE"_s);
        sqlite::Statement check(target, u"PRAGMA integrity_check"_s);
        QStringList problems;
        while (check.step()) {
            problems << check.text(0);
        }
        if (problems != QStringList{u"ok"_s} && !VELMORA_MUTANT("store.backup-no-check")) {
            throw EEngineError(QCoreApplication::translate("Backup", "the copy fails its integrity check: %1")
                                   .arg(problems.join(u"; "_s)));
        }
    } catch (const Error& e) {
        throw EEngineError(copyError(copy, e.message()));
    }
}

} // namespace

JournalBackup::JournalBackup(const QString& journal, int maxRestarts)
    : journal_(journal), maxRestarts_(maxRestarts), source_(openJournalForReading(journal)) {}

void JournalBackup::copyTo(const QString& copy, const std::function<void()>& betweenSteps) {
    sqlite::Database target = openCopy(copy);
    BackupHandle backup(sqlite3_backup_init(target.handle(), "main", source_.handle(), "main"));
    if (!backup) {
        throw EEngineError(copyError(copy, target.errorMessage()));
    }
    copyPages(backup.get(), journal_, maxRestarts_, betweenSteps);
    if (sqlite3_backup_finish(backup.release()) != SQLITE_OK) {
        throw EEngineError(copyError(copy, target.errorMessage()));
    }
    checkCopy(target, copy);
}

} // namespace velmora::store

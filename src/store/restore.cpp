// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/restore.h"

#include "common/errors.h"
#include "common/folderpath.h"
#include "common/localpath.h"
#include "common/systemerror.h"
#include "store/backup.h"
#include "store/durablefile.h"
#include "store/journalfile.h"
#include "store/schema.h"
#include "store/settings.h"
#include "store/sqlite.h"
#include "store/transaction.h"
#include "store/workfile.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace velmora::store {

namespace {

// The file the journal's name leads to: a link is followed, so that the restore replaces the
// file and never the link (the installed program reaches its journal through one).
QString realJournal(const QString& journal) {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(encodePath(journal).constData(), nullptr),
                                                           &std::free);
    return real ? decodePath(QByteArray(real.get())) : journal;
}

// The tables and columns the program and the tools work on.
void checkSchema(sqlite::Database& db, const QString& backup) {
    const std::vector<JournalColumn> columns = checkJournalColumns(db);
    const auto has = [&](QStringView table, QStringView column, bool rowId) {
        return std::any_of(columns.begin(), columns.end(), [&](const JournalColumn& c) {
            return c.table.compare(table, Qt::CaseInsensitive) == 0 &&
                   c.name.compare(column, Qt::CaseInsensitive) == 0 && (!rowId || c.rowId);
        });
    };
    using schema::Events;
    using schema::Themes;
    for (const auto& [table, column, rowId] :
         {std::tuple{Themes::table, Themes::id, true}, std::tuple{Themes::table, Themes::name, false},
          std::tuple{Events::table, Events::id, true}, std::tuple{Events::table, Events::theme, false},
          std::tuple{Events::table, Events::date, false}, std::tuple{Events::table, Events::note, false}}) {
        if (!has(table, column, rowId)) {
            throw EDatabaseError(
                QCoreApplication::translate("Restore", "'%1' is no journal: it lacks the column %2 of the table %3")
                    .arg(backup, column.toString(), table.toString()));
        }
    }
    sqlite::Statement check(db, u"PRAGMA integrity_check"_s);
    QStringList problems;
    while (check.step()) {
        problems << check.text(0);
    }
    if (problems != QStringList{u"ok"_s}) {
        throw EDatabaseError(QCoreApplication::translate("Restore", "'%1' is damaged: %2")
                                 .arg(backup, problems.mid(0, 3).join(u"; "_s)));
    }
}

// The highest id a table has given: its largest row id, or its AUTOINCREMENT counter when higher.
qint64 highestId(sqlite::Database& db, QStringView table) {
    sqlite::Statement max(db,
                          u"SELECT max(%1) FROM %2"_s.arg(schema::Themes::id, sqlite::quotedName(table.toString())));
    qint64 highest = max.step() && !max.isNull(0) ? max.int64(0) : 0;
    sqlite::Statement hasSequence(db, u"SELECT 1 FROM sqlite_schema WHERE name = 'sqlite_sequence'"_s);
    if (hasSequence.step()) {
        sqlite::Statement seq(db, u"SELECT seq FROM sqlite_sequence WHERE name = ?1"_s);
        seq.bindText(1, table.toString());
        if (seq.step() && !seq.isNull(0)) {
            highest = std::max(highest, seq.int64(0));
        }
    }
    return highest;
}

// New rows of `table` in the copy are numbered after `over`.
void numberAfter(sqlite::Database& db, QStringView table, qint64 over) {
    sqlite::Statement hasSequence(db, u"SELECT 1 FROM sqlite_schema WHERE name = 'sqlite_sequence'"_s);
    if (over <= 0 || !hasSequence.step()) {
        return; // a table without AUTOINCREMENT numbers after its largest row id, which nothing can raise
    }
    sqlite::Statement update(db, u"UPDATE sqlite_sequence SET seq = max(seq, ?2) WHERE name = ?1"_s);
    update.bindText(1, table.toString());
    update.bindInteger(2, over);
    update.step();
    if (db.changes() == 0) {
        sqlite::Statement insert(db, u"INSERT INTO sqlite_sequence (name, seq) VALUES (?1, ?2)"_s);
        insert.bindText(1, table.toString());
        insert.bindInteger(2, over);
        insert.step();
    }
}

// Keeps the journal under a dated name beside it with a second name (a hard link): it keeps its
// own name until the copy takes it, so no moment passes without a journal there.
QString keepBeside(const QString& journal) {
    const QString stamp = QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    for (int n = 1; n < 1000; ++n) {
        const QString kept = u"%1.replaced-%2"_s.arg(journal, stamp) + (n == 1 ? QString() : u"-%1"_s.arg(n));
        if (::link(encodePath(journal).constData(), encodePath(kept).constData()) == 0) {
            return kept;
        }
        if (errno != EEXIST) {
            throw EEngineError(QCoreApplication::translate("Restore", "Cannot keep the journal '%1' as '%2': %3")
                                   .arg(journal, kept, systemErrorText(errno)));
        }
    }
    throw EEngineError(
        QCoreApplication::translate("Restore", "Cannot keep the journal '%1': no free name beside it").arg(journal));
}

} // namespace

Restored restoreJournal(const QString& backup, const QString& journalPath) {
    Restored result;
    result.journal = realJournal(journalPath);
    const QString& journal = result.journal;
    const QString folder = folderOf(journal);

    // Said here: the readers' own message for a missing file advises making a new journal.
    struct stat given {};
    if (::stat(encodePath(backup).constData(), &given) != 0) {
        throw EDatabaseError(QCoreApplication::translate("Restore", "Cannot read the backup '%1': %2")
                                 .arg(backup, systemErrorText(errno)));
    }
    if (!S_ISREG(given.st_mode)) {
        throw EDatabaseError(
            QCoreApplication::translate("Restore", "'%1' is not a regular file, so it cannot be a backup").arg(backup));
    }
    // The copy of the backup while it is prepared, beside the journal; removed unless put in place.
    WorkFile copy(journal, WorkKind::Restore);
    {
        JournalBackup source(backup);
        source.copyTo(copy.path());
    }
    auto db = sqlite::Database::open(copy.path(), sqlite::OpenMode::ReadWrite);
    checkSchema(db, backup);

    // The journal it replaces, locked from here until the copy has its name: no other program can
    // write to it meanwhile, and none is writing now.
    struct stat st {};
    const bool exists = ::lstat(encodePath(journal).constData(), &st) == 0;
    const bool replacing = exists && S_ISREG(st.st_mode) && st.st_size > 0;
    const bool emptyFile = exists && S_ISREG(st.st_mode) && st.st_size == 0;
    const EmptyFile seen{st.st_dev, st.st_ino};
    std::optional<sqlite::Database> current;
    qint64 overEvents = 0;
    qint64 overThemes = 0;
    if (replacing) {
        try {
            current.emplace(sqlite::Database::open(journal, sqlite::OpenMode::ReadWrite));
            sqlite3_db_config(current->handle(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
            sqlite3_db_config(current->handle(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
            sqlite3_busy_timeout(current->handle(), static_cast<int>(kBusyTimeout.count()));
            // The first read rolls back what a killed writer left, so its rollback journal is gone
            // before the copy takes the name.
            current->exec(u"BEGIN EXCLUSIVE"_s);
        } catch (const Error& e) {
            const int code = current ? current->extendedErrorCode() & 0xff : 0;
            if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
                throw EDatabaseError(QCoreApplication::translate(
                                         "Restore", "The journal '%1' is being written by another program; nothing was "
                                                    "restored. Try again once it has finished")
                                         .arg(journal));
            }
            throw EDatabaseError(
                QCoreApplication::translate("Restore", "Cannot lock the journal '%1': %2").arg(journal, e.message()));
        }
        try {
            overEvents = highestId(*current, schema::Events::table);
            overThemes = highestId(*current, schema::Themes::table);
        } catch (const Error& e) {
            throw EDatabaseError(
                QCoreApplication::translate(
                    "Restore",
                    "Cannot read the highest ids of the journal '%1' (%2); nothing was restored. Move it away "
                    "first, then restore into the empty place")
                    .arg(journal, e.message()));
        }
    }

    {
        sqlite::Transaction transaction(db);
        numberAfter(db, schema::Events::table, overEvents);
        numberAfter(db, schema::Themes::table, overThemes);
        transaction.commit();
    }
    const qint64 backupEvents = [&] {
        sqlite::Statement max(db, u"SELECT max(%1) FROM %2"_s.arg(schema::Events::id, schema::Events::table));
        return max.step() && !max.isNull(0) ? max.int64(0) : qint64(0);
    }();
    db = sqlite::Database();
    writeSettings(copy.path(), {{u"RestoredAt"_s, QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
                                {u"RestoredMaxEventId"_s, QString::number(backupEvents)},
                                {u"RestoredOverMaxEventId"_s, QString::number(overEvents)},
                                {u"RestoredOverMaxThemeId"_s, QString::number(overThemes)}});
    syncFile(copy.path());

    if (replacing) {
        result.replaced = keepBeside(journal);
        if (::rename(encodePath(copy.path()).constData(), encodePath(journal).constData()) != 0) {
            const int error = errno;
            ::unlink(encodePath(result.replaced).constData());
            throw EEngineError(QCoreApplication::translate("Restore", "Cannot put the backup in the place of '%1': %2")
                                   .arg(journal, systemErrorText(error)));
        }
    } else {
        if (auto aside = setAsideLeftoverRollbackJournal(journal)) {
            result.leftover = *aside;
        }
        const bool placed =
            emptyFile ? replaceEmptyFile(copy.path(), journal, seen) : renameNoReplace(copy.path(), journal);
        if (!placed) {
            throw EDatabaseError(
                QCoreApplication::translate(
                    "Restore", "'%1' appeared while restoring; it was left unchanged and nothing was restored")
                    .arg(journal));
        }
    }
    copy.keep();
    current.reset();
    syncFolder(folder);
    return result;
}

} // namespace velmora::store

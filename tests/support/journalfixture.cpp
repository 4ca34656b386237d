// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/journalfixture.h"

#include "store/connectionstring.h"
#include "store/journalfile.h"
#include "store/sqlite.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace velmora::test {

// A folder that cannot be made ends the test; without a journal only the folder exists, for a test
// to fill itself.
JournalFixture::JournalFixture(bool withJournal, const QString& subfolder) {
    if (!dir_.isValid()) {
        qFatal("cannot make a temporary folder");
    }
    // The trailing slash lets path() and callers simply append a name.
    folder_ = dir_.path() + u'/';
    if (!subfolder.isEmpty()) {
        if (!QDir(dir_.path()).mkpath(subfolder)) {
            qFatal("cannot make the folder %s", qUtf8Printable(subfolder));
        }
        folder_ += subfolder + u'/';
    }
    if (withJournal) {
        store::createJournal(path());
    }
}

// The inner scope closes the connection before the scratch file is removed.
QByteArray foreignRollbackJournal(const QString& scratchPath) {
    QByteArray bytes;
    {
        auto db = sqlite::Database::open(scratchPath, sqlite::OpenMode::Create);
        db.exec(u"CREATE TABLE t (x); "
                u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                u"INSERT INTO t SELECT randomblob(500) FROM n;"_s);
        // A cache of one page makes the change spill into the file, which syncs the journal first.
        db.exec(u"PRAGMA cache_size = 1; BEGIN; UPDATE t SET x = randomblob(500);"_s);
        // The journal is read while the transaction is still open, so it is on disk; if it cannot
        // be opened, the result stays empty.
        QFile journal(scratchPath + u"-journal"_s);
        if (journal.open(QIODevice::ReadOnly)) {
            bytes = journal.readAll();
        }
        // Rolling back removes the journal, so only the copy in `bytes` is left.
        db.exec(u"ROLLBACK"_s);
    }
    QFile::remove(scratchPath);
    return bytes;
}

QString JournalFixture::folder() const {
    return folder_;
}

QString JournalFixture::path() const {
    return folder() + u"db.mdb"_s;
}

QString JournalFixture::root() const {
    return dir_.path() + u'/';
}

void JournalFixture::exec(const QString& sql) const {
    // Each call opens and closes a connection of its own, so nothing stays open between calls.
    auto db = sqlite::Database::open(path(), sqlite::OpenMode::ReadWrite);
    db.exec(sql);
}

qint64 JournalFixture::addTheme(const QString& name) const {
    auto db = sqlite::Database::open(path(), sqlite::OpenMode::ReadWrite);
    sqlite::Statement stmt(db, u"INSERT INTO Themes (Name) VALUES (?)"_s);
    stmt.bindText(1, name);
    stmt.step();
    // The id comes from the same connection that made the insert.
    return db.lastInsertRowId();
}

std::vector<std::vector<QVariant>> JournalFixture::rows(const QString& sql) const {
    auto db = sqlite::Database::open(path(), sqlite::OpenMode::ReadOnly);
    sqlite::Statement stmt(db, sql);
    std::vector<std::vector<QVariant>> result;
    // step() gives true while a row is available.
    while (stmt.step()) {
        std::vector<QVariant> row;
        for (int c = 0; c < stmt.columnCount(); ++c) {
            row.push_back(stmt.value(c));
        }
        result.push_back(std::move(row));
    }
    return result;
}

QVariant JournalFixture::scalar(const QString& sql) const {
    const auto all = rows(sql);
    // An empty result, or a row with no columns, gives an invalid QVariant.
    return all.empty() || all.front().empty() ? QVariant() : all.front().front();
}

qint64 JournalFixture::count(const QString& table) const {
    // The table name is quoted as an identifier, so a name that is also a keyword still works.
    return scalar(u"SELECT count(*) FROM \"%1\""_s.arg(table)).toLongLong();
}

JournalComponents::JournalComponents(const QString& folder) {
    Connect.setConnectionString(store::buildConnectionString(folder));
    // The handler runs after each connect and opens the tables; it captures this, so it must not
    // outlive the object.
    Connect.afterConnect = [this] { openTables(); };
}

void JournalComponents::open() {
    Connect.setConnected(true);
}

QStringList JournalComponents::themeNames() {
    QStringList names;
    // Moves TTbl's own cursor and leaves it at its end.
    for (TTbl.first(); !TTbl.eof(); TTbl.next()) {
        names << TTblName.asWideString();
    }
    return names;
}

} // namespace velmora::test

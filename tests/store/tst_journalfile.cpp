// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/errors.h"
#include "store/journalfile.h"
#include "store/sqlite.h"
#include "support/journalfixture.h"
#include "support/unwritable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using velmora::EDatabaseError;
using velmora::test::JournalFixture;
namespace store = velmora::store;

namespace {

// Returns an empty array when the file cannot be opened, so a missing path and an empty file
// compare equal.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The notes of the three committed entries, in insertion order; the reader test expects exactly
// these back, ordered by id.
const QStringList kSaved{u"saved 0"_s, u"saved 1"_s, u"saved 2"_s};

// db.mdb and its rollback journal as a writer killed in the middle of a large Add leaves them:
// copied while another connection's write transaction has already written pages into the file.
// Three entries were committed before it.
bool makeHotCopy(const QString& folder) {
    // A separate journal; only its two files end up in folder.
    JournalFixture source;
    for (const QString& note : kSaved) {
        source.exec(u"INSERT INTO Events (Date, Note) VALUES ('2026-03-14', '%1')"_s.arg(note));
    }
    // The committed bytes, kept to prove at the end that uncommitted pages reached the file.
    const QByteArray committed = contents(source.path());
    // A second connection that keeps its write transaction open while the files are copied.
    auto writer = velmora::sqlite::Database::open(source.path(), velmora::sqlite::OpenMode::ReadWrite);
    // A small cache makes the engine write pages into the file before the commit.
    writer.exec(u"PRAGMA cache_size = 10; BEGIN IMMEDIATE; "
                u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                u"INSERT INTO Events (Date, Note) SELECT '2026-03-15', 'unsaved ' || hex(zeroblob(600)) FROM n"_s);
    // Both the file and its -journal must copy. The rollback journal holds the original pages a
    // reader needs to undo the half-written ones.
    const bool copied = QFile::copy(source.path(), folder + u"db.mdb"_s) &&
                        QFile::copy(source.path() + u"-journal"_s, folder + u"db.mdb-journal"_s);
    // The source is rolled back after copying; the copies keep the half-written state.
    writer.exec(u"ROLLBACK"_s);
    // True only when both copies succeeded and the copied file differs from the committed bytes,
    // that is, some unsaved page was written into it.
    return copied && contents(folder + u"db.mdb"_s) != committed;
}

// Reads every Note ordered by id; stepping a statement on a journal left hot throws, which the
// reader test relies on.
QStringList notesOf(velmora::sqlite::Database& db) {
    QStringList notes;
    velmora::sqlite::Statement rows(db, u"SELECT Note FROM Events ORDER BY id"_s);
    while (rows.step()) {
        notes << rows.text(0);
    }
    return notes;
}

} // namespace

class TestJournalFile : public QObject {
    Q_OBJECT
private slots:
    void newJournalIsEmptyUtf16WithRollbackJournal() {
        JournalFixture journal;
        // A new journal is UTF-16le and in rollback mode ("delete"), not WAL.
        QCOMPARE(journal.scalar(u"PRAGMA encoding"_s), QVariant(u"UTF-16le"_s));
        QCOMPARE(journal.scalar(u"PRAGMA journal_mode"_s), QVariant(u"delete"_s));
        QCOMPARE(journal.count(u"Themes"_s), 0);
        QCOMPARE(journal.count(u"Events"_s), 0);
        const auto columns = [&](const QString& table) {
            QStringList names;
            for (const auto& row : journal.rows(u"SELECT name, type FROM pragma_table_info('%1')"_s.arg(table))) {
                names << row[0].toString() + u' ' + row[1].toString();
            }
            return names;
        };
        QCOMPARE(columns(u"Themes"_s), QStringList({u"id INTEGER"_s, u"Name TEXT"_s}));
        QCOMPARE(columns(u"Events"_s),
                 QStringList({u"id INTEGER"_s, u"Theme INTEGER"_s, u"Date TEXT"_s, u"Note TEXT"_s}));
        // Nothing is left beside the file.
        QCOMPARE(QDir(journal.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{u"db.mdb"_s});
    }

    // Whatever stands at the path is left exactly as it was.
    void refusesAnExistingPath_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("journal") << u"journal"_s;
        QTest::newRow("text file") << u"text"_s;
        QTest::newRow("link to an empty file") << u"empty link"_s;
        QTest::newRow("folder") << u"folder"_s;
        QTest::newRow("dangling link") << u"link"_s;
    }
    void refusesAnExistingPath() {
        QFETCH(QString, kind);
        // A journal is made at the path only for the "journal" kind; the other kinds put something
        // else there.
        JournalFixture journal(kind == u"journal"_s);
        if (kind == u"journal"_s) {
            // Gives the existing journal content whose survival is checked below.
            journal.addTheme(u"kept"_s);
        } else if (kind == u"text"_s || kind == u"empty"_s) {
            QFile file(journal.path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(kind == u"text"_s ? "not a journal\n" : "");
        } else if (kind == u"folder"_s) {
            QVERIFY(QDir().mkdir(journal.path()));
        } else if (kind == u"empty link"_s) {
            // A link whose target is a 0-byte file. Unlike the plain 0-byte file that
            // replacesAZeroByteFile shows being replaced, this must be refused.
            QFile empty(journal.root() + u"empty"_s);
            QVERIFY(empty.open(QIODevice::WriteOnly));
            QVERIFY(QFile::link(empty.fileName(), journal.path()));
        } else {
            // A dangling link to a name that does not exist in the folder.
            QVERIFY(QFile::link(journal.folder() + u"nowhere"_s, journal.path()));
        }
        // contents follows links, and gives empty bytes for the dangling link and the folder.
        const QByteArray before = contents(journal.path());

        // createJournal must throw EDatabaseError with exactly this message and change nothing.
        try {
            store::createJournal(journal.path());
            QFAIL("an existing path was overwritten");
        } catch (const EDatabaseError& e) {
            QCOMPARE(e.message(), u"'%1' already exists; it was left unchanged"_s.arg(journal.path()));
        }
        QCOMPARE(contents(journal.path()), before);
        if (kind == u"journal"_s) {
            QCOMPARE(journal.scalar(u"SELECT Name FROM Themes"_s), QVariant(u"kept"_s));
        }
        if (kind == u"link"_s) {
            // Nothing may be created through the dangling link at its target.
            QVERIFY(!QFile::exists(journal.folder() + u"nowhere"_s));
        }
    }

    // A 0-byte file holds nothing to lose: it becomes the new journal.
    void replacesAZeroByteFile() {
        JournalFixture journal(false);
        {
            QFile file(journal.path());
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // Group read and write bits on the empty file, checked on the new journal afterwards.
        const auto shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup;
        QVERIFY(QFile::setPermissions(journal.path(), shared));
        store::createJournal(journal.path());
        // The current user's bits are masked out, so the check holds the new journal to the group
        // bits of the file it replaced.
        QCOMPARE(QFile::permissions(journal.path()) & ~(QFile::ReadUser | QFile::WriteUser), shared);
        QCOMPARE(journal.scalar(u"PRAGMA encoding"_s), QVariant(u"UTF-16le"_s));
        QCOMPARE(journal.count(u"Themes"_s), 0);
        // Only db.mdb remains: no temporary or rollback file is left beside it.
        QCOMPARE(QDir(journal.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{u"db.mdb"_s});
    }

    void refusesAMissingFolder() {
        JournalFixture journal(false);
        const QString folder = journal.folder() + u"missing"_s;
        try {
            store::createJournal(folder + u"/db.mdb"_s);
            QFAIL("a journal was made in a missing folder");
        } catch (const EDatabaseError& e) {
            QCOMPARE(e.message(), u"The folder '%1' does not exist"_s.arg(folder));
        }
        // The missing folder must not be created along the way.
        QVERIFY(!QFileInfo::exists(folder));
    }

    void createsInAFolderWithAwkwardName() {
        // A folder name with Cyrillic letters, a semicolon, single and double quotes and a
        // trailing space.
        JournalFixture journal(true, u"Журнал; it's \"q\" "_s);
        QVERIFY(QFileInfo(journal.path()).isFile());
        QCOMPARE(journal.scalar(u"PRAGMA encoding"_s), QVariant(u"UTF-16le"_s));
    }

    // A reader rolls back what a killed writer left half-done, then reads exactly what was committed.
    void readerRecoversAJournalLeftHot() {
        JournalFixture hot(false);
        // Without unsaved pages in the copy, recovery would have nothing to undo and the test
        // would prove nothing.
        QVERIFY2(makeHotCopy(hot.folder()), "the copy holds no unsaved pages, so it proves nothing");
        {
            // A read-only connection alone cannot read it.
            auto raw = velmora::sqlite::Database::open(hot.path(), velmora::sqlite::OpenMode::ReadOnly);
            // A read-only connection cannot roll back a hot journal, so reading through it throws.
            QVERIFY_THROWS_EXCEPTION(velmora::Error, notesOf(raw));
        }
        // openJournalForReading rolls the journal back first, so only the three committed notes
        // remain.
        auto db = store::openJournalForReading(hot.path());
        QCOMPARE(notesOf(db), kSaved);
        velmora::sqlite::Statement integrity(db, u"PRAGMA integrity_check"_s);
        QVERIFY(integrity.step());
        QCOMPARE(integrity.text(0), u"ok"_s);
        // The rollback removes the -journal file.
        QVERIFY(!QFileInfo::exists(hot.path() + u"-journal"_s));
    }

    // Where the reader may not write, it says what the journal needs and how, and touches nothing.
    void readerInAReadOnlyFolderSaysHowToRecover() {
        JournalFixture hot(false, u"shared"_s);
        QVERIFY(makeHotCopy(hot.folder()));
        const QByteArray before = contents(hot.path());
        // chopped(1) drops the folder's final slash; the folder itself is made unwritable, so no
        // rollback can happen.
        const velmora::test::Unwritable readOnly(hot.folder().chopped(1));
        if (!readOnly.effective()) {
            QSKIP("cannot make a folder unwritable here (chattr +i refused and permission bits do not stop root)");
        }
        try {
            store::openJournalForReading(hot.path());
            QFAIL("a journal left hot was read without being rolled back");
        } catch (const velmora::EEngineError& e) {
            // The message must name the folder without its final slash and the two ways out.
            QVERIFY2(e.message().contains(u"Open it once with velmora, or run this command as a user who may write "
                                          u"that folder"_s) &&
                         e.message().contains(hot.folder().chopped(1)),
                     qUtf8Printable(e.message()));
        }
        // Neither the file's bytes nor its -journal may change.
        QCOMPARE(contents(hot.path()), before);
        QVERIFY(QFileInfo::exists(hot.path() + u"-journal"_s));
    }

    // The program's own open never makes a journal where there is none.
    void openNeverCreates() {
        JournalFixture journal(false);
        // Opening a missing path throws EEngineError, and no file appears at it.
        QVERIFY_THROWS_EXCEPTION(velmora::EEngineError, store::openJournal(journal.path()));
        QVERIFY(!QFileInfo::exists(journal.path()));
    }
};

QTEST_GUILESS_MAIN(TestJournalFile)
#include "tst_journalfile.moc"

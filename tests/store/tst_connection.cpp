// SPDX-License-Identifier: GPL-3.0-or-later
#include "advice/advice.h"
#include "common/errors.h"
#include "store/connection.h"
#include "store/journalfile.h"
#include "store/sqlite.h"
#include "support/journalfixture.h"
#include "support/unwritable.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <atomic>
#include <future>
#include <thread>

#include <sqlite3.h>

#include <ctime>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;
using velmora::EDatabaseError;
using velmora::EEngineError;
using velmora::store::TADOTable;
using velmora::test::JournalComponents;
using velmora::test::JournalFixture;
using velmora::test::Unwritable;
namespace store = velmora::store;

namespace {

// An unreadable or missing file gives an empty array. The tests compare these bytes before and
// after to show that a file was left untouched.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncates any earlier contents. A failed open or short write ends the whole test program with
// qFatal, rather than letting checks run against a partly written fixture.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        qFatal("cannot write %s", qUtf8Printable(path));
    }
}

// Counts the runs of the after-connect handler of `c` in `runs`.
void countAfterConnect(JournalComponents& c, int& runs) {
    // The current handler is copied by value before it is replaced, so the wrapper calls the old
    // handler and not itself. `runs` is captured by reference and must outlive every open of `c`.
    auto open = c.Connect.afterConnect;
    c.Connect.afterConnect = [&runs, open] {
        ++runs;
        open();
    };
}

} // namespace

// Drives JournalComponents against journals made by JournalFixture, checking open failures,
// read-only handling, connection settings and the store's step limit.
class TestConnection : public QObject {
    Q_OBJECT
private slots:
    // An unusable file fails the open itself: nothing is left open, the handler does not run,
    // and the file and its folder are exactly as they were. Nothing that is not a regular file
    // is opened at all, so a FIFO cannot block the start.
    void unusableFileFailsAtConnect_data() {
        // The kind names what stands at the journal's path before the open: nothing, a link, a
        // folder, a FIFO, a device link or a file with given bytes.
        QTest::addColumn<QString>("kind");
        // %1 the journal's path, %2 its folder with a "/", %3 without, %4 the folder above it
        QTest::addColumn<QString>("message");
        const QString missing =
            u"Could not find the journal file '%1'. Make a new one with this command:\nvelmora-journal init '%2'"_s;
        QTest::newRow("missing") << u"missing"_s << missing;
        // A link leading nowhere: init at the link would refuse, so what is missing is named.
        QTest::newRow("dangling link") << u"link"_s
                                       << u"The journal '%1' is a link to '%2gone.mdb', which is not there. Put the "
                                          u"journal back there (from a backup), or point the link at its new place."_s;
        QTest::newRow("dangling link to a db.mdb")
            << u"db.mdb link"_s
            << u"The journal '%1' is a link to '%4elsewhere/db.mdb', which is not there. Put the journal back there "
               u"(from a backup), or make a new, empty one there with this command:\nvelmora-journal init "
               u"'%4elsewhere/'"_s;
        QTest::newRow("link into a folder that is gone")
            << u"unmounted link"_s
            << u"The journal '%1' is a link to '%4unmounted/db.mdb', but the folder '%4unmounted/' is not there. "
               u"Connect the drive or restore the folder that holds the journal, or point the link at the journal's "
               u"new place."_s;
        QTest::newRow("folder named db.mdb") << u"folder"_s << u"'%1' is a folder, not a journal file"_s;
        QTest::newRow("link to a folder") << u"folder link"_s << u"'%1' is a folder, not a journal file"_s;
        QTest::newRow("FIFO") << u"fifo"_s << u"'%1' is not a regular file, so it cannot be a journal"_s;
        QTest::newRow("link to a FIFO") << u"fifo link"_s << u"'%1' is not a regular file, so it cannot be a journal"_s;
        QTest::newRow("link to a device")
            << u"device link"_s << u"'%1' is not a regular file, so it cannot be a journal"_s;
        // A zero-length file gets its own message instead of the engine's "not a database".
        QTest::newRow("0-byte file") << u"empty"_s
                                     << u"The journal file '%1' is empty (0 bytes), so it holds no journal. Make a new "
                                        u"one in its place with this command:\nvelmora-journal init '%2'"_s;
        // The "text" row writes 200 lines and the "tiny" row two bytes. Both must give the same
        // engine message, whether or not the file is long enough to hold a database header.
        QTest::newRow("text file") << u"text"_s << u"Cannot open the journal '%1': file is not a database"_s;
        QTest::newRow("tiny text file") << u"tiny"_s << u"Cannot open the journal '%1': file is not a database"_s;
        QTest::newRow("Access journal")
            << u"access"_s
            << u"'%1' is a journal in the old Access format. Rename it to old.mdb, then bring it across with:\n"
               u"velmora-journal import '%2old.mdb' '%3'"_s;
    }
    void unusableFileFailsAtConnect() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        // With false the fixture creates no journal at its path. The "missing" row relies on this
        // and sets up nothing more.
        JournalFixture journal(false);
        if (kind == u"link"_s) {
            QVERIFY(QFile::link(journal.folder() + u"gone.mdb"_s, journal.path()));
        } else if (kind == u"db.mdb link"_s) {
            QVERIFY(QDir().mkdir(journal.root() + u"elsewhere"_s));
            QVERIFY(QFile::link(journal.root() + u"elsewhere/db.mdb"_s, journal.path()));
        } else if (kind == u"unmounted link"_s) {
            QVERIFY(QFile::link(journal.root() + u"unmounted/db.mdb"_s, journal.path()));
        } else if (kind == u"folder"_s) {
            QVERIFY(QDir().mkdir(journal.path()));
        } else if (kind == u"folder link"_s) {
            QVERIFY(QDir().mkdir(journal.root() + u"elsewhere"_s));
            QVERIFY(QFile::link(journal.root() + u"elsewhere"_s, journal.path()));
        } else if (kind == u"fifo"_s || kind == u"fifo link"_s) {
            // A plain FIFO sits at the journal's path. For the link row it sits at root/pipe, with
            // a link at the path pointing to it.
            const QString fifo = kind == u"fifo"_s ? journal.path() : journal.root() + u"pipe"_s;
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
            if (kind == u"fifo link"_s) {
                QVERIFY(QFile::link(fifo, journal.path()));
            }
        } else if (kind == u"device link"_s) {
            // /dev/null is a character device, so the link leads to something that is not a
            // regular file.
            QVERIFY(QFile::link(u"/dev/null"_s, journal.path()));
        } else if (kind == u"empty"_s) {
            writeFile(journal.path(), QByteArray());
        } else if (kind == u"text"_s) {
            QByteArray text;
            for (int i = 0; i < 200; ++i) {
                text += "Журнал работ, строка " + QByteArray::number(i) + "\r\n";
            }
            writeFile(journal.path(), text);
        } else if (kind == u"tiny"_s) {
            writeFile(journal.path(), "hi");
        } else if (kind == u"access"_s) {
            // A short header padded with NUL bytes to 8192 bytes.
            writeFile(journal.path(), QByteArray("\0\1\0\0Standard Jet DB\0\1", 22).leftJustified(8192, '\0'));
        }
        // isFile follows links, so links to folders, FIFOs or devices and dangling links count as
        // not regular. Their contents are never read, so the test itself does not block on the
        // FIFO.
        const bool regular = QFileInfo(journal.path()).isFile();
        const QByteArray before = regular ? contents(journal.path()) : QByteArray();
        // Listing the root, hidden entries included, shows afterwards that the failed open created
        // nothing beside the journal, such as a new database or a rollback journal.
        const QStringList entriesBefore = QDir(journal.root()).entryList(QDir::AllEntries | QDir::Hidden);

        JournalComponents c(journal.folder());
        int runs = 0;
        countAfterConnect(c, runs);
        try {
            c.open();
            QFAIL("an unusable journal opened");
        } catch (const EEngineError& e) {
            // The placeholders are filled in order: %1 the path, %2 the folder with its slash, %3
            // the folder's absolute path without one, %4 the root.
            QCOMPARE(
                velmora::advice::advisedMessage(e),
                message.arg(journal.path(), journal.folder(), QDir(journal.folder()).absolutePath(), journal.root()));
        }
        QVERIFY(!c.Connect.connected());
        // Zero runs shows that the handler is never reached when the connection itself fails.
        QCOMPARE(runs, 0);
        QVERIFY(!c.TTbl.active());
        QVERIFY(!c.ETbl.active());
        if (regular) {
            QCOMPARE(contents(journal.path()), before);
        }
        QCOMPARE(QDir(journal.root()).entryList(QDir::AllEntries | QDir::Hidden), entriesBefore);
        // The listing of a folder that does not exist is empty too. This check therefore holds
        // both for rows without "elsewhere" and for rows where no db.mdb may appear in it through
        // the link.
        QCOMPARE(QDir(journal.root() + u"elsewhere"_s).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
        if (kind == u"db.mdb link"_s) {
            // The command given mends it: the journal it makes is the one the link leads to.
            velmora::store::createJournal(journal.root() + u"elsewhere/db.mdb"_s);
            c.open();
            QVERIFY(c.Connect.connected());
        }
    }

    // A damaged journal must never read as a smaller one: it fails at the open or, at the latest,
    // when Themes is read (Events is not read at open), and the file is left as it was.
    void damagedJournalFails_data() {
        QTest::addColumn<QString>("damage");
        QTest::newRow("first page only") << u"first page"_s;
        QTest::newRow("first two pages") << u"two pages"_s;
        QTest::newRow("cut in half") << u"half"_s;
        QTest::newRow("Themes root page zeroed") << u"zeroed"_s;
    }
    void damagedJournalFails() {
        QFETCH(QString, damage);
        JournalFixture journal;
        // 300 themes spread the Themes table over several pages, so a truncated file cannot hold
        // all of it.
        journal.exec(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                     u"INSERT INTO Themes (Name) SELECT 'Theme ' || i FROM n"_s);
        // printf('%.3000c', 'x') gives 3000 x's. Forty such notes make the file larger than eight
        // pages, which the next check needs.
        journal.exec(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
                     u"INSERT INTO Events (Theme, Date, Note) SELECT i, '2024-01-01', printf('%.3000c', 'x') FROM n"_s);
        QByteArray bytes = contents(journal.path());
        const int pageSize = journal.scalar(u"PRAGMA page_size"_s).toInt();
        QVERIFY(bytes.size() > 8 * pageSize);
        if (damage == u"zeroed"_s) {
            const int root = journal.scalar(u"SELECT rootpage FROM sqlite_schema WHERE name = 'Themes'"_s).toInt();
            QVERIFY(root > 1);
            // Pages are numbered from 1, so page `root` starts at (root - 1) * pageSize. With root
            // 3 and 4096-byte pages, bytes 8192 to 12287 become zero.
            bytes.replace((root - 1) * pageSize, pageSize, QByteArray(pageSize, '\0'));
        } else {
            // Keeps half the file, or exactly one or two pages. With 4096-byte pages, "two pages"
            // keeps 8192 bytes.
            bytes.truncate(damage == u"half"_s ? bytes.size() / 2 : (damage == u"first page"_s ? 1 : 2) * pageSize);
        }
        writeFile(journal.path(), bytes);

        JournalComponents c(journal.folder());
        // With no handler, connecting opens no table. A failure is therefore seen at the connect
        // or at the Themes open, each checked on its own.
        c.Connect.afterConnect = nullptr; // one step at a time
        QString failure;
        try {
            c.Connect.setConnected(true);
        } catch (const EEngineError& e) {
            failure = e.message();
            QVERIFY(!c.Connect.connected());
        }
        // Only if the connect passed does the Themes open have to fail. If both pass, failure
        // stays empty and the check below reports the damaged journal as opened.
        if (failure.isEmpty()) {
            try {
                c.TTbl.setActive(true);
            } catch (const EDatabaseError& e) {
                failure = e.message();
                QVERIFY(!c.TTbl.active());
            }
        }
        QVERIFY2(failure.contains(u"database disk image is malformed"_s) ||
                     failure.contains(u"file is not a database"_s),
                 qPrintable(failure.isEmpty() ? u"a damaged journal opened"_s : failure));
        // The failed open must not rewrite, repair or shorten the file: its bytes equal the
        // damaged ones written above.
        QCOMPARE(contents(journal.path()), bytes);
    }

    void providerMustBeJet_data() {
        QTest::addColumn<QString>("text"); // %1 is the journal's path
        QTest::addColumn<QString>("message");
        QTest::newRow("other provider") << u"Provider=x;Data Source=%1"_s
                                        << u"Provider 'x' cannot be found; the journal is reached through "
                                           u"Microsoft.Jet.OLEDB.4.0"_s;
        QTest::newRow("another provider") << u"Provider=Other.Provider.1;Data Source=%1"_s
                                          << u"Provider 'Other.Provider.1' cannot be found; the journal is "
                                             u"reached through Microsoft.Jet.OLEDB.4.0"_s;
        QTest::newRow("no provider") << u"Data Source=%1"_s << u"The connection string names no provider"_s;
        QTest::newRow("empty provider") << u"Provider=;Data Source=%1"_s
                                        << u"The connection string names no provider"_s;
        QTest::newRow("no data source") << u"Provider=Microsoft.Jet.OLEDB.4.0;Password=\"\""_s
                                        << u"The connection string names no journal file"_s;
    }
    void providerMustBeJet() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        JournalFixture journal;
        JournalComponents c(journal.folder());
        int runs = 0;
        countAfterConnect(c, runs);
        // Only templates with %1 get the journal's path. The "no data source" string is used as
        // given.
        c.Connect.setConnectionString(text.contains(u"%1"_s) ? text.arg(journal.path()) : text);
        try {
            c.open();
            QFAIL("connected without the Jet provider");
        } catch (const EEngineError& e) {
            QCOMPARE(e.message(), message);
        }
        QVERIFY(!c.Connect.connected());
        // The provider check fails the connect before the handler could run.
        QCOMPARE(runs, 0);
    }

    void connectionStringIsFixedWhileOpen() {
        JournalFixture journal;
        JournalComponents c(journal.folder());
        c.open();
        const QString before = c.Connect.connectionString();
        try {
            c.Connect.setConnectionString(u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/elsewhere/db.mdb"_s);
            QFAIL("the string of an open connection changed");
        } catch (const EDatabaseError& e) {
            QCOMPARE(e.message(), u"Connect: Cannot change the connection string of an open connection"_s);
        }
        // The refused change leaves both the old string and the open connection in place.
        QCOMPARE(c.Connect.connectionString(), before);
        QVERIFY(c.Connect.connected());
    }

    // An error in the handler leaves the call, with the connection open and the tables opened
    // before the failing step still open.
    void afterConnectErrorLeavesConnectionOpen() {
        JournalFixture journal;
        journal.addTheme(u"one"_s);
        JournalComponents c(journal.folder());
        // The handler opens Themes and then throws. The exception must leave open() unchanged,
        // while the state reached so far stays.
        c.Connect.afterConnect = [&c] {
            c.TTbl.setActive(true);
            throw EDatabaseError(u"handler failed"_s);
        };
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, c.open());
        QVERIFY(c.Connect.connected());
        QVERIFY(c.TTbl.active());
        // Themes still reads after the failure, so its open was not undone.
        QCOMPARE(c.themeNames(), QStringList{u"one"_s});
    }

    // The folder name is quoted in the string, so the journal inside the folder opens and no
    // other file does: a decoy "a" stands where a name cut at its first ";" would lead.
    void programFolderWithAwkwardName_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("blanks") << u"My Work Log"_s;
        QTest::newRow("cyrillic") << u"Рабочий журнал"_s;
        QTest::newRow("semicolon") << u"a;b"_s;
        QTest::newRow("injected provider") << u"a;Provider=x;b"_s;
        QTest::newRow("injected data source") << u"a;Data Source=a;b"_s;
        QTest::newRow("quotes") << u"it's \"q\""_s;
        QTest::newRow("lone double quote") << u"a\"b"_s;
        QTest::newRow("doubled quotes") << u"\"\""_s;
        QTest::newRow("equals") << u"a=b"_s;
        QTest::newRow("trailing blanks") << u"trail  "_s;
        QTest::newRow("leading blank") << u" lead"_s;
        QTest::newRow("emoji") << u"\U0001F4D3 log"_s;
    }
    void programFolderWithAwkwardName() {
        QFETCH(QString, name);
        JournalFixture journal(true, name);
        journal.addTheme(name);
        // The decoy sits at root + "a". A folder name such as "a;b" cut at its first ";" would
        // point there, and opening it would list "decoy" instead of the expected theme.
        store::createJournal(journal.root() + u"a"_s);
        {
            auto decoy = velmora::sqlite::Database::open(journal.root() + u"a"_s, velmora::sqlite::OpenMode::ReadWrite);
            // The block closes the decoy's connection before the components open the journal.
            decoy.exec(u"INSERT INTO Themes (Name) VALUES ('decoy')"_s);
        }

        JournalComponents c(journal.folder());
        c.open();
        QCOMPARE(c.Connect.journalPath(), journal.path());
        QCOMPARE(c.themeNames(), QStringList{name});
        // Writing an event shows that the quoted path is also used for changes, not only for
        // reading.
        c.ETbl.insert();
        c.ETblNote.setAsWideString(u"written"_s);
        c.ETbl.post();
        QCOMPARE(journal.count(u"Events"_s), 1);
    }

    // A read-only file, and a writable file in a folder where the engine cannot make its
    // rollback journal, both open and read; adding a row is refused at Insert with nothing pending.
    void readOnlyJournal_data() {
        QTest::addColumn<bool>("folder");
        QTest::newRow("read-only file") << false;
        QTest::newRow("read-only folder") << true;
    }
    void readOnlyJournal() {
        QFETCH(bool, folder);
        JournalFixture journal(true, u"journal"_s);
        journal.addTheme(u"first"_s);
        journal.addTheme(u"second"_s);
        const QByteArray before = contents(journal.path());
        // chopped(1) drops the folder's trailing "/", so the lock is put on the folder itself.
        const QString target = folder ? journal.folder().chopped(1) : journal.path();
        Unwritable lock(target);
        // When the current user can write regardless, for example as root, the lock has no effect
        // and the row is skipped rather than failed.
        if (!lock.effective()) {
            QSKIP("this user can write to the journal whatever its attributes and permissions say");
        }

        JournalComponents c(journal.folder());
        c.open();
        QVERIFY(c.Connect.connected());
        QCOMPARE(c.themeNames(), QStringList({u"first"_s, u"second"_s}));
        // Both tables must refuse Insert with the table's name before the message and stay in
        // Browsing, so no row is left half-inserted.
        for (TADOTable* table : {&c.TTbl, &c.ETbl}) {
            QString message;
            try {
                table->insert();
            } catch (const EDatabaseError& e) {
                message = e.message();
            }
            QCOMPARE(message, table->name() + u": Cannot modify a read-only dataset"_s);
            QCOMPARE(table->state(), TADOTable::State::Browsing);
        }
        // Nothing is pending, so walking settles nothing and fails nothing.
        QCOMPARE(c.themeNames(), QStringList({u"first"_s, u"second"_s}));
        QCOMPARE(contents(journal.path()), before);
        // Only db.mdb remains, so no rollback journal or other file was left in the folder.
        QCOMPARE(QDir(journal.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{u"db.mdb"_s});
    }

    void writableJournalTakesRows() {
        JournalFixture journal;
        JournalComponents c(journal.folder());
        c.open();
        QVERIFY(!c.Connect.readOnly());
        c.TTbl.insert();
        c.TTblName.setAsWideString(u"x"_s);
        c.TTbl.post();
        QCOMPARE(journal.count(u"Themes"_s), 1);
        // Deciding read-only leaves the file's header as it found it.
        QCOMPARE(journal.scalar(u"PRAGMA user_version"_s), QVariant::fromValue<qint64>(0));
    }

    // The open connection's settings: the folder synced after each commit, a wait for another
    // program's lock, and a file made by someone else trusted with nothing.
    void openConnectionSettings() {
        JournalFixture journal;
        JournalComponents c(journal.folder());
        c.open();
        auto& db = c.Connect.database();
        const auto pragma = [&](const QString& name) {
            velmora::sqlite::Statement stmt(db, u"PRAGMA "_s + name);
            return stmt.step() ? stmt.int64(0) : -1;
        };
        QCOMPARE(pragma(u"synchronous"_s), 3); // EXTRA
        // The lock is held for 300 ms below, well inside this timeout, so the read must wait and
        // then succeed.
        QVERIFY(store::kBusyTimeout >= std::chrono::seconds(2));
        {
            // The wait is the store's own handler (a busy_timeout sleeps too long between tries to
            // get in between the commits of a busy writer): a read waits for another program's lock.
            sqlite3* other = nullptr;
            // A raw SQLite connection outside the store plays the other program.
            QCOMPARE(sqlite3_open(QFile::encodeName(journal.path()).constData(), &other), SQLITE_OK);
            // BEGIN EXCLUSIVE takes the file's exclusive lock at once, which shuts out readers
            // until the rollback on the release thread.
            QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
            std::thread release([other] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            });
            QElapsedTimer waited;
            waited.start();
            const qint64 version = pragma(u"user_version"_s);
            // The thread is joined before `other` is closed, so the connection is never closed
            // while the thread may still use it.
            release.join();
            sqlite3_close(other);
            QCOMPARE(version, 0);
            // 250 ms rather than 300 leaves room for timer and scheduling granularity. Reaching it
            // shows the read waited instead of failing busy.
            QVERIFY(waited.elapsed() >= 250);
        }
        QCOMPARE(pragma(u"trusted_schema"_s), 0);
        int defensive = -1;
        // Passing -1 queries the setting without changing it. 1 means defensive mode is on.
        QCOMPARE(sqlite3_db_config(db.handle(), SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive), SQLITE_OK);
        QCOMPARE(defensive, 1);
        int extensions = -1;
        // 0 means loading extensions is off for this connection.
        QCOMPARE(sqlite3_db_config(db.handle(), SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, -1, &extensions), SQLITE_OK);
        QCOMPARE(extensions, 0);
    }

    // Deciding read-only writes nothing and takes no lock: with another program in a write
    // transaction the journal opens at once, writable, and the folder is untouched.
    void startUpBesideAWriter() {
        JournalFixture journal;
        journal.addTheme(u"a"_s);
        auto writer = velmora::sqlite::Database::open(journal.path(), velmora::sqlite::OpenMode::ReadWrite);
        // BEGIN IMMEDIATE takes a write lock but still lets others read, leaving an uncommitted
        // row behind.
        writer.exec(u"BEGIN IMMEDIATE; INSERT INTO Themes (Name) VALUES ('uncommitted')"_s);
        struct stat before {};
        // The folder's modification time before the open. Creating or removing a file in the
        // folder would change it.
        QCOMPARE(::stat(QFile::encodeName(journal.folder()).constData(), &before), 0);
        const QStringList entries = QDir(journal.folder()).entryList(QDir::AllEntries | QDir::Hidden);

        JournalComponents c(journal.folder());
        QElapsedTimer timer;
        timer.start();
        c.open();
        const qint64 waited = timer.elapsed();
        qInfo("opened beside a writer's transaction in %lld ms (busy timeout %lld ms)", waited,
              static_cast<long long>(store::kBusyTimeout.count()));
        // Finishing within the busy timeout shows the open did not wait out the writer's lock.
        QVERIFY2(waited < store::kBusyTimeout.count(), "the open waited for the writer's lock");
        QVERIFY(!c.Connect.readOnly());
        // Only the committed theme shows; the writer's uncommitted row stays invisible.
        QCOMPARE(c.themeNames(), QStringList{u"a"_s});
        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(journal.folder()).constData(), &after), 0);
        QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        QCOMPARE(QDir(journal.folder()).entryList(QDir::AllEntries | QDir::Hidden), entries);
        // Ends the writer's transaction, so the journal holds only what it held before.
        writer.exec(u"ROLLBACK"_s);
    }

    // Waiting for another program's lock is not work: a statement that waits longer than the
    // step limit (but within the busy timeout) and then has much to do runs to its end.
    void waitingForALockIsNotCountedAsWork() {
        JournalFixture journal;
        // 200,000 themes give the SUM below real work to do once the lock is released.
        journal.exec(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
                     u"INSERT INTO Themes (Name) SELECT 'Тема ' || i FROM n"_s);
        JournalComponents c(journal.folder());
        // An empty handler, so the open loads no table that could meet the lock first.
        c.Connect.afterConnect = {};
        c.open();
        // The lock is held a second longer than the step limit allows, but still inside the busy
        // timeout, as checked next.
        const auto hold = velmora::sqlite::kStepLimit + std::chrono::milliseconds(1000);
        QVERIFY(hold < store::kBusyTimeout);
        // The promise makes sure the other thread holds its exclusive lock before the statement
        // starts.
        std::promise<void> locked;
        std::thread other([&] {
            auto db = velmora::sqlite::Database::open(journal.path(), velmora::sqlite::OpenMode::ReadWrite);
            db.exec(u"BEGIN EXCLUSIVE"_s);
            locked.set_value();
            std::this_thread::sleep_for(hold);
            db.exec(u"COMMIT"_s);
        });
        locked.get_future().wait();
        QElapsedTimer timer;
        timer.start();
        qint64 sum = -1;
        QString error;
        try {
            velmora::sqlite::Statement stmt(c.Connect.database(), u"SELECT sum(length(Name)) FROM Themes"_s);
            sum = stmt.step() ? stmt.int64(0) : -1;
        } catch (const velmora::Error& e) {
            error = e.message();
        }
        other.join();
        qInfo("waited for the lock and read 200,000 themes in %lld ms", timer.elapsed());
        // No error means the time spent waiting for the lock did not count toward the step limit.
        QCOMPARE(error, QString());
        QVERIFY(sum > 0);
    }

    // Nor is the time other programs have the processor: on a busy machine a statement with less
    // than the limit's worth of work, spread over more than the limit's wall time, runs to its end.
    // A spinning thread shares this thread's one processor, so the statement gets about half of it.
    void aBusyMachineIsNotCountedAsWork() {
        JournalFixture journal;
        // Uses the store's open directly, without the components.
        auto db = store::openJournal(journal.path());
        // This thread's CPU time in seconds. Unlike the wall clock, it does not grow while another
        // thread has the processor.
        const auto cpuTime = [] {
            timespec t{};
            ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
        };
        const auto work = [](qint64 rows) {
            return u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                   u"SELECT count(*) FROM n"_s.arg(rows);
        };
        cpu_set_t was;
        QCOMPARE(pthread_getaffinity_np(pthread_self(), sizeof was, &was), 0);
        cpu_set_t one;
        CPU_ZERO(&one);
        // Pins this thread to the CPU it is running on now. The guard restores the saved affinity
        // when the test leaves.
        CPU_SET(static_cast<size_t>(sched_getcpu()), &one);
        QCOMPARE(pthread_setaffinity_np(pthread_self(), sizeof one, &one), 0);
        const auto unpin = qScopeGuard([&was] { pthread_setaffinity_np(pthread_self(), sizeof was, &was); });
        // Rows for about 70 % of the limit of this thread's own work, whatever the machine's speed.
        const double before = cpuTime();
        db.exec(work(200000));
        // The floor of 1e-9 s keeps the division below from being by zero if the measured time
        // rounds to nothing.
        const double perRow = std::max(1e-9, (cpuTime() - before) / 200000);
        // With a 1 s limit and 50 ns per row this gives 0.7 × 1 / 5e-8 = 14,000,000 rows.
        const auto rows = qint64(0.7 * std::chrono::duration<double>(velmora::sqlite::kStepLimit).count() / perRow);

        std::atomic<bool> stop = false;
        // The spinner is pinned to the same CPU and loops until told to stop, taking about half of
        // that CPU from the statement.
        std::thread spinner([&] {
            pthread_setaffinity_np(pthread_self(), sizeof one, &one);
            while (!stop.load(std::memory_order_relaxed)) {
            }
        });
        QElapsedTimer timer;
        timer.start();
        QString error;
        qint64 counted = 0;
        try {
            velmora::sqlite::Statement stmt(db, work(rows));
            counted = stmt.step() ? stmt.int64(0) : 0;
        } catch (const velmora::Error& e) {
            error = e.message();
        }
        // Stops and joins the spinner before the checks, so a failure cannot leave it running.
        stop = true;
        spinner.join();
        qInfo("%lld rows in %lld ms beside a spinning thread (limit %lld ms)", rows, timer.elapsed(),
              qint64(velmora::sqlite::kStepLimit.count()));
        QCOMPARE(error, QString());
        // count(*) over the counter is exactly the number of rows asked for, so the statement ran
        // to its end.
        QCOMPARE(counted, rows);
    }

    // The step limit bounds each statement on its own: a connection that does more than the
    // limit's worth of work in many short statements is never stopped, a single statement that
    // runs past it is.
    void stepLimitIsPerStatement() {
        JournalFixture journal;
        auto db = store::openJournal(journal.path());
        const QString work = u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
                             u"SELECT count(*) FROM n"_s;
        QElapsedTimer timer;
        timer.start();
        int statements = 0;
        QString error;
        try {
            // Keeps issuing short statements for a second past the step limit's own length, in
            // total.
            while (timer.elapsed() < (velmora::sqlite::kStepLimit + std::chrono::milliseconds(1000)).count()) {
                velmora::sqlite::Statement stmt(db, work);
                QVERIFY(stmt.step());
                // Each statement counts to 200,000 and finishes far inside the limit, so the total
                // time never stops one.
                QCOMPARE(stmt.int64(0), 200000);
                db.exec(work); // exec runs under the same limit
                statements += 2;
            }
        } catch (const velmora::Error& e) {
            error = e.message();
        }
        QCOMPARE(error, QString());
        qInfo("ran %d statements in %lld ms on one connection", statements, timer.elapsed());

        // Without a WHERE, the recursive counter never ends, so only the step limit can stop this
        // statement.
        velmora::sqlite::Statement endless(
            db, u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT count(*) FROM n"_s);
        try {
            endless.step();
            QFAIL("an endless statement ran to an end");
        } catch (const velmora::Error& e) {
            QCOMPARE(e.message(), velmora::sqlite::stepLimitMessage());
        }
    }

    // Two programs on one journal: each lists the themes of its start plus its own.
    void twoConnectionsOnOneFile() {
        JournalFixture journal;
        journal.addTheme(u"a"_s);
        journal.addTheme(u"b"_s);
        JournalComponents one(journal.folder());
        JournalComponents two(journal.folder());
        one.open();
        two.open();
        // Each connection adds one theme and one event under its own name.
        for (auto [c, name] : {std::pair{&one, u"x"_s}, std::pair{&two, u"y"_s}}) {
            c->TTbl.insert();
            c->TTblName.setAsWideString(name);
            c->TTbl.post();
            c->ETbl.insert();
            c->ETblNote.setAsWideString(name);
            c->ETbl.post();
        }
        // Each lists its start's themes plus its own addition, not the other's, although both rows
        // reach the file.
        QCOMPARE(one.themeNames(), QStringList({u"a"_s, u"b"_s, u"x"_s}));
        QCOMPARE(two.themeNames(), QStringList({u"a"_s, u"b"_s, u"y"_s}));
        QCOMPARE(journal.count(u"Themes"_s), 4);
        QCOMPARE(journal.count(u"Events"_s), 2);
        // Four distinct ids for four rows show that the two writers never reused each other's id.
        QCOMPARE(journal.scalar(u"SELECT count(DISTINCT id) FROM Themes"_s), QVariant::fromValue<qint64>(4));

        JournalComponents later(journal.folder());
        later.open();
        // A connection opened afterwards reads all four themes from the file.
        QCOMPARE(later.themeNames(), QStringList({u"a"_s, u"b"_s, u"x"_s, u"y"_s}));
    }
};

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"

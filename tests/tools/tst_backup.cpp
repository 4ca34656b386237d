// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-journal backup beside a program that keeps adding entries.
#include "store/sqlite.h"
#include "support/journalfixture.h"
#include "support/processrun.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using velmora::test::Run;
using velmora::test::runTool;

// Another program adding entries, one commit each, for as long as it runs, with the short pause
// between two commits that any real writer has (a writer that never lets go of its lock starves
// every reader, whatever it does). `acknowledged` is the
// number of entries whose commit returned: ids 1..acknowledged are in the journal for good.
class Writer {
public:
    // Opens the existing journal without creating it. The 20 s busy timeout is set only when the
    // open succeeds, so each commit waits out the backup tool's locks instead of failing at once
    // with SQLITE_BUSY.
    explicit Writer(const QString& path) {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db_, 20000);
        }
    }
    // Stops and joins the thread before closing, so the thread never runs a statement on a closed
    // connection.
    ~Writer() {
        stop();
        sqlite3_close_v2(db_);
    }
    // Not copyable: the object owns the connection and the thread, and the thread's lambda
    // captures `this`.
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Fills the journal past many backup chunks in one transaction, then adds one entry per commit.
    void start(int bulk) {
        // The recursive CTE yields i = 1..bulk and inserts one row per i, each Note being 2000 'x'
        // characters from printf('%.2000c'). With bulk = 400 that is about 800 KB of notes, all
        // made visible by the single COMMIT.
        exec(u"BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
             u"INSERT INTO Events (Date, Note) SELECT '2026-12-14', printf('%.2000c', 'x') FROM n; COMMIT"_s.arg(bulk));
        // Set only after the bulk commit, so ids 1..bulk count as acknowledged. The test's check
        // that the lowest id is 1 relies on Events starting out empty.
        acknowledged = bulk;
        thread_ = std::thread([this] {
            while (!stopping_) {
                // Each INSERT runs as its own implicit transaction, so SQLITE_OK here means the
                // entry is committed.
                if (!exec(u"INSERT INTO Events (Date, Note) VALUES ('2026-12-15', printf('%.3000c', 'y'))"_s)) {
                    // The thread ends at the first failed commit. The test reads `failed` after
                    // stop().
                    failed = true;
                    return;
                }
                // Raised only after the commit returned. A reader that samples `acknowledged`
                // before and after a backup therefore brackets the highest id the copy should
                // hold.
                ++acknowledged;
                // The pause leaves a window in which the backup tool can take the lock between two
                // commits.
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    // The thread checks `stopping_` only between inserts, so at most one more insert completes
    // after this. Safe to call twice (the destructor calls it again), because the join happens
    // only while the thread is joinable.
    void stop() {
        stopping_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    // Atomic because the test thread reads it while the writer thread increments it.
    std::atomic<qint64> acknowledged{0};
    std::atomic<bool> failed{false};

private:
    // sqlite3_exec runs every ';'-separated statement in turn. The error message is discarded, and
    // only success or failure is reported.
    bool exec(const QString& sql) {
        return sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    sqlite3* db_ = nullptr;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// What a copy holds, read through a connection of its own.
struct Copy {
    QString integrity;
    QString encoding;
    QString journalMode;
    qint64 pageSize = 0;
    qint64 count = -1;
    qint64 lowest = -1;
    qint64 highest = -1;
};

// Opens the copy with its own connection and reads each property as the first column of the first
// row of one query. The numeric fields go through toLongLong, so a query that fails yields 0
// there.
Copy readCopy(const QString& path) {
    Copy copy;
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const auto one = [db](const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        QString value;
        // On a prepare failure or no row, the text becomes "error: " plus the connection's
        // message, so a failing comparison shows why.
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        } else {
            value = u"error: "_s + QString::fromUtf8(sqlite3_errmsg(db));
        }
        // sqlite3_finalize accepts a null statement, so this runs on both paths.
        sqlite3_finalize(stmt);
        return value;
    };
    copy.integrity = one("PRAGMA integrity_check");
    copy.encoding = one("PRAGMA encoding");
    copy.journalMode = one("PRAGMA journal_mode");
    copy.pageSize = one("PRAGMA page_size").toLongLong();
    copy.count = one("SELECT count(*) FROM Events").toLongLong();
    // coalesce turns the NULL min/max of an empty table into 0, which then fails the test's
    // expectation that the lowest id is 1.
    copy.lowest = one("SELECT coalesce(min(id), 0) FROM Events").toLongLong();
    copy.highest = one("SELECT coalesce(max(id), 0) FROM Events").toLongLong();
    sqlite3_close_v2(db);
    return copy;
}

// WriteOnly truncates an existing file. The result is false when the open fails or the write is
// short.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // An unreadable or missing file gives an empty array, so two missing journals compare equal in
    // the refusal tests.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestBackup : public QObject {
    Q_OBJECT
private slots:
    // Every copy taken while entries are being added is a whole journal holding exactly the
    // entries committed before some moment: ids 1..k, no gap, none half written.
    void copiesWhileAnotherProgramAdds_data() {
        QTest::addColumn<bool>("toStandardOutput");
        QTest::newRow("to a file, over an older backup") << false;
        QTest::newRow("to standard output") << true;
    }
    // Runs three backups while the writer commits and checks each copy on its own connection. In
    // the standard-output row, the bytes are first written to `target`.
    void copiesWhileAnotherProgramAdds() {
        QFETCH(bool, toStandardOutput);
        velmora::test::JournalFixture journal;
        const QString target = journal.root() + u"backup.mdb"_s;
        // A placeholder older backup, so the to-file row proves the tool replaces an existing
        // file.
        QVERIFY(writeFile(target, "an older backup"));
        // The journal's page size, which every copy must keep.
        const qint64 pageSize = journal.scalar(u"PRAGMA page_size"_s).toLongLong();

        Writer writer(journal.path());
        // 400 rows of 2000 characters, so each backup spans many chunks while new commits arrive.
        writer.start(400);
        for (int round = 0; round < 3; ++round) {
            // Sampled just before the tool starts and again after it exits. For example, with
            // before = 412 and after = 437, a copy whose highest id is 420 passes, while one at
            // 411 has lost an acknowledged entry.
            const qint64 before = writer.acknowledged;
            const Run run = runTool({u"backup"_s, toStandardOutput ? u"-"_s : target, journal.folder()});
            const qint64 after = writer.acknowledged;
            QVERIFY2(run.code == 0, qPrintable(run.err));
            if (toStandardOutput) {
                // "SQLite format 3" is how the SQLite file header begins, so the output is a
                // database image and not text.
                QVERIFY(run.outBytes.startsWith("SQLite format 3"));
                QVERIFY(writeFile(target, run.outBytes));
            }
            const Copy copy = readCopy(target);
            QCOMPARE(copy.integrity, u"ok"_s);
            QCOMPARE(copy.encoding, u"UTF-16le"_s);
            QCOMPARE(copy.journalMode, u"delete"_s);
            QCOMPARE(copy.pageSize, pageSize);
            QCOMPARE(copy.lowest, 1);
            // Ids are unique, so lowest = 1 together with count = highest means the copy holds
            // exactly ids 1..highest with no gap.
            QCOMPARE(copy.count, copy.highest);
            QVERIFY2(copy.highest >= before && copy.highest <= after,
                     qPrintable(u"%1 entries, %2..%3 acknowledged"_s.arg(copy.highest).arg(before).arg(after)));
        }
        writer.stop();
        QVERIFY(!writer.failed);
        // No temporary file is left beside the copy or the journal.
        QCOMPARE(QDir(journal.root()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{u"backup.mdb"_s, u"db.mdb"_s}));
    }

    // A FIFO is written, never replaced by a regular file.
    void writesAFifo() {
        velmora::test::JournalFixture journal;
        // Two rows, checked later as count 2 in the received copy.
        journal.exec(u"INSERT INTO Events (Date, Note) VALUES ('2026-12-14', 'one'), ('2026-12-15', 'two')"_s);
        const QString fifo = journal.root() + u"pipe"_s;
        // A named pipe readable and writable only by the owner.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // Opened without waiting for the writer, so a tool that fails before it writes cannot hang the test.
        const int pipe = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(pipe >= 0);
        QProcess tool;
        tool.start(QString::fromUtf8(VELMORA_JOURNAL_TOOL), {u"backup"_s, fifo, journal.folder()});
        QVERIFY(tool.waitForStarted());
        const QDeadlineTimer deadline(60000);
        QByteArray bytes;
        // A 64 KiB read buffer.
        char buffer[1 << 16];
        bool finished = false;
        for (;;) {
            // On this non-blocking FIFO, read returns 0 while no writer has it open and -1 with
            // EAGAIN while the writer is open but idle. Both cases fall through to waiting.
            const ssize_t n = ::read(pipe, buffer, sizeof buffer);
            if (n > 0) {
                bytes.append(buffer, n);
            } else if (finished) {
                break; // all that was written is read
            } else {
                // Waits 20 ms at a time. The verification fails once 60 s pass without the tool
                // finishing.
                finished = tool.waitForFinished(20);
                QVERIFY(finished || !deadline.hasExpired());
            }
        }
        ::close(pipe);
        QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(fifo).constData(), &st), 0);
        // The path must still be a FIFO, so the tool wrote into it rather than putting a regular
        // file in its place.
        QVERIFY(S_ISFIFO(st.st_mode));
        const QString received = journal.root() + u"received.mdb"_s;
        QVERIFY(writeFile(received, bytes));
        const Copy copy = readCopy(received);
        QCOMPARE(copy.integrity, u"ok"_s);
        QCOMPARE(copy.count, 2);
    }

    // The journal is never the target, whatever name leads to it; nothing is changed or left behind.
    void refusesWhatItMustNot_data() {
        QTest::addColumn<QString>("target"); // in the journal's folder; empty: no FILE
        QTest::addColumn<bool>("withJournal");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");
        // Four names lead to the journal: its own name, a symbolic link, a hard link and its
        // rollback-journal name. All exit with code 2 and the same message.
        QTest::newRow("the journal") << u"db.mdb"_s << true << 2 << u"is the journal itself"_s;
        QTest::newRow("a link to it") << u"link.mdb"_s << true << 2 << u"is the journal itself"_s;
        QTest::newRow("a second name") << u"hard.mdb"_s << true << 2 << u"is the journal itself"_s;
        QTest::newRow("its rollback journal") << u"db.mdb-journal"_s << true << 2 << u"is the journal itself"_s;
        // With no journal present, the tool exits with code 1 and names db.mdb.
        QTest::newRow("no journal") << u"copy.mdb"_s << false << 1 << u"db.mdb"_s;
        // An empty target means the tool gets only "backup", with no FILE.
        QTest::newRow("no FILE") << QString() << true << 2 << u"FILE is needed"_s;
    }
    void refusesWhatItMustNot() {
        QFETCH(QString, target);
        QFETCH(bool, withJournal);
        QFETCH(int, code);
        QFETCH(QString, says);
        // When withJournal is false, no db.mdb exists in the folder.
        velmora::test::JournalFixture journal(withJournal);
        QStringList before;
        QByteArray bytes;
        if (withJournal) {
            journal.exec(u"INSERT INTO Events (Date, Note) VALUES ('2026-12-14', 'keep')"_s);
            // QFile::link creates a symbolic link to the journal.
            QVERIFY(QFile::link(journal.path(), journal.folder() + u"link.mdb"_s));
            // A hard link gives the journal's inode a second name.
            QCOMPARE(::link(QFile::encodeName(journal.path()).constData(),
                            QFile::encodeName(journal.folder() + u"hard.mdb"_s).constData()),
                     0);
            bytes = readFile(journal.path());
        }
        // Listed after the links are made, so they are part of the expected state. Hidden and
        // system entries are included, so anything the tool leaves behind is caught.
        before = QDir(journal.folder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        const Run run =
            runTool(target.isEmpty() ? QStringList{u"backup"_s}
                                     : QStringList{u"backup"_s, journal.folder() + target, journal.folder()});
        QCOMPARE(run.code, code);
        QVERIFY2(run.err.contains(says), qPrintable(run.err));
        QCOMPARE(QDir(journal.folder()).entryList(QDir::Files | QDir::Hidden | QDir::System), before);
        // The journal must be unchanged byte for byte. In the no-journal row, both sides are
        // empty.
        QCOMPARE(readFile(journal.path()), bytes);
    }

    // A backup put back: the journal it replaces is kept, the restore is recorded in the restored
    // journal, and new entries and themes are numbered after every id the replaced one gave.
    void restorePutsABackupBack() {
        velmora::test::JournalFixture journal(true, u"j"_s);
        // Theme id 1 and event ids 1 and 2, all of which end up in the backup.
        journal.exec(u"INSERT INTO Themes (Name) VALUES ('Работа');"
                     u"INSERT INTO Events (Theme, Date, Note) VALUES (1, '2026-12-01', 'a'), (1, '2026-12-02', 'b')"_s);
        const QString backup = journal.root() + u"backup.mdb"_s;
        QCOMPARE(runTool({u"backup"_s, backup, journal.folder()}).code, 0);
        const QByteArray backupBytes = readFile(backup);
        // After the backup, theme 2 and events 3 to 5 are added and event 5 is deleted. The
        // replaced journal thus has given ids up to 5 although only up to 4 remain.
        journal.exec(
            u"INSERT INTO Themes (Name) VALUES ('Дом');"
            u"INSERT INTO Events (Date, Note) VALUES ('2026-12-03', 'c'), ('2026-12-04', 'd'), ('2026-12-05', 'e');"
            u"DELETE FROM Events WHERE id = 5"_s);
        const QByteArray replacedBytes = readFile(journal.path());

        const Run run = runTool({u"restore"_s, backup, journal.folder()});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        // Restore reads the backup without changing it.
        QCOMPARE(readFile(backup), backupBytes);
        const QStringList files = QDir(journal.folder()).entryList(QDir::Files | QDir::Hidden);
        // entryList sorts by name, so db.mdb comes before the kept db.mdb.replaced-… file.
        QCOMPARE(files.size(), 2);
        QCOMPARE(files[0], u"db.mdb"_s);
        QVERIFY2(files[1].startsWith(u"db.mdb.replaced-"_s), qPrintable(files[1]));
        QCOMPARE(readFile(journal.folder() + files[1]), replacedBytes);
        // The tool's output names where the replaced journal was kept.
        QVERIFY2(run.out.contains(journal.folder() + files[1]), qPrintable(run.out));

        QCOMPARE(journal.scalar(u"PRAGMA integrity_check"_s).toString(), u"ok"_s);
        QCOMPARE(journal.rows(u"SELECT Note FROM Events ORDER BY id"_s),
                 (std::vector<std::vector<QVariant>>{{u"a"_s}, {u"b"_s}}));
        const auto setting = [&](const QString& name) {
            return journal.scalar(u"SELECT Value FROM Settings WHERE Name = '%1'"_s.arg(name)).toString();
        };
        // Max event id in the backup is 2. Over the replaced journal, the max event id is 5,
        // counting the deleted row, and the max theme id is 2.
        QCOMPARE(setting(u"RestoredMaxEventId"_s), u"2"_s);
        QCOMPARE(setting(u"RestoredOverMaxEventId"_s), u"5"_s);
        QCOMPARE(setting(u"RestoredOverMaxThemeId"_s), u"2"_s);
        // RestoredAt is a UTC timestamp in the form YYYY-MM-DDThh:mm:ssZ.
        QVERIFY2(QRegularExpression(u"^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"_s)
                     .match(setting(u"RestoredAt"_s))
                     .hasMatch(),
                 qPrintable(setting(u"RestoredAt"_s)));
        // The new theme gets 3 and the new event gets 6. Both are past the ids the replaced
        // journal gave, not just past the backup's own ids.
        QCOMPARE(journal.addTheme(u"Новая"_s), 3);
        journal.exec(u"INSERT INTO Events (Date, Note) VALUES ('2026-12-06', 'f')"_s);
        QCOMPARE(journal.scalar(u"SELECT max(id) FROM Events"_s).toLongLong(), 6);
    }

    // A writer killed in the middle left the journal hot: restore rolls its work back first, so
    // the journal it keeps is whole, and no rollback journal stays for the restored one to take.
    void restoreRollsBackAKilledWrite() {
        velmora::test::JournalFixture journal(true, u"j"_s);
        // 200 rows of 500 characters, enough that an update touches many pages.
        journal.exec(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                     u"INSERT INTO Events (Date, Note) SELECT '2026-12-01', printf('%.500c', 'a') FROM n"_s);
        const QString backup = journal.root() + u"backup.mdb"_s;
        QCOMPARE(runTool({u"backup"_s, backup, journal.folder()}).code, 0);
        QByteArray halfWritten;
        QByteArray rollback;
        {
            // Scoped so this connection is closed before the tool runs.
            auto db = velmora::sqlite::Database::open(journal.path(), velmora::sqlite::OpenMode::ReadWrite);
            // A cache of one page makes the change spill into the file before any commit.
            db.exec(u"PRAGMA cache_size = 1; BEGIN; UPDATE Events SET Note = printf('%.500c', 'b')"_s);
            // Snapshots of the half-changed database file and its rollback journal, taken while
            // the transaction is open.
            halfWritten = readFile(journal.path());
            rollback = readFile(journal.path() + u"-journal"_s);
            // The rollback restores the real files. Writing the snapshots back below recreates the
            // state a killed writer leaves: a changed file with a hot journal.
            db.exec(u"ROLLBACK"_s);
        }
        // The rollback journal must have real content, showing the update spilled into the file.
        QVERIFY(rollback.size() > 4096);
        QVERIFY(writeFile(journal.path(), halfWritten));
        QVERIFY(writeFile(journal.path() + u"-journal"_s, rollback));

        const Run run = runTool({u"restore"_s, backup, journal.folder()});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        const QStringList files = QDir(journal.folder()).entryList(QDir::Files | QDir::Hidden);
        // Only db.mdb and the kept file remain, so no -journal is left.
        QCOMPARE(files.size(), 2);
        QVERIFY2(files[1].startsWith(u"db.mdb.replaced-"_s), qPrintable(files.join(u", "_s)));
        const Copy kept = readCopy(journal.folder() + files[1]);
        QCOMPARE(kept.integrity, u"ok"_s);
        // The kept journal is whole with all 200 rows, so the hot journal was rolled back before
        // it was kept.
        QCOMPARE(kept.count, 200);
        // The restored journal holds only the backup's 'a' notes.
        QCOMPARE(journal.scalar(u"SELECT count(*) FROM Events WHERE Note LIKE 'b%'"_s).toInt(), 0);
        QCOMPARE(journal.scalar(u"PRAGMA integrity_check"_s).toString(), u"ok"_s);
    }

    // Where no journal is, the backup takes its place; nothing is kept, since nothing was there.
    void restoreIntoAnEmptyPlace() {
        velmora::test::JournalFixture source;
        source.exec(u"INSERT INTO Events (Date, Note) VALUES ('2026-12-01', 'a')"_s);
        velmora::test::JournalFixture journal(false);
        const Run run = runTool({u"restore"_s, source.path(), journal.folder()});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        // Nothing was replaced, so no db.mdb.replaced-… file appears.
        QCOMPARE(QDir(journal.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{u"db.mdb"_s});
        QCOMPARE(journal.count(u"Events"_s), 1);
        // With no journal replaced, the highest replaced event id is recorded as 0.
        QCOMPARE(journal.scalar(u"SELECT Value FROM Settings WHERE Name = 'RestoredOverMaxEventId'"_s).toString(),
                 u"0"_s);
    }

    // A restore that cannot be done leaves the journal exactly as it was, and nothing beside it.
    void restoreRefuses_data() {
        QTest::addColumn<QString>("backup"); // what BACKUP is: a kind of file, made in the test
        QTest::addColumn<QString>("says");
        QTest::newRow("no such file") << u"missing"_s << u"Cannot read the backup"_s;
        // 8192 'x' bytes are not a database. The message names the backup file.
        QTest::newRow("no database") << u"garbage"_s << u"backup.mdb"_s;
        // A database with a Themes table but no Events, whose missing column the tool reports.
        QTest::newRow("another database") << u"foreign"_s << u"lacks the column"_s;
        QTest::newRow("the journal itself") << u"journal"_s << u"is the journal itself"_s;
        // A valid backup, refused because another connection holds the journal's exclusive lock.
        QTest::newRow("the journal is being written") << u"locked"_s << u"being written"_s;
    }
    void restoreRefuses() {
        QFETCH(QString, backup);
        QFETCH(QString, says);
        velmora::test::JournalFixture journal(true, u"j"_s);
        journal.exec(u"INSERT INTO Events (Date, Note) VALUES ('2026-12-14', 'keep')"_s);
        QString path = journal.root() + u"backup.mdb"_s;
        if (backup == u"garbage"_s) {
            QVERIFY(writeFile(path, QByteArray(8192, 'x')));
        } else if (backup == u"foreign"_s) {
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
            QCOMPARE(
                sqlite3_exec(db, "CREATE TABLE Themes (id INTEGER PRIMARY KEY, Name TEXT)", nullptr, nullptr, nullptr),
                SQLITE_OK);
            sqlite3_close(db);
        } else if (backup == u"journal"_s) {
            // BACKUP points at the journal itself.
            path = journal.path();
        } else if (backup == u"locked"_s) {
            // A real backup is made before the lock is taken, so only the lock causes the refusal.
            QCOMPARE(runTool({u"backup"_s, path, journal.folder()}).code, 0);
        }
        const QByteArray bytes = readFile(journal.path());
        const QStringList before = QDir(journal.folder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        sqlite3* holder = nullptr;
        if (backup == u"locked"_s) {
            QCOMPARE(sqlite3_open(QFile::encodeName(journal.path()).constData(), &holder), SQLITE_OK);
            // BEGIN EXCLUSIVE keeps the lock for the whole run of the tool.
            QCOMPARE(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        const Run run = runTool({u"restore"_s, path, journal.folder()});
        // The lock is released before the checks below, since a failed check returns from the
        // function.
        if (holder != nullptr) {
            sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(holder);
        }
        // Every refusal exits with code 1.
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(says), qPrintable(run.err));
        QCOMPARE(QDir(journal.folder()).entryList(QDir::Files | QDir::Hidden | QDir::System), before);
        QCOMPARE(readFile(journal.path()), bytes);
    }

    void help() {
        const Run run = runTool({u"backup"_s, u"--help"_s});
        QCOMPARE(run.code, 0);
        QVERIFY2(run.out.startsWith(u"Usage: velmora-journal backup FILE [FOLDER]"_s), qPrintable(run.out));
        // The general help also lists the backup command.
        QVERIFY(runTool({u"--help"_s}).out.contains(u"backup"_s));
    }
};

// Runs the tests with a non-GUI application object.
QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"

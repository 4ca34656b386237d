// SPDX-License-Identifier: GPL-3.0-or-later
// Journals that someone else made, damaged or aimed at the program: each opens, or fails with
// a message of its own, the window never hangs, and nothing is written but the journal.
#include "common/localpath.h"
#include "store/journalfile.h"
#include "store/schema.h"
#include "store/sqlite.h"
#include "support/appfixture.h"
#include "ui/combobox.h"
#include "ui/memo.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>

#include <map>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using velmora::test::AppFixture;
namespace sqlite = velmora::sqlite;
namespace store = velmora::store;

namespace {

const QString kNotKept = u"Cannot write to the journal: the journal did not keep the row"_s;

// Every entry under `root` but the journal's own files, with what would show a write to it.
// Folders count by name only: the journal's folder changes as its rollback journal comes and goes.
std::map<QString, QString> everythingBut(const QString& root, const QByteArray& journal) {
    // Keyed by path in a sorted map, so two snapshots compare equal whatever order the iterator
    // walks in.
    std::map<QString, QString> seen;
    // Hidden and System are included so dot-files, links and FIFOs are listed too. Subdirectories
    // reaches into folders such as "elsewhere".
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Compared as encoded bytes, the same form that realPath returns for `journal`.
        const QByteArray bytes = QFile::encodeName(path);
        // The journal and its -journal, -wal and -shm companions are the only files the program
        // may change, so they are left out.
        if (bytes == journal || bytes == journal + "-journal" || bytes == journal + "-wal" ||
            bytes == journal + "-shm") {
            continue;
        }
        struct stat st {};
        // lstat describes a link itself rather than its target, so a dangling link or a link to a
        // FIFO never blocks here. An entry that vanished after listing is skipped.
        if (::lstat(bytes.constData(), &st) != 0) {
            continue;
        }
        // Files record mode, size and modification time down to nanoseconds, so a rewrite inside
        // the same second still shows up.
        seen[path] =
            S_ISDIR(st.st_mode)
                ? u"folder"_s
                : u"%1 %2 %3.%4"_s.arg(st.st_mode).arg(st.st_size).arg(st.st_mtim.tv_sec).arg(st.st_mtim.tv_nsec);
    }
    return seen;
}

// Resolves links so that, in the "link to a journal" case, the excluded journal is real.mdb rather
// than the link. When realpath fails, as for a dangling link, the plain encoded path is used.
// std::free accepts the null that a failure returns.
QByteArray realPath(const QString& path) {
    char* real = ::realpath(QFile::encodeName(path).constData(), nullptr);
    const QByteArray result = real != nullptr ? QByteArray(real) : QFile::encodeName(path);
    std::free(real);
    return result;
}

// Any failure to open or fully write aborts the whole test run through qFatal.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        qFatal("cannot write %s", qUtf8Printable(path));
    }
}

// The _s literal keeps the embedded NUL, so the first name is three characters long. The others
// carry a line break, a right-to-left override, an emoji outside the BMP and right-to-left marks.
// journal() reads each one back from the combo box to check that it round-trips unchanged.
const QStringList kOddNames = {u"a\0b"_s, u"две\nстроки"_s, u"\u202Eабв\u202C"_s, u"\U0001F4D3 журнал"_s,
                               u"\u200F\u0627\u0644\u0639\u0645\u0644"_s};

// Makes the case's journal, or whatever stands at its path, in the fixture's folder.
void make(const QString& kind, AppFixture& app) {
    const auto& journal = app.journal;
    const QString root = journal.root();
    // RAISE(IGNORE) makes every insert into Events silently do nothing, so Add finds no row kept.
    if (kind == u"RAISE(IGNORE)"_s) {
        journal.exec(u"CREATE TRIGGER t BEFORE INSERT ON Events BEGIN SELECT RAISE(IGNORE); END"_s);
    } else if (kind == u"row moved away"_s) {
        // The row is copied into Log and then deleted right after its insert, which again leaves
        // Add with no row.
        journal.exec(u"CREATE TABLE Log (Note TEXT); CREATE TRIGGER t AFTER INSERT ON Events BEGIN "
                     u"INSERT INTO Log VALUES (new.Note); DELETE FROM Events WHERE id = new.id; END"_s);
    } else if (kind == u"endless trigger"_s) {
        // The recursive CTE has no stop in its recursive part, and WHERE i < 0 never ends it, so
        // the insert runs forever. The test row expects a 3-second timeout.
        journal.exec(u"CREATE TABLE Log (Note TEXT); CREATE TRIGGER t AFTER INSERT ON Events BEGIN "
                     u"INSERT INTO Log WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                     u"SELECT 'x' FROM n WHERE i < 0; END"_s);
    } else if (kind == u"view named Events"_s) {
        // Events becomes a view over the renamed table, and the test row expects start-up to
        // reject it.
        journal.exec(u"ALTER TABLE Events RENAME TO Log; CREATE VIEW Events AS SELECT * FROM Log"_s);
    } else if (kind == u"UTF-8 journal"_s) {
        QFile::remove(journal.path());
        auto db = sqlite::Database::open(journal.path(), sqlite::OpenMode::Create);
        db.exec(u"PRAGMA encoding = 'UTF-8';"_s +
                store::schema::journalScript().remove(u"PRAGMA encoding = 'UTF-16le';"_s));
        db.exec(u"INSERT INTO Themes (Name) VALUES ('Работа')"_s);
    } else if (kind == u"WAL with -wal and -shm"_s || kind == u"WAL alone"_s) {
        // A journal another program left in WAL mode, its last theme still in the -wal file.
        QFile::remove(journal.path());
        store::createJournal(root + u"wal.mdb"_s);
        auto db = sqlite::Database::open(root + u"wal.mdb"_s, sqlite::OpenMode::ReadWrite);
        // wal_autocheckpoint = 0 keeps the theme in wal.mdb-wal. `db` is still open while the
        // files are copied, so the main file alone lacks it: 1 theme with the -wal file and 0
        // without.
        db.exec(u"PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
                u"INSERT INTO Themes (Name) VALUES ('Работа')"_s);
        const bool withWal = kind == u"WAL with -wal and -shm"_s;
        // The empty suffix copies the main file itself.
        for (const QString& suffix : withWal ? QStringList{QString(), u"-wal"_s, u"-shm"_s} : QStringList{QString()}) {
            QVERIFY(QFile::copy(root + u"wal.mdb"_s + suffix, journal.path() + suffix));
        }
    } else if (kind == u"100,000 themes"_s) {
        // 100,000 rows make the combo hold 100,002 items.
        journal.exec(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                     u"INSERT INTO Themes (Name) SELECT 'Тема ' || i FROM n"_s);
    } else if (kind == u"odd names"_s) {
        for (const QString& name : kOddNames) {
            journal.addTheme(name);
        }
    } else if (kind == u"link to a journal"_s) {
        // The journal's path becomes a link to the moved file, so the program has to follow it.
        QVERIFY(QFile::rename(journal.path(), root + u"real.mdb"_s));
        QVERIFY(QFile::link(root + u"real.mdb"_s, journal.path()));
    } else if (kind == u"link to a folder"_s) {
        QFile::remove(journal.path());
        QVERIFY(QDir(root).mkdir(u"elsewhere"_s));
        QVERIFY(QFile::link(root + u"elsewhere"_s, journal.path()));
    } else if (kind == u"link to a FIFO"_s) {
        QFile::remove(journal.path());
        // mkfifo returns 0 on success; a FIFO at the journal path would block a plain read.
        QCOMPARE(::mkfifo(QFile::encodeName(root + u"pipe"_s).constData(), 0600), 0);
        QVERIFY(QFile::link(root + u"pipe"_s, journal.path()));
    } else if (kind == u"dangling link"_s) {
        QFile::remove(journal.path());
        // The link points at gone.mdb, which is never created.
        QVERIFY(QFile::link(root + u"gone.mdb"_s, journal.path()));
    } else if (kind == u"0-byte file"_s) {
        writeBytes(journal.path(), QByteArray());
    } else if (kind == u"random bytes"_s) {
        QByteArray bytes(65536, '\0');
        // A fixed seed gives the same 64 KiB on every run, so a failure can be repeated.
        QRandomGenerator generator(20261215);
        for (char& byte : bytes) {
            byte = static_cast<char>(generator.bounded(256));
        }
        writeBytes(journal.path(), bytes);
    } else if (kind == u"truncated"_s) {
        // 3000 themes make the file span many pages, so cutting it to half its size leaves the
        // header intact but the pages incomplete.
        journal.exec(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                     u"INSERT INTO Themes (Name) SELECT 'Тема ' || i FROM n"_s);
        QFile file(journal.path());
        QVERIFY(file.resize(file.size() / 2));
    } else if (kind == u"Access file"_s) {
        QFile::remove(journal.path());
        const QString access = QStringLiteral(VELMORA_FIXTURES "/access-journal.mdb");
        // Without the shared fixture the case is skipped rather than failed.
        if (!QFile::exists(access)) {
            QSKIP("the shared fixtures are not beside the source tree (set VELMORA_FIXTURES_DIR)");
        }
        QVERIFY(QFile::copy(access, journal.path()));
        // Owner read and write, so the copy is writable whatever mode the fixture has.
        QVERIFY(QFile::setPermissions(journal.path(), QFile::ReadOwner | QFile::WriteOwner));
    }
}

QString firstText(const std::deque<velmora::test::DialogRecorder::Box>& boxes) {
    // Empty when there is no box, for use in failure messages.
    return boxes.empty() ? QString() : boxes.front().text;
}

} // namespace

class TestHostile : public QObject {
    Q_OBJECT
private slots:
    void journal_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("openError"); // part of the start-up error, or empty when it opens
        QTest::addColumn<QString>("addError");  // part of Add's error, or empty when the note is stored
        QTest::addColumn<int>("themes");        // stored themes listed, when it opens
        // A trigger swallowing the row must end in kNotKept, with no themes listed.
        QTest::newRow("RAISE(IGNORE) trigger") << u"RAISE(IGNORE)"_s << QString() << kNotKept << 0;
        QTest::newRow("trigger moving the row") << u"row moved away"_s << QString() << kNotKept << 0;
        QTest::newRow("endless recursive trigger")
            << u"endless trigger"_s << QString() << u"the journal did not answer within 3 seconds"_s << 0;
        QTest::newRow("view named Events")
            << u"view named Events"_s << u"The journal's 'Events' is a view, not a table"_s
            << u"ETbl: Cannot perform this operation on a closed dataset"_s << 0;
        QTest::newRow("UTF-8 journal") << u"UTF-8 journal"_s << QString() << QString() << 1;
        QTest::newRow("WAL journal with -wal and -shm") << u"WAL with -wal and -shm"_s << QString() << QString() << 1;
        QTest::newRow("WAL journal without them") << u"WAL alone"_s << QString() << QString() << 0;
        QTest::newRow("100,000 themes") << u"100,000 themes"_s << QString() << QString() << 100000;
        QTest::newRow("names with NUL, line breaks, RTL marks, emoji")
            << u"odd names"_s << QString() << QString() << int(kOddNames.size());
        QTest::newRow("link to a journal") << u"link to a journal"_s << QString() << QString() << 0;
        QTest::newRow("link to a folder") << u"link to a folder"_s << u"is a folder, not a journal file"_s
                                          << u"Нет соединения с базой данных."_s << 0;
        QTest::newRow("link to a FIFO") << u"link to a FIFO"_s << u"is not a regular file"_s
                                        << u"Нет соединения с базой данных."_s << 0;
        QTest::newRow("dangling link") << u"dangling link"_s << u"gone.mdb', which is not there"_s
                                       << u"Нет соединения с базой данных."_s << 0;
        QTest::newRow("0-byte file") << u"0-byte file"_s << u"is empty (0 bytes)"_s
                                     << u"Нет соединения с базой данных."_s << 0;
        QTest::newRow("random bytes") << u"random bytes"_s << u"file is not a database"_s
                                      << u"Нет соединения с базой данных."_s << 0;
        QTest::newRow("truncated") << u"truncated"_s << u"database disk image is malformed"_s
                                   << u"Нет соединения с базой данных."_s << 0;
        QTest::newRow("Access file") << u"Access file"_s << u"is a journal in the old Access format"_s
                                     << u"Нет соединения с базой данных."_s << 0;
    }
    // Builds the case, snapshots the folder, starts the window, checks start-up, presses Add, and
    // finally checks that nothing but the journal changed.
    void journal() {
        QFETCH(QString, kind);
        QFETCH(QString, openError);
        QFETCH(QString, addError);
        QFETCH(int, themes);
        AppFixture app;
        make(kind, app);
        // Taken after make, so the link case resolves to real.mdb.
        const QByteArray journalFile = realPath(app.journal.path());
        const auto before = everythingBut(app.journal.root(), journalFile);

        QElapsedTimer timer;
        timer.start();
        // Times are only logged; a hang is caught by the expected 3-second error text, not by
        // these timers.
        auto& form = app.start();
        qInfo("%s: start-up %lld ms", qPrintable(kind), timer.elapsed());
        if (openError.isEmpty()) {
            QVERIFY2(app.boxes.errors.empty(), qPrintable(firstText(app.boxes.errors)));
            // The combo holds two items beyond the stored themes. For example, 100,000 themes give
            // 100,002. Stored names start at index 1, as the odd-names loop shows.
            QCOMPARE(form.CB->count(), themes + 2);
            if (kind == u"odd names"_s) {
                for (int i = 0; i < kOddNames.size(); ++i) {
                    QCOMPARE(form.CB->itemText(i + 1), kOddNames.at(i));
                }
            }
        } else {
            // Exactly one error box at start-up. It is cleared so that the Add checks below count
            // only Add's own boxes.
            QCOMPARE(app.boxes.errors.size(), 1u);
            QVERIFY2(app.boxes.errors.front().text.contains(openError), qPrintable(firstText(app.boxes.errors)));
            app.boxes.errors.clear();
        }

        form.Memo->setText(u"заметка"_s);
        timer.restart();
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        qInfo("%s: Add %lld ms", qPrintable(kind), timer.elapsed());
        if (addError.isEmpty()) {
            QVERIFY2(app.boxes.errors.empty(), qPrintable(firstText(app.boxes.errors)));
            // On success the memo is emptied and the note is the newest row in Events.
            QCOMPARE(form.Memo->text(), QString());
            QCOMPARE(app.journal.scalar(u"SELECT Note FROM Events ORDER BY id DESC LIMIT 1"_s).toString(),
                     u"заметка"_s);
        } else {
            // Errors starting with "Нет" arrive as plain messages rather than error boxes, so the
            // list is chosen by that prefix.
            const auto& boxes = addError.startsWith(u"Нет"_s) ? app.boxes.messages : app.boxes.errors;
            QCOMPARE(boxes.size(), 1u);
            QVERIFY2(boxes.front().text.contains(addError), qPrintable(firstText(boxes)));
            // On failure the typed note stays in the memo.
            QCOMPARE(form.Memo->text(), u"заметка"_s);
        }
        // Any entry added, removed or rewritten outside the journal's own files fails the case.
        QCOMPARE(everythingBut(app.journal.root(), journalFile), before);
    }
};

QTEST_MAIN(TestHostile)
#include "tst_hostile.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The store's copy of a journal: one self-contained file that passed its check, or an error.
#include "common/errors.h"
#include "store/backup.h"
#include "store/sqlite.h"
#include "support/journalfixture.h"

#include <QFile>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using velmora::Error;
using velmora::store::JournalBackup;
using velmora::test::JournalFixture;

namespace {

// Entries enough for several hundred pages: more than the first few steps of a copy take.
void fill(const JournalFixture& journal, int entries) {
    journal.exec(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                 u"INSERT INTO Events (Date, Note) SELECT '2026-12-14', printf('%.2000c', 'x') FROM n"_s.arg(entries));
}

QString emptyFile(const JournalFixture& journal) {
    const QString path = journal.root() + u"copy.mdb"_s;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) ? path : QString();
}

// The message of the Error that `action` raises; empty when it raises none.
template <typename F> QString failure(F&& action) {
    try {
        action();
    } catch (const Error& e) {
        return e.message();
    }
    return {};
}

QString oneValue(const QString& path, const QString& sql) {
    const auto db = velmora::sqlite::Database::open(path, velmora::sqlite::OpenMode::ReadOnly);
    velmora::sqlite::Statement stmt(db, sql);
    return stmt.step() ? stmt.text(0) : QString();
}

} // namespace

class TestJournalBackup : public QObject {
    Q_OBJECT
private slots:
    // Whatever mode the journal is in, the copy is one file in rollback mode (a WAL copy would need
    // a -wal file beside it), says so in its header, and holds every entry.
    void copyIsOneFileInRollbackMode_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("rollback journal") << u"delete"_s;
        QTest::newRow("write-ahead log") << u"wal"_s;
    }
    void copyIsOneFileInRollbackMode() {
        QFETCH(QString, mode);
        const JournalFixture journal;
        journal.exec(u"PRAGMA journal_mode = "_s + mode);
        fill(journal, 50);
        const QString copy = emptyFile(journal);
        JournalBackup(journal.path()).copyTo(copy);

        QFile file(copy);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(20).mid(18, 2), QByteArray("\x01\x01", 2)); // read and write versions: rollback
        QCOMPARE(oneValue(copy, u"PRAGMA journal_mode"_s), u"delete"_s);
        QCOMPARE(oneValue(copy, u"SELECT count(*) FROM Events"_s), u"50"_s);
        QVERIFY(!QFile::exists(copy + u"-wal"_s));
    }

    // A journal whose index disagrees with its table copies page for page into a copy that fails
    // its check: refused, not handed on as a backup.
    void refusesACopyThatFailsItsCheck() {
        const JournalFixture journal;
        fill(journal, 3);
        journal.exec(u"PRAGMA writable_schema = ON; "
                     u"UPDATE sqlite_schema SET sql = replace(sql, '(Date)', '(Note)') WHERE type = 'index'"_s);
        const QString copy = emptyFile(journal);
        const QString message = failure([&] { JournalBackup(journal.path()).copyTo(copy); });
        QVERIFY2(message.startsWith(u"Cannot write the copy '%1': the copy fails its integrity check: "_s.arg(copy)),
                 qPrintable(message));
    }

    // Each commit of another program between two steps restarts the copy, and each restart is
    // counted: one more than the limit gives up; as many as the limit still end in a whole copy of
    // the journal as it last stood.
    void givesUpAfterTooManyRestarts_data() {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("commits");
        QTest::addColumn<QString>("says"); // empty: copied
        QTest::newRow("no restart allowed") << 0 << 1 << u"it kept changing while it was copied (1 times)"_s;
        QTest::newRow("one allowed, one made") << 1 << 1 << QString();
        QTest::newRow("one allowed, two made") << 1 << 2 << u"it kept changing while it was copied (2 times)"_s;
        QTest::newRow("two allowed, three made") << 2 << 3 << u"it kept changing while it was copied (3 times)"_s;
    }
    void givesUpAfterTooManyRestarts() {
        QFETCH(int, limit);
        QFETCH(int, commits);
        QFETCH(QString, says);
        const JournalFixture journal;
        fill(journal, 600);
        const QString copy = emptyFile(journal);
        int made = 0;
        const QString message = failure([&] {
            JournalBackup(journal.path(), limit).copyTo(copy, [&] {
                if (made < commits) {
                    ++made;
                    journal.exec(u"INSERT INTO Events (Date, Note) VALUES ('2026-12-15', 'meanwhile')"_s);
                }
            });
        });
        QCOMPARE(made, commits);
        if (says.isEmpty()) {
            QVERIFY2(message.isEmpty(), qPrintable(message));
            QCOMPARE(oneValue(copy, u"SELECT count(*) FROM Events"_s), QString::number(600 + commits));
        } else {
            QVERIFY2(message.contains(says), qPrintable(message));
        }
    }
};

QTEST_GUILESS_MAIN(TestJournalBackup)
#include "tst_journalbackup.moc"

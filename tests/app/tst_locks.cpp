// SPDX-License-Identifier: GPL-3.0-or-later
// The window beside another program that holds the journal locked.
#include "store/journalfile.h"
#include "store/sqlite.h"
#include "support/appfixture.h"
#include "ui/combobox.h"
#include "ui/memo.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using velmora::test::AppFixture;
namespace sqlite = velmora::sqlite;
namespace store = velmora::store;

// Qt Test class whose slots each pair a fresh AppFixture with a second SQLite connection on the
// same journal file, so the window's store meets locks taken outside it.
class TestLocks : public QObject {
    Q_OBJECT
private slots:
    // Add while another connection holds the journal exclusively: the error comes once the busy
    // timeout is over, the note stays, and the next Add after the lock is gone stores it once.
    void addWhileAnotherHoldsTheJournal() {
        AppFixture app;
        auto& form = app.start();
        // This connection is opened straight on the fixture's journal path and plays the other
        // program; the window keeps its own connection.
        auto other = sqlite::Database::open(app.journal.path(), sqlite::OpenMode::ReadWrite);
        // The exclusive transaction keeps the lock until the ROLLBACK further down, so the Add
        // click below can only end in an error.
        other.exec(u"BEGIN EXCLUSIVE"_s);
        form.Memo->setText(u"wait for me"_s);

        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        const qint64 waited = timer.elapsed();
        qInfo("lock wait: the Add failed after %lld ms (busy timeout %lld ms)", waited,
              static_cast<long long>(store::kBusyTimeout.count()));
        // Only an upper bound is checked: the Add may take the busy timeout plus up to 3000 ms of
        // slack, and no least wait is required.
        QVERIFY2(waited < store::kBusyTimeout.count() + 3000, "the Add waited far beyond the busy timeout");
        QCOMPARE(app.boxes.errors.size(), 1u);
        QCOMPARE(app.boxes.errors.front().text, u"Cannot write to the journal: database is locked."_s);
        // A failed Add leaves the typed note in the memo, so the same text can be sent again.
        QCOMPARE(form.Memo->text(), u"wait for me"_s);

        other.exec(u"ROLLBACK"_s);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        // Still a single error box: the second Add, after the lock is released, raised none.
        QCOMPARE(app.boxes.errors.size(), 1u);
        // Exactly one row with the note shows that the failed attempt left nothing behind and the
        // retry stored it once.
        QCOMPARE(app.journal.rows(u"SELECT Note FROM Events"_s),
                 (std::vector<std::vector<QVariant>>{{u"wait for me"_s}}));
        QCOMPARE(form.Memo->text(), QString());
    }

    // Start-up beside another program's write transaction opens at once, writable.
    void startUpWhileAnotherWrites() {
        AppFixture app;
        app.journal.addTheme(u"Работа"_s);
        auto other = sqlite::Database::open(app.journal.path(), sqlite::OpenMode::ReadWrite);
        // BEGIN IMMEDIATE takes the write lock and leaves 'not yet' uncommitted, so start-up has
        // to read past an open writer.
        other.exec(u"BEGIN IMMEDIATE; INSERT INTO Themes (Name) VALUES ('not yet')"_s);

        QElapsedTimer timer;
        timer.start();
        auto& form = app.start();
        const qint64 took = timer.elapsed();
        qInfo("start-up beside a writer's transaction: %lld ms to the window shown", took);
        // Finishing under the busy timeout shows start-up did not block on the writer's lock.
        QVERIFY2(took < store::kBusyTimeout.count(), "start-up waited for the writer's lock");
        QVERIFY(app.boxes.errors.empty());
        QVERIFY(form.ETbl.active());
        QVERIFY(!form.Connect.readOnly());
        // Two themes give four items in validJournalOpensCompact, so three here means the list
        // holds the committed theme only, not 'not yet'.
        QCOMPARE(form.CB->count(), 3);

        // Committing first frees the lock; an Add while the transaction was open would meet the
        // busy timeout as in the test above.
        other.exec(u"COMMIT"_s);
        form.Memo->setText(u"после"_s);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QVERIFY(app.boxes.errors.empty());
        QCOMPARE(app.journal.count(u"Events"_s), 1);
    }
};

QTEST_MAIN(TestLocks)
#include "tst_locks.moc"

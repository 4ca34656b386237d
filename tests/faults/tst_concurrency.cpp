// SPDX-License-Identifier: GPL-3.0-or-later
// Four copies of the program add to one journal at the same time, each through its own window;
// as they start, another program holds the journal locked for longer than a copy waits.
// Every add is stored once; an add that could not get the lock says so in the error box and
// keeps its note, and pressing Add again stores it once.
#include "faultsupport.h"
#include "support/journalfixture.h"
#include "support/processrun.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace velmora::test;
using velmora::test::Run;

class TestConcurrency : public QObject {
    Q_OBJECT
private slots:
    void fourCopiesAddingAtOnce() {
        constexpr int kCopies = 4;
        const int perCopy = qEnvironmentVariableIsSet("VELMORA_CONCURRENT_ADDS")
                                ? qEnvironmentVariableIntValue("VELMORA_CONCURRENT_ADDS")
                                : 100;
        // The store's busy timeout (5 s) and time to spare for a copy slow to start its first Add.
        constexpr int kHoldMs = 8000;
        JournalFixture journal;
        std::vector<std::unique_ptr<FaultChild>> copies;
        for (int c = 0; c < kCopies; ++c) {
            copies.push_back(std::make_unique<FaultChild>(journal.folder(), u"copy%1"_s.arg(c), perCopy, true));
        }
        QElapsedTimer clock;
        clock.start();
        // All started before any adds: a copy opening the journal while others write without pause
        // may wait out the busy timeout (readers yield to writers in a rollback journal).
        for (auto& copy : copies) {
            copy->start();
        }
        for (std::size_t c = 0; c < copies.size(); ++c) {
            QVERIFY2(copies[c]->waitReady(30000),
                     qUtf8Printable(u"copy %1 did not start: %2"_s.arg(c).arg(copies[c]->errors())));
        }
        // Another program holds the journal locked as the copies start adding, for longer than a
        // copy waits: each copy's first Add must fail, say why, keep its note, and store it once
        // when pressed again after the lock is gone.
        {
            OtherProgram other(journal.path());
            QVERIFY2(other.exec("BEGIN EXCLUSIVE"), qUtf8Printable(other.error()));
            for (auto& copy : copies) {
                copy->go();
            }
            QElapsedTimer held;
            held.start();
            while (held.elapsed() < kHoldMs) {
                for (auto& copy : copies) {
                    copy->poll(10);
                }
            }
            for (std::size_t c = 0; c < copies.size(); ++c) {
                QVERIFY2(copies[c]->added.empty(), "a copy added while the journal was locked");
            }
            QVERIFY2(other.exec("ROLLBACK"), qUtf8Printable(other.error()));
        }
        std::vector<FaultChild::Added> added;
        std::vector<FaultChild::Failed> failed;
        for (int c = 0; c < kCopies; ++c) {
            FaultChild& copy = *copies[static_cast<std::size_t>(c)];
            const bool finished = copy.waitFinished(std::max<int>(1, 200000 - static_cast<int>(clock.elapsed())));
            QVERIFY2(finished, qUtf8Printable(u"copy %1 did not finish in time"_s.arg(c)));
            QVERIFY2(
                copy.exitStatus() == QProcess::NormalExit && copy.exitCode() == 0 && copy.done,
                qUtf8Printable(u"copy %1 failed (exit code %2): %3"_s.arg(c).arg(copy.exitCode()).arg(copy.errors())));
            QVERIFY2(!copy.failed.empty(), qUtf8Printable(u"copy %1 never met the lock"_s.arg(c)));
            added.insert(added.end(), copy.added.begin(), copy.added.end());
            failed.insert(failed.end(), copy.failed.begin(), copy.failed.end());
        }

        const JournalState state = readJournal(journal.path());
        const AddAudit result = audit(added, state);
        QStringList messages;
        for (const auto& f : failed) {
            if (!messages.contains(f.message)) {
                messages << f.message;
            }
        }
        qInfo("concurrency: %d copies x %d adds in %.1f s, starting while another program held the journal locked "
              "for %.1f s; %lld stored, %lld lost, %lld doubled; %zu presses failed and were pressed again%s%s",
              kCopies, perCopy, double(clock.elapsed()) / 1000.0, kHoldMs / 1000.0, result.confirmed, result.lost,
              result.doubled, failed.size(), messages.isEmpty() ? "" : ": ", qUtf8Printable(messages.join(u" | "_s)));

        QVERIFY2(result.faults.isEmpty(), qUtf8Printable(result.faults.join(u"\n"_s)));
        QCOMPARE(result.confirmed, qint64(kCopies) * perCopy);
        QCOMPARE(state.rows, result.confirmed);
        QCOMPARE(state.integrity, u"ok"_s);
        // The only thing a copy can meet here is another copy's lock; the box must say that much.
        static const QRegularExpression lockWords(u"lock|busy|in use"_s, QRegularExpression::CaseInsensitiveOption);
        for (const auto& f : failed) {
            QVERIFY2(f.message.contains(lockWords) && f.message.endsWith(u'.'),
                     qUtf8Printable(u"unclear message for '%1': %2"_s.arg(f.note, f.message)));
            QVERIFY2(f.kept, qUtf8Printable(u"the form lost '%1' after: %2"_s.arg(f.note, f.message)));
        }
    }

    // A program adding back to back keeps no reader out: report, export, backup and the window's
    // start each get their turn every time, long before their wait runs out.
    void readersBesideABusyWriter() {
        constexpr int kTries = 20;
        JournalFixture journal;
        FaultChild writer(journal.folder(), u"busy"_s, 0);
        writer.start();
        QVERIFY2(writer.waitReady(30000), qUtf8Printable(writer.errors()));
        while (writer.added.size() < 5 && writer.running()) {
            writer.poll(50);
        }
        QElapsedTimer clock;
        clock.start();
        const std::size_t addedBefore = writer.added.size();
        const QString backup = journal.root() + u"backup.mdb"_s;
        const std::vector<QStringList> readers{
            {u"report"_s}, {u"export"_s, u"--format"_s, u"csv"_s}, {u"backup"_s, backup}};
        QStringList failures;
        int tries = 0;
        for (int i = 0; i < kTries && failures.size() < 3; ++i) {
            for (const QStringList& words : readers) {
                const Run run = runTool(words + QStringList{journal.folder()});
                ++tries;
                if (run.code != 0) {
                    failures << u"%1: %2"_s.arg(words.first(), run.err.trimmed());
                }
                writer.poll(0);
            }
            // The window: started, its journal opened and its themes read, then closed.
            FaultChild window(journal.folder(), u"start"_s, -1);
            window.start();
            ++tries;
            if (!window.waitFinished(60000) || window.exitCode() != 0 || !window.ready) {
                failures << u"window: %1"_s.arg(window.errors().trimmed());
            }
            writer.poll(0);
        }
        writer.poll(0);
        const std::size_t added = writer.added.size() - addedBefore;
        qInfo("readers beside a busy writer: %d tries, %lld failed, while it added %zu entries in %.1f s (%.0f a "
              "second)",
              tries, qint64(failures.size()), added, double(clock.elapsed()) / 1000.0,
              double(added) * 1000.0 / double(std::max<qint64>(1, clock.elapsed())));
        QVERIFY2(writer.running(), qUtf8Printable(writer.errors()));
        QVERIFY2(failures.isEmpty(), qUtf8Printable(failures.join(u"\n"_s)));
        QVERIFY(added > 0);
    }
};

QTEST_GUILESS_MAIN(TestConcurrency)
#include "tst_concurrency.moc"

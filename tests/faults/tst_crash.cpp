// Power-cut stand-in: copies of the program are killed with SIGKILL at random moments while
// they add. Every add a copy reported done must be in the journal exactly once, under the id it
// was reported with, and the file must stay sound.
#include "faultsupport.h"
#include "support/journalfixture.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

using namespace Qt::Literals::StringLiterals;
using namespace velmora::test;

class TestCrash : public QObject {
    Q_OBJECT
private slots:
    void killedWhileAddingLosesAndDoublesNothing() {
        // bench/crash.sh asks for more.
        const int kills =
            qEnvironmentVariableIsSet("VELMORA_CRASH_KILLS") ? qEnvironmentVariableIntValue("VELMORA_CRASH_KILLS") : 25;
        const quint32 seed = qEnvironmentVariableIsSet("VELMORA_CRASH_SEED")
                                 ? static_cast<quint32>(qEnvironmentVariableIntValue("VELMORA_CRASH_SEED"))
                                 : QRandomGenerator::global()->generate();
        qInfo("crash: %d kills, seed %u (VELMORA_CRASH_SEED repeats the kill moments)", kills, seed);
        QRandomGenerator random(seed);

        JournalFixture journal;
        std::vector<FaultChild::Added> added;
        QElapsedTimer clock;
        clock.start();
        for (int k = 0; k < kills; ++k) {
            FaultChild child(journal.folder(), u"kill%1"_s.arg(k), 0);
            child.start();
            QVERIFY2(child.waitReady(30000), qUtf8Printable(u"copy %1 did not start: %2"_s.arg(k).arg(child.errors())));
            // Anywhere from before the first add to a dozen adds in.
            QThread::msleep(random.bounded(250u));
            child.kill();
            QVERIFY2(child.exitStatus() == QProcess::CrashExit,
                     qUtf8Printable(u"copy %1 ended by itself: %2"_s.arg(k).arg(child.errors())));
            // Nothing else writes to this journal, so an add has nothing to fail on.
            QVERIFY2(child.failed.empty(), qUtf8Printable(u"copy %1: Add failed: %2"_s.arg(k).arg(
                                               child.failed.empty() ? QString() : child.failed.front().message)));
            added.insert(added.end(), child.added.begin(), child.added.end());
        }

        const JournalState state = readJournal(journal.path());
        const AddAudit result = audit(added, state);
        qInfo("crash: %d kills in %.1f s; %lld adds confirmed, %lld lost, %lld doubled; %lld rows stored but "
              "not yet reported when the copy was killed; integrity_check: %s",
              kills, double(clock.elapsed()) / 1000.0, result.confirmed, result.lost, result.doubled, result.unreported,
              qUtf8Printable(state.integrity));
        QVERIFY2(result.faults.isEmpty(), qUtf8Printable(result.faults.join(u"\n"_s)));
        QCOMPARE(state.integrity, u"ok"_s);
        // A copy has one add in flight at a time, so a kill can leave at most one unreported row.
        QVERIFY(result.unreported <= kills);
        // The kills must have landed among adds, or nothing was tested.
        QVERIFY2(result.confirmed >= kills, "too few adds between the kills to tell anything");
    }
};

QTEST_GUILESS_MAIN(TestCrash)
#include "tst_crash.moc"

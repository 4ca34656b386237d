// SPDX-License-Identifier: GPL-3.0-or-later
// Power-cut stand-in: copies of the program are killed with SIGKILL at random moments while
// they add. Every add a copy reported done must be in the journal exactly once, under the id it
// was reported with, and the file must stay sound. And velmora-journal init, killed at random
// moments, leaves no journal (or the empty file it found) or a whole one, never a half-made one,
// and init works again afterwards; an import killed at random moments leaves the journal without
// any of the old file's entries or with all of them, and a second import then works.
#include "faultsupport.h"
#include "store/journalfile.h"
#include "store/sqlite.h"
#include "support/journalfixture.h"

#include <QFile>
#include <QFileInfo>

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

    void killedWhileMakingAJournal();
    void killedWhileImporting_data();
    void killedWhileImporting();
};

namespace {

// Runs velmora-journal init on `folder`; killed after `killAfterMs` unless that is negative.
// Returns whether it ran to its end with exit code 0.
bool runInit(const QString& folder, int killAfterMs) {
    QProcess init;
    init.start(QStringLiteral(VELMORA_JOURNAL_TOOL), {u"init"_s, folder});
    if (!init.waitForStarted(10000)) {
        return false;
    }
    if (killAfterMs >= 0 && !init.waitForFinished(killAfterMs)) {
        init.kill();
        init.waitForFinished(10000);
        return false;
    }
    return init.waitForFinished(30000) && init.exitStatus() == QProcess::NormalExit && init.exitCode() == 0;
}

// Runs velmora-journal import of the shared Access journal into `folder`, like runInit.
bool runImport(const QString& folder, int killAfterMs) {
    QProcess import;
    import.start(QStringLiteral(VELMORA_JOURNAL_TOOL),
                 {u"import"_s, QStringLiteral(VELMORA_FIXTURES) + u"/access-journal.mdb"_s, folder});
    if (!import.waitForStarted(10000)) {
        return false;
    }
    if (killAfterMs >= 0 && !import.waitForFinished(killAfterMs)) {
        import.kill();
        import.waitForFinished(10000);
        return false;
    }
    return import.waitForFinished(30000) && import.exitStatus() == QProcess::NormalExit && import.exitCode() == 0;
}

quint32 crashSeed() {
    return qEnvironmentVariableIsSet("VELMORA_CRASH_SEED")
               ? static_cast<quint32>(qEnvironmentVariableIntValue("VELMORA_CRASH_SEED"))
               : QRandomGenerator::global()->generate();
}

// Empty when `path` is a whole new journal: sound, both tables, no rows.
QString wholeJournalProblem(const QString& path) {
    try {
        auto db = velmora::store::openJournal(path);
        velmora::sqlite::Statement check(db, u"SELECT (SELECT count(*) FROM Themes) + (SELECT count(*) FROM Events), "
                                             u"(SELECT integrity_check FROM pragma_integrity_check)"_s);
        if (!check.step() || check.int64(0) != 0 || check.text(1) != u"ok"_s) {
            return u"not an empty, sound journal"_s;
        }
    } catch (const velmora::Error& e) {
        return e.message();
    }
    return {};
}

} // namespace

void TestCrash::killedWhileMakingAJournal() {
    const int kills =
        qEnvironmentVariableIsSet("VELMORA_CRASH_KILLS") ? qEnvironmentVariableIntValue("VELMORA_CRASH_KILLS") : 25;
    const quint32 seed = crashSeed();
    QRandomGenerator random(seed);
    // Kills spread over the time a whole init takes here, start-up included.
    QElapsedTimer whole;
    {
        JournalFixture folder(false);
        whole.start();
        QVERIFY(runInit(folder.folder(), -1));
    }
    const auto span = static_cast<quint32>(std::max<qint64>(whole.elapsed(), 10));
    int none = 0;
    int empty = 0;
    int made = 0;
    for (int k = 0; k < kills; ++k) {
        JournalFixture folder(false);
        const bool overEmpty = k % 2 == 1;
        if (overEmpty) {
            QFile file(folder.path());
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const int at = static_cast<int>(random.bounded(span));
        runInit(folder.folder(), at);
        const QFileInfo file(folder.path());
        const QString round =
            u"kill %1 after %2 ms%3"_s.arg(k).arg(at).arg(overEmpty ? u" (over an empty file)"_s : QString());
        if (file.exists() && file.size() > 0) {
            const QString problem = wholeJournalProblem(folder.path());
            QVERIFY2(problem.isEmpty(), qUtf8Printable(round + u": a half-made journal: "_s + problem));
            ++made;
            continue;
        }
        QVERIFY2(!file.exists() || overEmpty, qUtf8Printable(round + u": an empty db.mdb appeared"_s));
        ++(file.exists() ? empty : none);
        QVERIFY2(runInit(folder.folder(), -1), qUtf8Printable(round + u": init failed afterwards"_s));
        const QString problem = wholeJournalProblem(folder.path());
        QVERIFY2(problem.isEmpty(), qUtf8Printable(round + u": init afterwards: "_s + problem));
    }
    qInfo("crash: init killed %d times within %u ms, seed %u: %d left no journal, %d the empty file, %d a whole "
          "one; init worked again every time",
          kills, span, seed, none, empty, made);
    QVERIFY2(none + empty > 0, "every kill came after init had finished, so nothing was tested");
}

void TestCrash::killedWhileImporting_data() {
    QTest::addColumn<bool>("intoExisting");
    QTest::newRow("into a new journal") << false;
    QTest::newRow("into an existing journal") << true;
}

void TestCrash::killedWhileImporting() {
    QFETCH(bool, intoExisting);
    const int kills =
        qEnvironmentVariableIsSet("VELMORA_CRASH_KILLS") ? qEnvironmentVariableIntValue("VELMORA_CRASH_KILLS") : 25;
    const quint32 seed = crashSeed();
    QRandomGenerator random(seed);
    if (!QFile::exists(QStringLiteral(VELMORA_FIXTURES) + u"/access-journal.mdb"_s)) {
        QSKIP("the shared fixture access-journal.mdb is absent (expected in ../shared/fixtures beside the clone)");
    }
    // What a whole import adds, and how long it takes here, start-up included.
    qint64 imported = 0;
    QElapsedTimer whole;
    {
        JournalFixture folder(intoExisting);
        whole.start();
        QVERIFY(runImport(folder.folder(), -1));
        imported = folder.count(u"Events"_s);
    }
    QVERIFY(imported > 0);
    const auto span = static_cast<quint32>(std::max<qint64>(whole.elapsed(), 10));
    int nothing = 0;
    int all = 0;
    for (int k = 0; k < kills; ++k) {
        JournalFixture folder(intoExisting);
        if (intoExisting) {
            folder.exec(u"INSERT INTO Events(Note) VALUES ('before the import')"_s);
        }
        const qint64 before = intoExisting ? folder.count(u"Events"_s) : 0;
        const int at = static_cast<int>(random.bounded(span));
        runImport(folder.folder(), at);
        const QString round = u"kill %1 after %2 ms"_s.arg(k).arg(at);
        if (!QFileInfo::exists(folder.path())) {
            QVERIFY2(!intoExisting, qUtf8Printable(round + u": the journal is gone"_s));
            ++nothing;
        } else {
            // Opened as the window opens it, which rolls back what the killed import left half-done.
            {
                auto db = velmora::store::openJournal(folder.path());
                velmora::sqlite::Statement check(db, u"SELECT integrity_check FROM pragma_integrity_check"_s);
                QVERIFY(check.step());
                QCOMPARE(check.text(0), u"ok"_s);
            }
            const qint64 added = folder.count(u"Events"_s) - before;
            QVERIFY2(added == 0 || added == imported,
                     qUtf8Printable(round + u": %1 of %2 entries were imported"_s.arg(added).arg(imported)));
            ++(added == 0 ? nothing : all);
            if (added == imported) {
                continue;
            }
        }
        QVERIFY2(runImport(folder.folder(), -1), qUtf8Printable(round + u": import failed afterwards"_s));
        QCOMPARE(folder.count(u"Events"_s) - before, imported);
    }
    qInfo("crash: import %s killed %d times within %u ms, seed %u: %d left nothing imported, %d all of it; "
          "import worked again every time",
          intoExisting ? "into a journal" : "into a new journal", kills, span, seed, nothing, all);
    QVERIFY2(nothing > 0, "every kill came after the import had finished, so nothing was tested");
}

QTEST_GUILESS_MAIN(TestCrash)
#include "tst_crash.moc"

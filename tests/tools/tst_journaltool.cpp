// velmora-journal as a user runs it.
#include "support/journalfixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Run {
    int code;
    QString out;
    QString err;
};

Run runTool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QString::fromUtf8(VELMORA_JOURNAL_TOOL), arguments);
    if (!tool.waitForFinished(15000)) {
        return {-1, {}, {}};
    }
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
            QString::fromUtf8(tool.readAllStandardOutput()), QString::fromUtf8(tool.readAllStandardError())};
}

} // namespace

class TestJournalTool : public QObject {
    Q_OBJECT
private slots:
    void initMakesAnEmptyJournal() {
        velmora::test::JournalFixture journal(false, u"Мой журнал; 'x'"_s);
        const Run run = runTool({u"init"_s, journal.folder()});
        QCOMPARE(run.code, 0);
        QVERIFY(run.out.contains(journal.path()));
        QCOMPARE(journal.scalar(u"SELECT count(*) FROM Themes"_s).toInt(), 0);
        QCOMPARE(journal.scalar(u"SELECT count(*) FROM Events"_s).toInt(), 0);
    }

    void initNeverOverwrites() {
        velmora::test::JournalFixture journal;
        journal.exec(u"INSERT INTO Themes(Name) VALUES ('keep')"_s);
        const Run run = runTool({u"init"_s, journal.folder()});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(u"already exists"_s), qPrintable(run.err));
        QCOMPARE(journal.scalar(u"SELECT Name FROM Themes"_s).toString(), u"keep"_s);
    }

    void usage_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");
        QTest::newRow("help") << QStringList{u"--help"_s} << 0 << u"Usage: velmora-journal COMMAND"_s;
        QTest::newRow("init help") << QStringList{u"init"_s, u"--help"_s} << 0 << u"Usage: velmora-journal init"_s;
        QTest::newRow("no command") << QStringList{} << 2 << u"Usage"_s;
        QTest::newRow("unknown command") << QStringList{u"create"_s} << 2 << u"unknown command 'create'"_s;
        QTest::newRow("init, two folders") << QStringList{u"init"_s, u"/tmp"_s, u"extra"_s} << 2 << u"Usage"_s;
        QTest::newRow("missing folder") << QStringList{u"init"_s, u"/no/such/folder"_s} << 1
                                        << u"'/no/such/folder' is not a folder"_s;
    }
    void usage() {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, says);
        const Run run = runTool(arguments);
        QCOMPARE(run.code, code);
        QVERIFY2((run.out + run.err).contains(says), qPrintable(run.out + run.err));
    }
};

QTEST_GUILESS_MAIN(TestJournalTool)
#include "tst_journaltool.moc"

// The real program, started as a user would start it.
#include "store/journalfile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The files the process holds open, as the system lists them.
QStringList openFiles(qint64 pid) {
    QStringList files;
    const QDir fds(u"/proc/%1/fd"_s.arg(pid));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
        files << QFile::symLinkTarget(fds.filePath(fd));
    }
    return files;
}

} // namespace

class TestProgram : public QObject {
    Q_OBJECT
private slots:
    void opensTheJournalBesideItself_data() {
        QTest::addColumn<QString>("folderName");
        QTest::newRow("plain") << u"velmora"_s;
        QTest::newRow("blanks and cyrillic") << u"Мой журнал"_s;
        QTest::newRow("semicolon and provider") << u"a;Provider=x;b"_s;
        QTest::newRow("quotes") << u"it's \"q\""_s;
    }
    void opensTheJournalBesideItself() {
        QFETCH(QString, folderName);
        QTemporaryDir top;
        QTemporaryDir elsewhere;
        QVERIFY(QDir(top.path()).mkdir(folderName));
        const QString folder = top.path() + u'/' + folderName + u'/';
        QVERIFY(QFile::copy(QString::fromUtf8(VELMORA_PROGRAM), folder + u"velmora"_s));
        velmora::store::createJournal(folder + u"db.mdb"_s);
        // A journal in the current folder must not be the one opened.
        velmora::store::createJournal(elsewhere.path() + u"/db.mdb"_s);

        QProcess program;
        program.setWorkingDirectory(elsewhere.path());
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        program.setProcessEnvironment(env);
        program.start(folder + u"velmora"_s, {});
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(openFiles(program.processId()).contains(folder + u"db.mdb"_s), 15000);
        QVERIFY(!openFiles(program.processId()).contains(elsewhere.path() + u"/db.mdb"_s));
        program.kill();
        program.waitForFinished();
    }

    // The program has no command line: Qt's own options are not taken either. With -platform
    // taken, the program would end for want of that platform instead of opening its journal.
    void argumentsAreIgnored() {
        QTemporaryDir folder;
        QVERIFY(QFile::copy(QString::fromUtf8(VELMORA_PROGRAM), folder.filePath(u"velmora"_s)));
        velmora::store::createJournal(folder.filePath(u"db.mdb"_s));
        QProcess program;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        program.setProcessEnvironment(env);
        program.start(folder.filePath(u"velmora"_s), {u"-platform"_s, u"no-such-platform"_s, u"-reverse"_s});
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(openFiles(program.processId()).contains(folder.filePath(u"db.mdb"_s)) ||
                                     program.state() == QProcess::NotRunning,
                                 15000);
        QCOMPARE(program.state(), QProcess::Running);
        program.kill();
        program.waitForFinished();
    }

    void noDisplayEndsWithCodeOne() {
        QProcess program;
        auto env = QProcessEnvironment::systemEnvironment();
        env.remove(u"DISPLAY"_s);
        env.remove(u"WAYLAND_DISPLAY"_s);
        env.remove(u"QT_QPA_PLATFORM"_s);
        program.setProcessEnvironment(env);
        program.start(QString::fromUtf8(VELMORA_PROGRAM), {});
        QVERIFY(program.waitForFinished(15000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        QVERIFY(program.readAllStandardError().contains("no display"));
    }

    void brokenPlatformEndsWithCodeOne() {
        QProcess program;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"no-such-platform"_s);
        program.setProcessEnvironment(env);
        program.start(QString::fromUtf8(VELMORA_PROGRAM), {});
        QVERIFY(program.waitForFinished(15000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        QVERIFY(program.readAllStandardError().contains("the window cannot be shown"));
    }
};

QTEST_MAIN(TestProgram)
#include "tst_program.moc"

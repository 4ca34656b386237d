// SPDX-License-Identifier: GPL-3.0-or-later
// The real program, started as a user would start it.
#include "common/localpath.h"
#include "store/journalfile.h"
#include "version/version.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The files the process holds open, as the system lists them: bytes, as a folder's name may
// be no valid UTF-8.
QList<QByteArray> openFiles(qint64 pid) {
    QList<QByteArray> files;
    const QDir fds(u"/proc/%1/fd"_s.arg(pid));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
        QByteArray target(4096, '\0');
        const ssize_t size = ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target.data(), 4096);
        if (size > 0) {
            files << target.left(size);
        }
    }
    return files;
}

bool copyFile(const QString& from, const QByteArray& to) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray bytes = source.readAll();
    const int fd = ::open(to.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0755);
    if (fd < 0) {
        return false;
    }
    const bool whole = ::write(fd, bytes.constData(), static_cast<std::size_t>(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && whole;
}

} // namespace

class TestProgram : public QObject {
    Q_OBJECT
private slots:
    // The folder is found from the running program file (started here through a link, which
    // the system resolves) and kept byte for byte down to the file the journal is opened from.
    void opensTheJournalBesideItself_data() {
        QTest::addColumn<QByteArray>("folderName");
        QTest::newRow("plain") << QByteArray("velmora");
        QTest::newRow("blanks and cyrillic") << QString(u"Мой журнал"_s).toUtf8();
        QTest::newRow("semicolon and provider") << QByteArray("a;Provider=x;b");
        QTest::newRow("quotes") << QByteArray("it's \"q\"");
        QTest::newRow("not valid UTF-8") << QByteArray("bad\xff"
                                                       "dir");
    }
    void opensTheJournalBesideItself() {
        QFETCH(QByteArray, folderName);
        QTemporaryDir top;
        QTemporaryDir elsewhere;
        const QByteArray folder = QFile::encodeName(top.path()) + '/' + folderName + '/';
        QCOMPARE(::mkdir(folder.constData(), 0755), 0);
        QVERIFY(copyFile(QString::fromUtf8(VELMORA_PROGRAM), folder + "velmora"));
        velmora::store::createJournal(velmora::decodePath(folder + "db.mdb"));
        const QString launcher = top.path() + u"/launch"_s;
        QCOMPARE(::symlink((folder + "velmora").constData(), QFile::encodeName(launcher).constData()), 0);
        // A journal in the current folder must not be the one opened.
        velmora::store::createJournal(elsewhere.path() + u"/db.mdb"_s);

        QProcess program;
        program.setWorkingDirectory(elsewhere.path());
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        program.setProcessEnvironment(env);
        program.start(launcher, {});
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(openFiles(program.processId()).contains(folder + "db.mdb"), 15000);
        QVERIFY(!openFiles(program.processId()).contains(QFile::encodeName(elsewhere.path()) + "/db.mdb"));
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
        QTRY_VERIFY_WITH_TIMEOUT(
            openFiles(program.processId()).contains(QFile::encodeName(folder.filePath(u"db.mdb"_s))) ||
                program.state() == QProcess::NotRunning,
            15000);
        QCOMPARE(program.state(), QProcess::Running);
        program.kill();
        program.waitForFinished();
    }

    // --version answers without a display and opens no window: no platform is needed for it.
    void versionNeedsNoWindow() {
        QProcess program;
        auto env = QProcessEnvironment::systemEnvironment();
        env.remove(u"DISPLAY"_s);
        env.remove(u"WAYLAND_DISPLAY"_s);
        env.insert(u"QT_QPA_PLATFORM"_s, u"no-such-platform"_s);
        program.setProcessEnvironment(env);
        program.start(QString::fromUtf8(VELMORA_PROGRAM), {u"--version"_s});
        QVERIFY(program.waitForFinished(15000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(program.readAllStandardOutput(), QByteArray("velmora " VELMORA_VERSION "\n"));
        QCOMPARE(program.readAllStandardError(), QByteArray());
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

// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-journal as a user runs it.
#include "support/bytenamedfolder.h"
#include "support/journalfixture.h"
#include "support/processrun.h"
#include "version/version.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using velmora::test::Run;
using velmora::test::runTool;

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

    // A 0-byte file holds nothing to lose: init makes it the journal.
    void initReplacesAnEmptyFile() {
        velmora::test::JournalFixture journal(false);
        QFile empty(journal.path());
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        const Run run = runTool({u"init"_s, journal.folder()});
        QCOMPARE(run.code, 0);
        QCOMPARE(journal.count(u"Themes"_s), 0);
    }

    // A folder whose name is not valid UTF-8, named on the command line or the one the tool lies
    // in: the journal is made in exactly that folder.
    void initInAFolderNamedWithAnyBytes_data() {
        QTest::addColumn<bool>("named");
        QTest::newRow("named") << true;
        QTest::newRow("the tool's own folder") << false;
    }
    void initInAFolderNamedWithAnyBytes() {
        QFETCH(bool, named);
        const velmora::test::ByteNamedFolder byteNamed;
        QVERIFY(byteNamed.made());
        const QByteArray& folder = byteNamed.path();
        QString tool = QString::fromUtf8(VELMORA_JOURNAL_TOOL);
        if (!named) {
            // The tool copied into the folder, started through a link with a plain name.
            QFile source(tool);
            QVERIFY(source.open(QIODevice::ReadOnly));
            const QByteArray bytes = source.readAll();
            const int fd = ::open((folder + "/velmora-journal").constData(), O_WRONLY | O_CREAT, 0755);
            QVERIFY(fd >= 0);
            QCOMPARE(::write(fd, bytes.constData(), static_cast<std::size_t>(bytes.size())), bytes.size());
            QCOMPARE(::close(fd), 0);
            tool = byteNamed.top() + u"/tool"_s;
            QCOMPARE(::symlink((folder + "/velmora-journal").constData(), QFile::encodeName(tool).constData()), 0);
        }
        // The folder's bytes reach the tool through the shell, which passes them unchanged.
        QProcess run;
        run.start(u"/bin/sh"_s,
                  {u"-c"_s, named ? u"exec \"$0\" init \"$1/$(printf 'bad\\377dir')\""_s : u"exec \"$0\" init"_s, tool,
                   byteNamed.top()});
        QVERIFY(run.waitForFinished(15000));
        QVERIFY2(run.exitCode() == 0, run.readAllStandardError().constData());
        struct stat st {};
        QCOMPARE(::stat((folder + "/db.mdb").constData(), &st), 0);
        QVERIFY(st.st_size > 0);
        QCOMPARE(QDir(byteNamed.top()).entryList(QDir::Files), named ? QStringList() : QStringList{u"tool"_s});
    }

    void usage_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");
        QTest::newRow("help") << QStringList{u"--help"_s} << 0 << u"Usage: velmora-journal COMMAND"_s;
        QTest::newRow("version") << QStringList{u"--version"_s} << 0 << u"velmora-journal " VELMORA_VERSION "\n"_s;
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

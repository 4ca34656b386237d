#include "common/errors.h"
#include "common/localpath.h"
#include "store/journalfile.h"
#include "support/journalfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using velmora::EDatabaseError;
using velmora::test::JournalFixture;
namespace store = velmora::store;

namespace {

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestJournalFile : public QObject {
    Q_OBJECT
private slots:
    void newJournalIsEmptyUtf16WithRollbackJournal() {
        JournalFixture journal;
        QCOMPARE(journal.scalar(u"PRAGMA encoding"_s), QVariant(u"UTF-16le"_s));
        QCOMPARE(journal.scalar(u"PRAGMA journal_mode"_s), QVariant(u"delete"_s));
        QCOMPARE(journal.count(u"Themes"_s), 0);
        QCOMPARE(journal.count(u"Events"_s), 0);
        const auto columns = [&](const QString& table) {
            QStringList names;
            for (const auto& row : journal.rows(u"SELECT name, type FROM pragma_table_info('%1')"_s.arg(table))) {
                names << row[0].toString() + u' ' + row[1].toString();
            }
            return names;
        };
        QCOMPARE(columns(u"Themes"_s), QStringList({u"id INTEGER"_s, u"Name TEXT"_s}));
        QCOMPARE(columns(u"Events"_s),
                 QStringList({u"id INTEGER"_s, u"Theme INTEGER"_s, u"Date TEXT"_s, u"Note TEXT"_s}));
        // Nothing is left beside the file.
        QCOMPARE(QDir(journal.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{u"db.mdb"_s});
    }

    // Whatever stands at the path is left exactly as it was.
    void refusesAnExistingPath_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("journal") << u"journal"_s;
        QTest::newRow("text file") << u"text"_s;
        QTest::newRow("link to an empty file") << u"empty link"_s;
        QTest::newRow("folder") << u"folder"_s;
        QTest::newRow("dangling link") << u"link"_s;
    }
    void refusesAnExistingPath() {
        QFETCH(QString, kind);
        JournalFixture journal(kind == u"journal"_s);
        if (kind == u"journal"_s) {
            journal.addTheme(u"kept"_s);
        } else if (kind == u"text"_s || kind == u"empty"_s) {
            QFile file(journal.path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(kind == u"text"_s ? "not a journal\n" : "");
        } else if (kind == u"folder"_s) {
            QVERIFY(QDir().mkdir(journal.path()));
        } else if (kind == u"empty link"_s) {
            QFile empty(journal.root() + u"empty"_s);
            QVERIFY(empty.open(QIODevice::WriteOnly));
            QVERIFY(QFile::link(empty.fileName(), journal.path()));
        } else {
            QVERIFY(QFile::link(journal.folder() + u"nowhere"_s, journal.path()));
        }
        const QByteArray before = contents(journal.path());

        try {
            store::createJournal(journal.path());
            QFAIL("an existing path was overwritten");
        } catch (const EDatabaseError& e) {
            QCOMPARE(e.message(), u"'%1' already exists; it was left unchanged"_s.arg(journal.path()));
        }
        QCOMPARE(contents(journal.path()), before);
        if (kind == u"journal"_s) {
            QCOMPARE(journal.scalar(u"SELECT Name FROM Themes"_s), QVariant(u"kept"_s));
        }
        if (kind == u"link"_s) {
            QVERIFY(!QFile::exists(journal.folder() + u"nowhere"_s));
        }
    }

    // A 0-byte file holds nothing to lose: it becomes the new journal.
    void replacesAZeroByteFile() {
        JournalFixture journal(false);
        {
            QFile file(journal.path());
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        store::createJournal(journal.path());
        QCOMPARE(journal.scalar(u"PRAGMA encoding"_s), QVariant(u"UTF-16le"_s));
        QCOMPARE(journal.count(u"Themes"_s), 0);
        QCOMPARE(QDir(journal.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{u"db.mdb"_s});
    }

    void refusesAMissingFolder() {
        JournalFixture journal(false);
        const QString folder = journal.folder() + u"missing"_s;
        try {
            store::createJournal(folder + u"/db.mdb"_s);
            QFAIL("a journal was made in a missing folder");
        } catch (const EDatabaseError& e) {
            QCOMPARE(e.message(), u"The folder '%1' does not exist"_s.arg(folder));
        }
        QVERIFY(!QFileInfo::exists(folder));
    }

    void createsInAFolderWithAwkwardName() {
        JournalFixture journal(true, u"Журнал; it's \"q\" "_s);
        QVERIFY(QFileInfo(journal.path()).isFile());
        QCOMPARE(journal.scalar(u"PRAGMA encoding"_s), QVariant(u"UTF-16le"_s));
    }

    // The command a message gives for making a journal: run by a shell as it stands, it makes
    // the journal in exactly that folder, and it ends with a quote, which the error box's full
    // stop rule leaves alone.
    void initCommandRunsAsItStands_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("toolBeside");
        QTest::newRow("plain") << QByteArray("journal") << false;
        QTest::newRow("quote, blanks, dollar") << QByteArray("it's $HOME `x` \\ \"q\"") << false;
        QTest::newRow("cyrillic") << QString(u"Мой журнал"_s).toUtf8() << false;
        QTest::newRow("not valid UTF-8") << QByteArray("bad\xff"
                                                       "dir")
                                         << false;
        QTest::newRow("newline") << QByteArray("two\nlines") << false;
        QTest::newRow("tool beside") << QByteArray("it's here") << true;
    }
    void initCommandRunsAsItStands() {
        QFETCH(QByteArray, name);
        QFETCH(bool, toolBeside);
        QTemporaryDir top;
        const QByteArray folder = QFile::encodeName(top.path()) + '/' + name + '/';
        QCOMPARE(::mkdir(folder.constData(), 0755), 0);
        if (toolBeside) {
            // A stand-in that records its words, where the real tool lies beside an installed program.
            const QByteArray script = "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$2/words\"\n";
            const int fd = ::open((folder + "velmora-journal").constData(), O_WRONLY | O_CREAT, 0755);
            QVERIFY(fd >= 0);
            QCOMPARE(::write(fd, script.constData(), static_cast<std::size_t>(script.size())), script.size());
            QCOMPARE(::close(fd), 0);
        }
        const QString command = store::initCommand(velmora::decodePath(folder));
        QVERIFY(command.endsWith(u'\''));
        if (toolBeside) {
            QVERIFY(command.startsWith(u'\''));
            QProcess shell;
            shell.start(u"/bin/bash"_s, {u"-c"_s, command});
            QVERIFY(shell.waitForFinished(15000));
            QCOMPARE(shell.exitCode(), 0);
            QFile words(velmora::decodePath(folder + "words"));
            QVERIFY(words.open(QIODevice::ReadOnly));
            QCOMPARE(words.readAll(), folder + "velmora-journal\ninit\n" + folder + '\n');
            return;
        }
        QVERIFY(command.startsWith(u"velmora-journal init "_s));
        // The folder word, echoed back by the shell, is the folder's bytes.
        QProcess shell;
        shell.start(u"/bin/bash"_s, {u"-c"_s, u"printf '%s' "_s + command.mid(21)});
        QVERIFY(shell.waitForFinished(15000));
        QCOMPARE(shell.readAllStandardOutput(), folder);
    }

    // The program's own open never makes a journal where there is none.
    void openNeverCreates() {
        JournalFixture journal(false);
        QVERIFY_THROWS_EXCEPTION(velmora::EEngineError, store::openJournal(journal.path()));
        QVERIFY(!QFileInfo::exists(journal.path()));
    }
};

QTEST_GUILESS_MAIN(TestJournalFile)
#include "tst_journalfile.moc"

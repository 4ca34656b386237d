// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-journal as a user runs it.
#include "store/journalfile.h"
#include "store/transaction.h"
#include "support/bytenamedfolder.h"
#include "support/journalfixture.h"
#include "support/processrun.h"
#include "version/version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <fcntl.h>
#include <sys/file.h>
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
    // A failure of the journal, told in Russian, is explained on the next line from the store's own
    // table, not left to the engine's English; in English the message stays one line as it was.
    void failuresAreExplainedInRussian_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("explained");
        QTest::newRow("not a database") << u"not a database"_s << u"Файл «%1» — не журнал"_s;
        QTest::newRow("missing journal") << u"missing"_s << u"Файла журнала «%1» нет."_s;
        QTest::newRow("read-only folder") << u"read-only"_s << u"В журнал «%1» нельзя записать."_s;
        QTest::newRow("locked") << u"locked"_s << u"Журнал «%1» сейчас занят"_s;
    }
    void failuresAreExplainedInRussian() {
        QFETCH(QString, kind);
        QFETCH(QString, explained);
        velmora::test::JournalFixture journal(kind == u"locked"_s);
        QStringList words{u"report"_s, journal.folder()};
        std::optional<velmora::sqlite::Database> writer;
        std::optional<velmora::sqlite::Transaction> held;
        if (kind == u"not a database"_s) {
            QFile file(journal.path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'x'));
        } else if (kind == u"read-only"_s) {
            if (::geteuid() == 0) {
                QSKIP("root writes a read-only folder");
            }
            QVERIFY(QFile::setPermissions(journal.folder(), QFile::ReadOwner | QFile::ExeOwner));
            words = {u"init"_s, journal.folder()};
        } else if (kind == u"locked"_s) {
            if (!QFileInfo::exists(QStringLiteral(VELMORA_FIXTURES "/access-journal.mdb"))) {
                QSKIP("the shared fixture access-journal.mdb is absent (expected in ../shared/fixtures beside the "
                      "clone)");
            }
            // Another program holds the write lock longer than the import waits for it.
            writer.emplace(velmora::store::openJournal(journal.path()));
            held.emplace(*writer);
            words = {u"import"_s, QStringLiteral(VELMORA_FIXTURES "/access-journal.mdb"), journal.folder()};
        }
        const auto restore = qScopeGuard(
            [&] { QFile::setPermissions(journal.folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
        const QString file = journal.path();

        QProcessEnvironment russian = QProcessEnvironment::systemEnvironment();
        russian.remove(u"LC_ALL"_s);
        russian.remove(u"LC_MESSAGES"_s);
        russian.remove(u"LANGUAGE"_s);
        russian.insert(u"LANG"_s, u"ru_RU.UTF-8"_s);
        const Run ru = velmora::test::run(QString::fromUtf8(VELMORA_JOURNAL_TOOL), words, russian, 30000);
        QCOMPARE(ru.code, 1);
        const QStringList lines = ru.err.split(u'\n', Qt::SkipEmptyParts);
        QVERIFY2(lines.size() >= 2, qPrintable(ru.err));
        QVERIFY2(lines.first().startsWith(u"velmora-journal: "_s), qPrintable(ru.err));
        QVERIFY2(lines.last().startsWith(explained.arg(file)), qPrintable(ru.err));

        if (kind == u"not a database"_s) {
            QProcessEnvironment english = russian;
            english.insert(u"LANG"_s, u"C.UTF-8"_s);
            const Run en = velmora::test::run(QString::fromUtf8(VELMORA_JOURNAL_TOOL), words, english, 30000);
            QCOMPARE(en.code, 1);
            QCOMPARE(en.err, u"velmora-journal: Cannot open the journal '%1': file is not a database\n"_s.arg(file));
        }
    }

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

    // A rollback journal beside no journal, or beside an empty file, belongs to some other file:
    // init keeps it under another name and never lets the engine roll it into the new journal.
    void initSetsAsideALeftoverRollbackJournal_data() {
        QTest::addColumn<bool>("emptyFile");
        QTest::newRow("no journal file") << false;
        QTest::newRow("an empty journal file") << true;
    }
    void initSetsAsideALeftoverRollbackJournal() {
        QFETCH(bool, emptyFile);
        velmora::test::JournalFixture journal(false, u"j"_s);
        const QByteArray leftover = velmora::test::foreignRollbackJournal(journal.root() + u"other.mdb"_s);
        QVERIFY(leftover.size() > 4096);
        QFile rollback(journal.path() + u"-journal"_s);
        QVERIFY(rollback.open(QIODevice::WriteOnly));
        QCOMPARE(rollback.write(leftover), leftover.size());
        rollback.close();
        if (emptyFile) {
            QFile empty(journal.path());
            QVERIFY(empty.open(QIODevice::WriteOnly));
        }
        const Run run = runTool({u"init"_s, journal.folder()});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        const QStringList files = QDir(journal.folder()).entryList(QDir::Files);
        QCOMPARE(files.size(), 2);
        QCOMPARE(files[0], u"db.mdb"_s);
        QVERIFY2(files[1].startsWith(u"db.mdb-journal."_s) && !files[1].endsWith(u"-journal"_s), qPrintable(files[1]));
        QFile kept(journal.folder() + files[1]);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), leftover);
        QVERIFY2(run.err.contains(journal.folder() + files[1]), qPrintable(run.err));
        QCOMPARE(journal.scalar(u"PRAGMA integrity_check"_s).toString(), u"ok"_s);
        QCOMPARE(journal.count(u"Themes"_s), 0);
    }

    // Every command that writes a file refuses the journal's own files beside it, by any name:
    // written over, a rollback journal would roll foreign pages into the journal.
    void writtenFilesNeverTheJournals_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("suffix");
        for (const QString& command : {u"backup"_s, u"export"_s}) {
            for (const QString& suffix : {QString(), u"-journal"_s, u"-wal"_s, u"-shm"_s}) {
                QTest::addRow("%s db.mdb%s", qPrintable(command), qPrintable(suffix)) << command << suffix;
            }
        }
    }
    void writtenFilesNeverTheJournals() {
        QFETCH(QString, command);
        QFETCH(QString, suffix);
        velmora::test::JournalFixture journal;
        journal.exec(u"INSERT INTO Events (Date, Note) VALUES ('2026-12-14', 'keep')"_s);
        const QString target = journal.folder() + u"db.mdb"_s + suffix;
        const QStringList words = command == u"backup"_s ? QStringList{u"backup"_s, target, journal.folder()}
                                                         : QStringList{u"export"_s, u"--format"_s, u"csv"_s,
                                                                       u"-o"_s,     target,        journal.folder()};
        const Run run = runTool(words);
        QVERIFY2(run.code != 0, qPrintable(run.out));
        QVERIFY2(run.err.contains(u"is the journal itself"_s), qPrintable(run.err));
        QCOMPARE(QDir(journal.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{u"db.mdb"_s});
    }

    // The hidden file a killed backup was writing is removed by the next run there; one that
    // another run holds is left alone.
    void staleTemporaryFilesGo() {
        velmora::test::JournalFixture journal;
        const QString stale = journal.root() + u".velmora-journal-AbC123"_s;
        const QString held = journal.root() + u".velmora-journal-XyZ789"_s;
        for (const QString& path : {stale, held}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("half a copy");
        }
        const int holder = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(holder >= 0);
        QCOMPARE(::flock(holder, LOCK_EX), 0);
        auto release = qScopeGuard([holder] { ::close(holder); });
        const Run run = runTool({u"backup"_s, journal.root() + u"copy.mdb"_s, journal.folder()});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QVERIFY(!QFile::exists(stale));
        QVERIFY(QFile::exists(held));
        QVERIFY2(run.err.contains(stale), qPrintable(run.err));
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
        if (named) {
            // Said as every message says a path: quoted, the byte that is no UTF-8 written out.
            QCOMPARE(QString::fromUtf8(run.readAllStandardOutput()),
                     u"Created the journal '%1/bad\\xffdir/db.mdb'\n"_s.arg(byteNamed.top()));
        }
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

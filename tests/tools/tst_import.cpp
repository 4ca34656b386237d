// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-journal import: the shared Access fixture brought into new and existing journals, and
// every refusal or failure leaving the target exactly as it was.
#include "advice/advice.h"
#include "advice/shellcommand.h"
#include "command.h"
#include "import/journalimport.h"
#include "store/journalfile.h"
#include "store/transaction.h"
#include "support/accesscopy.h"
#include "support/bytenamedfolder.h"
#include "support/journalfixture.h"
#include "support/processrun.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <QElapsedTimer>
#include <QScopeGuard>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <new>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using velmora::test::AccessValue;
using velmora::test::JournalFixture;
using Rows = std::vector<std::vector<QVariant>>;
using velmora::access::Event;
using velmora::access::Theme;

namespace {

// How an import ended: its exit code, standard output and standard error for the tool; for the
// library in-process, 0 with its report, or 1 with the message it failed with.
struct Result {
    int code;
    QString out;
    QString err;
};

Result outcome(const std::function<velmora::importing::ImportResult()>& import) {
    try {
        return {0, velmora::importing::reportText(import().tally), QString()};
    } catch (const velmora::Error& e) {
        return {1, QString(), e.message()};
    }
}

Result runImport(const QString& source, const QString& folder, velmora::importing::ImportOptions options = {},
                 const velmora::importing::ImportWatch& watch = {}) {
    return outcome([&] { return velmora::importing::importJournal(source, folder, options, watch); });
}

Result runTool(const QStringList& arguments) {
    const velmora::test::Run run = velmora::test::runTool(arguments);
    return {run.code, run.out, run.err};
}

QByteArray sha256(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

QStringList listing(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QString longNote() {
    QString text;
    for (int i = 0; i < 300; ++i) {
        text += u"Длинная заметка %1. "_s.arg(i);
    }
    return text;
}

const QString kNote1 = u"Написал отчёт.\r\nВторая строка «кавычки»"_s;
const QString kNote4 = u"Emoji \U0001F600 and lone? no"_s;

// The fixture's entries as they land in a journal, with the theme ids the import gives them.
Rows fixtureEvents(qint64 firstId, const QVariant& work, const QVariant& home) {
    return {{firstId, work, u"2024-05-01"_s, kNote1},
            {firstId + 1, QVariant(), u"0100-01-01"_s, u"Без темы, год 100"_s},
            {firstId + 2, home, u"9999-12-31"_s, longNote()},
            {firstId + 3, home, u"1899-12-30"_s, kNote4},
            {firstId + 4, work, u"0001-01-01"_s, u"year 1"_s}};
}

// An entry the way the fixture's Events table takes it: id, Theme, Date, Note (always NULL: libmdb
// cannot write memo values).
std::vector<AccessValue> entry(qint32 id, AccessValue theme, AccessValue date) {
    return {id, std::move(theme), std::move(date), std::monostate{}};
}

// Rows made up by the test: the themes and entries given, then `generated` more entries made on
// demand (theme 1, one day each), so a source can be far longer than any Access file made here.
class MadeSource : public velmora::importing::ImportSource {
public:
    std::vector<Theme> themeRows;
    std::vector<Event> eventRows;
    qint64 generated = 0;
    // Called before each entry is handed out, with its 1-based number.
    std::function<void(qint64)> beforeEntry;
    qint64 handedOut = 0;

    QString formatName() const override { return u"made"_s; }
    std::vector<Theme> themes() override { return themeRows; }
    qint64 eventCount() const override { return qint64(eventRows.size()) + generated; }
    void readEvents(const std::function<bool(const Event&)>& take) override {
        for (qint64 i = 0; i < eventCount(); ++i) {
            const Event e = i < qint64(eventRows.size())
                                ? eventRows[std::size_t(i)]
                                : Event{qint32(i + 1), 1, double(45000 + i % 1000), u"entry %1"_s.arg(i + 1)};
            if (beforeEntry) {
                beforeEntry(i + 1);
            }
            ++handedOut;
            if (!take(e)) {
                return;
            }
        }
    }
};

Result runFrom(MadeSource& source, const QString& folder, velmora::importing::ImportOptions options = {}) {
    return outcome([&] { return velmora::importing::importFrom(source, u"made.mdb"_s, u"made"_s, folder, options); });
}

} // namespace

Q_DECLARE_METATYPE(std::vector<Theme>)
Q_DECLARE_METATYPE(std::vector<Event>)
Q_DECLARE_METATYPE(Rows)

class TestImport : public QObject {
    Q_OBJECT

    QTemporaryDir sources_;

    QString source(const QString& name) {
        const QString path = sources_.filePath(name);
        velmora::test::copyAccessFixture(path);
        return path;
    }

private slots:
    void init() {
        if (velmora::test::accessFixture().isEmpty()) {
            QSKIP("the shared fixture access-journal.mdb is absent (expected in ../shared/fixtures beside the clone)");
        }
    }

    void newJournalKeepsEveryValueAndId() {
        JournalFixture journal(false);
        const Result r = runTool({u"import"_s, velmora::test::accessFixture(), journal.folder()});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.err, QString());
        QVERIFY2(r.out.contains(u"Themes:  2 read, 2 added, 0 matched"_s), qPrintable(r.out));
        QVERIFY2(r.out.contains(u"Entries: 5 read, 5 added"_s), qPrintable(r.out));
        QVERIFY2(r.out.contains(u"(Jet 4) into the new journal"_s), qPrintable(r.out));

        QCOMPARE(journal.rows(u"SELECT id, Name FROM Themes ORDER BY id"_s),
                 (Rows{{1, u"Работа"_s}, {2, u"Дом и семья"_s}}));
        QCOMPARE(journal.rows(u"SELECT id, Theme, Date, Note FROM Events ORDER BY id"_s), fixtureEvents(1, 1, 2));
        // The surrogate pair survives as two code units.
        QCOMPARE(journal.scalar(u"SELECT length(CAST(Note AS BLOB)) FROM Events WHERE id = 4"_s).toInt(), 42);
        QCOMPARE(journal.rows(u"SELECT Sha256, FileName, Themes, Entries FROM Imports"_s),
                 (Rows{{QString::fromLatin1(sha256(velmora::test::accessFixture())), u"access-journal.mdb"_s, 2, 5}}));
        QCOMPARE(listing(journal.folder()), QStringList{u"db.mdb"_s});
    }

    // A rollback journal left where no journal is: the new journal is made without it, and it is kept.
    void newJournalBesideALeftoverRollbackJournal() {
        JournalFixture journal(false, u"j"_s);
        const QByteArray leftover = velmora::test::foreignRollbackJournal(journal.root() + u"other.mdb"_s);
        QFile rollback(journal.path() + u"-journal"_s);
        QVERIFY(rollback.open(QIODevice::WriteOnly));
        QCOMPARE(rollback.write(leftover), leftover.size());
        rollback.close();
        const Result r = runTool({u"import"_s, velmora::test::accessFixture(), journal.folder()});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QStringList files = listing(journal.folder());
        QCOMPARE(files.size(), 2);
        QCOMPARE(files[0], u"db.mdb"_s);
        QVERIFY2(files[1].startsWith(u"db.mdb-journal."_s) && !files[1].endsWith(u"-journal"_s), qPrintable(files[1]));
        QVERIFY2(r.err.contains(journal.folder() + files[1]), qPrintable(r.err));
        QCOMPARE(journal.scalar(u"PRAGMA integrity_check"_s).toString(), u"ok"_s);
        QCOMPARE(journal.count(u"Events"_s), 5);
    }

    void existingJournalMatchesThemesByExactName() {
        JournalFixture journal;
        journal.addTheme(u"Работа"_s);       // 1: the same name
        journal.addTheme(u"Дом и семья "_s); // 2: one blank more
        journal.addTheme(u"работа"_s);       // 3: another case
        journal.exec(u"INSERT INTO Events(Theme, Date, Note) VALUES (2, '2020-01-01', 'mine')"_s);

        const Result r = runTool({u"import"_s, velmora::test::accessFixture(), journal.folder()});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(u"Themes:  2 read, 1 added, 1 matched"_s), qPrintable(r.out));
        QVERIFY2(r.out.contains(u"into the journal"_s), qPrintable(r.out));

        QCOMPARE(journal.rows(u"SELECT id, Name FROM Themes ORDER BY id"_s),
                 (Rows{{1, u"Работа"_s}, {2, u"Дом и семья "_s}, {3, u"работа"_s}, {4, u"Дом и семья"_s}}));
        Rows events{{1, 2, u"2020-01-01"_s, u"mine"_s}};
        for (auto& row : fixtureEvents(2, 1, 4)) {
            events.push_back(row);
        }
        QCOMPARE(journal.rows(u"SELECT id, Theme, Date, Note FROM Events ORDER BY id"_s), events);
    }

    void sameFileTwiceIsRefusedUnlessAgain() {
        JournalFixture journal(false);
        QCOMPARE(runImport(velmora::test::accessFixture(), journal.folder()).code, 0);
        const QByteArray before = sha256(journal.path());

        // Known by its content, whatever its name.
        const Result twice = runImport(source(u"renamed.mdb"_s), journal.folder());
        QCOMPARE(twice.code, 1);
        QVERIFY2(twice.err.contains(u"was already imported into this journal (as 'access-journal.mdb' on "_s),
                 qPrintable(twice.err));
        QVERIFY2(twice.err.contains(u"use --again"_s), qPrintable(twice.err));
        QCOMPARE(twice.out, QString());
        QCOMPARE(sha256(journal.path()), before);

        const Result again = runImport(velmora::test::accessFixture(), journal.folder(), {.again = true});
        QVERIFY2(again.code == 0, qPrintable(again.err));
        QCOMPARE(journal.count(u"Events"_s), 10);
        QCOMPARE(journal.count(u"Themes"_s), 2);
        QCOMPARE(journal.count(u"Imports"_s), 2);
    }

    void refusalsAndFailuresLeaveTheTargetAsItWas_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("says");
        const QList<std::pair<QString, QString>> cases{
            {u"long name"_s, u"'old.mdb', Themes, row 3: the name has 51 characters"_s},
            {u"duplicate theme id"_s,
             u"'old.mdb', Themes, row 3: theme 2 has the id of row 2 too, so entries cannot tell the two apart"_s},
            // Entries are written one by one, so these fail after the themes and earlier entries went in.
            {u"date out of range"_s, u"Entry 6 has a date outside the years 1 to 9999 (the raw value 3000000)"_s},
            {u"pages cut off"_s, u"a note is shorter than its length says"_s},
            {u"Ctrl+C"_s, u"Interrupted"_s},
            {u"Ctrl+C while writing"_s, u"Interrupted"_s},
            {u"SIGTERM"_s, u"Interrupted"_s},
        };
        for (const auto& [kind, says] : cases) {
            QTest::addRow("%s, new journal", qPrintable(kind)) << kind << false << says;
            QTest::addRow("%s, existing journal", qPrintable(kind)) << kind << true << says;
        }
        // A new journal keeps ids, so they must be unique; appended entries get new ones anyway.
        QTest::newRow("duplicate entry id, new journal")
            << u"duplicate entry id"_s << false << u"The entry id 3 occurs twice"_s;
    }
    void refusalsAndFailuresLeaveTheTargetAsItWas() {
        QFETCH(QString, kind);
        QFETCH(bool, existing);
        QFETCH(QString, says);
        const QString old = source(u"old.mdb"_s);
        if (kind == u"long name"_s) {
            velmora::test::appendAccessRow(old, "Themes", {3, QString(51, u'x')});
        } else if (kind == u"duplicate theme id"_s) {
            velmora::test::appendAccessRow(old, "Themes", {2, u"Копия"_s});
        } else if (kind == u"date out of range"_s) {
            velmora::test::appendAccessRow(old, "Events", entry(6, 1, 3000000.0));
        } else if (kind == u"duplicate entry id"_s) {
            velmora::test::appendAccessRow(old, "Events", entry(3, 1, 45413.0));
        } else if (kind == u"pages cut off"_s) {
            QFile file(old);
            QVERIFY(file.resize(file.size() - 2 * 4096));
        }
        velmora::importing::ImportProgress progress;
        if (kind.startsWith(u"Ctrl+C"_s) || kind == u"SIGTERM"_s) {
            const int signal = kind == u"SIGTERM"_s ? SIGTERM : SIGINT;
            const auto phase = kind.endsWith(u"writing"_s) ? velmora::importing::ImportPhase::Writing
                                                           : velmora::importing::ImportPhase::Reading;
            progress = [signal, phase](velmora::importing::ImportPhase now, qint64 done, qint64) {
                if (now == phase && done == 2) {
                    std::raise(signal);
                }
            };
        }

        JournalFixture journal(existing);
        if (existing) {
            journal.addTheme(u"Работа"_s);
            journal.exec(u"INSERT INTO Events(Theme, Date, Note) VALUES (1, '2020-01-01', 'mine')"_s);
        }
        const QByteArray before = sha256(journal.path());

        const Result r = runImport(old, journal.folder(), {}, {.entries = progress});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(says), qPrintable(r.err));
        QCOMPARE(r.out, QString());
        if (existing) {
            QCOMPARE(sha256(journal.path()), before);
            QCOMPARE(listing(journal.folder()), QStringList{u"db.mdb"_s});
        } else {
            QVERIFY2(r.err.contains(u"nothing was imported"_s) || r.err.contains(u"no journal was made"_s),
                     qPrintable(r.err));
            QCOMPARE(listing(journal.folder()), QStringList());
        }
    }

    void longNamesAreCutOnlyWhenAsked() {
        const QString old = source(u"old.mdb"_s);
        velmora::test::appendAccessRow(old, "Themes", {3, QString(51, u'a')});
        // Cutting at 50 would split the emoji's surrogate pair: it goes whole.
        velmora::test::appendAccessRow(old, "Themes", {4, QString(49, u'b') + u"\U0001F600"_s});
        velmora::test::appendAccessRow(old, "Themes", {5, QString(50, u'c')});
        velmora::test::appendAccessRow(old, "Events", entry(6, 3, 45413.0));

        JournalFixture journal(false);
        const Result refused = runTool({u"import"_s, old, journal.folder()});
        QCOMPARE(refused.code, 1);
        // One line for each name too long, naming the file, the table and the row.
        const QString tail =
            u" has 51 characters, more than the journal allows (50): shorten it in the old file, or "
            u"run again with --truncate-names to keep its first 50 characters; nothing was imported\n"_s;
        QCOMPARE(refused.err, u"velmora-journal: 'old.mdb', Themes, row 3: the name"_s + tail +
                                  u"velmora-journal: 'old.mdb', Themes, row 4: the name"_s + tail);
        QCOMPARE(listing(journal.folder()), QStringList());

        const Result cut = runImport(old, journal.folder(), {.truncateNames = true});
        QVERIFY2(cut.code == 0, qPrintable(cut.err));
        QVERIFY2(cut.out.contains(u"theme names shortened to 50 characters: 2"_s), qPrintable(cut.out));
        QCOMPARE(journal.rows(u"SELECT id, Name FROM Themes WHERE id > 2 ORDER BY id"_s),
                 (Rows{{3, QString(50, u'a')}, {4, QString(49, u'b')}, {5, QString(50, u'c')}}));
        QCOMPARE(journal.scalar(u"SELECT Theme FROM Events WHERE id = 6"_s).toInt(), 3);
    }

    void odditiesAreKeptAndCounted() {
        const QString old = source(u"old.mdb"_s);
        velmora::test::appendAccessRow(old, "Events", entry(6, 99, 45413.75));
        velmora::test::appendAccessRow(old, "Events", entry(7, 1, -1.25));
        velmora::test::appendAccessRow(old, "Events", entry(8, -5, -693593.5));
        // A lone surrogate is no character, but it is what the file holds: it comes across unchanged.
        const QString lone = u"Тема "_s + QChar(0xD800) + u" одна"_s;
        velmora::test::appendAccessRow(old, "Themes", {3, lone});

        JournalFixture journal;
        journal.addTheme(u"Дом и семья"_s);
        const Result r = runImport(old, journal.folder());
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(u"Entries: 8 read, 8 added"_s), qPrintable(r.out));
        QVERIFY2(r.out.contains(u"entries with a time of day (the day was kept): 3\n"_s), qPrintable(r.out));
        QVERIFY2(r.out.contains(u"entries whose theme does not exist (stored without a theme): 2 "
                                u"(entry 6 (old theme 99), entry 8 (old theme -5))\n"_s),
                 qPrintable(r.out));
        // "Работа" was added as theme 2; the entries whose theme is gone have none.
        QCOMPARE(journal.rows(u"SELECT id, Theme, Date, Note FROM Events WHERE id > 5 ORDER BY id"_s),
                 (Rows{{6, QVariant(), u"2024-05-01"_s, QVariant()},
                       {7, 2, u"1899-12-29"_s, QVariant()},
                       {8, QVariant(), u"0001-01-01"_s, QVariant()}}));
        QCOMPARE(journal.scalar(u"SELECT Name FROM Themes WHERE id = 3"_s).toString(), lone);
    }

    // Random numbering gives ids of 0 and below, which a new journal cannot keep: those themes
    // and entries get new ids after every kept one, each entry keeps its theme, the report says so.
    void idsBelowOneGetNewIdsInANewJournal() {
        const QString old = source(u"old.mdb"_s);
        velmora::test::appendAccessRow(old, "Themes", {-7, u"Минус"_s});
        velmora::test::appendAccessRow(old, "Themes", {0, u"Ноль"_s});
        velmora::test::appendAccessRow(old, "Events", entry(-2, -7, 45413.0));
        velmora::test::appendAccessRow(old, "Events", entry(0, 2, 45414.0));
        velmora::test::appendAccessRow(old, "Events", entry(9, 0, 45415.0));
        velmora::test::appendAccessRow(old, "Events", entry(-2147483647 - 1, 1, 45416.0));

        JournalFixture journal(false);
        const Result r = runImport(old, journal.folder());
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(u"  themes whose id was below 1, given new ids (their entries kept them): 2\n"
                                u"  entries whose id was below 1, given new ids: 3\n"_s),
                 qPrintable(r.out));
        QCOMPARE(journal.rows(u"SELECT id, Name FROM Themes ORDER BY id"_s),
                 (Rows{{1, u"Работа"_s}, {2, u"Дом и семья"_s}, {3, u"Минус"_s}, {4, u"Ноль"_s}}));
        QCOMPARE(journal.rows(u"SELECT id, Theme, Date FROM Events WHERE id > 5 ORDER BY id"_s),
                 (Rows{{9, 4, u"2024-05-03"_s},
                       {10, 3, u"2024-05-01"_s},
                       {11, 2, u"2024-05-02"_s},
                       {12, 1, u"2024-05-04"_s}}));
    }

    // The journal's write lock is held only while rows go in: an Add beside a long import, while
    // it reads, goes in at once (the window's connection here waits for no lock at all), and the
    // import still adds everything, all or nothing.
    void anAddBesideALongImportGoesIn() {
        JournalFixture journal;
        journal.addTheme(u"Работа"_s);
        MadeSource source;
        source.themeRows = {{1, u"Работа"_s}};
        source.generated = 50'000;
        int added = 0;
        source.beforeEntry = [&](qint64 n) {
            if (n % 10'000 == 0) {
                journal.exec(u"INSERT INTO Events(Theme, Date, Note) VALUES (1, '2026-01-01', 'beside')"_s);
                ++added;
            }
        };
        const Result r = runFrom(source, journal.folder());
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(added, 5);
        QCOMPARE(journal.scalar(u"SELECT count(*) FROM Events WHERE Note = 'beside'"_s).toInt(), 5);
        QCOMPARE(journal.count(u"Events"_s), 50'005);
    }

    // Ctrl+C or SIGTERM during a long import stops the reading itself, not only the commit at the
    // end: far from every entry is read, the target is as it was and no file is left.
    void stopSignalEndsALongImportEarly_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("existing");
        QTest::newRow("Ctrl+C, new journal") << SIGINT << false;
        QTest::newRow("Ctrl+C, existing journal") << SIGINT << true;
        QTest::newRow("SIGTERM, new journal") << SIGTERM << false;
    }
    void stopSignalEndsALongImportEarly() {
        QFETCH(int, signal);
        QFETCH(bool, existing);
        MadeSource source;
        source.themeRows = {{1, u"Работа"_s}};
        source.generated = 1'000'000;
        source.beforeEntry = [signal](qint64 n) {
            if (n == 100) {
                std::raise(signal);
            }
        };
        JournalFixture journal(existing);
        const QByteArray before = existing ? sha256(journal.path()) : QByteArray();
        const QStringList files = listing(journal.folder());

        const Result r = runFrom(source, journal.folder());
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(u"Interrupted"_s), qPrintable(r.err));
        QCOMPARE(r.out, QString());
        QVERIFY2(source.handedOut < 1000, qPrintable(QString::number(source.handedOut)));
        QCOMPARE(listing(journal.folder()), files);
        if (existing) {
            QCOMPARE(sha256(journal.path()), before);
        }
    }

    // Ctrl+C while the import waits for another program's write lock ends that wait at once, not
    // when the lock timeout runs out: the usual stop, the journal untouched.
    void stopSignalEndsTheWaitForALock() {
        JournalFixture journal;
        journal.addTheme(u"Работа"_s);
        const QByteArray before = sha256(journal.path());
        velmora::sqlite::Database writer = velmora::store::openJournal(journal.path());
        std::optional<velmora::sqlite::Transaction> held(std::in_place, writer);

        // Sent once the source is being read: the few entries are read long before it arrives,
        // so it finds the import waiting for the lock.
        std::thread sender;
        const auto join = qScopeGuard([&] {
            if (sender.joinable()) {
                sender.join();
            }
        });
        QElapsedTimer clock;
        const Result r = runImport(velmora::test::accessFixture(), journal.folder(), {},
                                   {.entries = [&](velmora::importing::ImportPhase, qint64, qint64) {
                                       if (!sender.joinable()) {
                                           clock.start();
                                           sender = std::thread([] {
                                               std::this_thread::sleep_for(std::chrono::milliseconds(300));
                                               ::kill(::getpid(), SIGINT);
                                           });
                                       }
                                   }});
        const qint64 took = clock.elapsed();
        held.reset();
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(u"Interrupted; the journal '%1' was left as it was"_s.arg(journal.path())),
                 qPrintable(r.err));
        QCOMPARE(r.out, QString());
        QVERIFY2(took < 3000, qPrintable(QString::number(took))); // the lock timeout is 5 s
        QCOMPARE(sha256(journal.path()), before);
        QCOMPARE(listing(journal.folder()), QStringList{u"db.mdb"_s});
    }

    // Themes meet by exact name only: blanks around a name make another name, kept as it is; of
    // target themes with equal names the first (lowest id) takes the entries, as the window picks it.
    void themesMeetByExactName() {
        JournalFixture journal;
        journal.addTheme(u"Работа"_s); // 1
        journal.addTheme(u"Работа"_s); // 2: the same name again
        journal.addTheme(u" Дом"_s);   // 3
        journal.addTheme(u"Дом"_s);    // 4
        MadeSource source;
        source.themeRows = {
            {10, u"Работа"_s}, {11, u" Работа"_s}, {12, u"Работа "_s}, {13, u" Дом"_s}, {14, u"Дом "_s}};
        for (qint32 theme = 10; theme <= 14; ++theme) {
            source.eventRows.push_back({theme, theme, 45413.0, std::nullopt});
        }
        const Result r = runFrom(source, journal.folder());
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(u"Themes:  5 read, 3 added, 2 matched"_s), qPrintable(r.out));
        QCOMPARE(journal.rows(u"SELECT id, Name FROM Themes WHERE id > 4 ORDER BY id"_s),
                 (Rows{{5, u" Работа"_s}, {6, u"Работа "_s}, {7, u"Дом "_s}}));
        QCOMPARE(journal.rows(u"SELECT Theme FROM Events ORDER BY id"_s), (Rows{{1}, {5}, {6}, {3}, {7}}));
    }

    // The report counts each oddity on its own line; the entries whose theme is gone are listed up
    // to ten and stored without a theme, never under a theme of the journal that has the old
    // number, nor one the user makes next in a new journal.
    void reportCountsEachOddity_data() {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<std::vector<Theme>>("themes");
        QTest::addColumn<std::vector<Event>>("events");
        QTest::addColumn<QString>("report");
        QTest::addColumn<Rows>("themeOfEach");
        const QString longName(60, u'д');
        QTest::newRow("every oddity once or twice")
            << false << std::vector<Theme>{{1, u"A"_s}, {2, longName}}
            << std::vector<Event>{{1, 1, 45413.0, u"plain"_s},
                                  {2, 99, 45413.5, std::nullopt},
                                  {3, std::nullopt, std::nullopt, u"no theme, no day"_s},
                                  {4, 2, -1.25, std::nullopt},
                                  {5, 3, std::nullopt, std::nullopt}}
            << u"Themes:  2 read, 2 added, 0 matched to themes of the same name\n"
               u"Entries: 5 read, 5 added\n"
               u"Oddities:\n"
               u"  entries with a time of day (the day was kept): 2\n"
               u"  entries without a date (stored without one; report --all and export --all list them last, "
               u"under «Без даты»): 2\n"
               u"  entries whose theme does not exist (stored without a theme): 2 "
               u"(entry 2 (old theme 99), entry 5 (old theme 3))\n"
               u"  theme names shortened to 50 characters: 1\n"_s
            << Rows{{1}, {QVariant()}, {QVariant()}, {2}, {QVariant()}};
        std::vector<Event> dangling;
        for (qint32 id = 1; id <= 12; ++id) {
            dangling.push_back({id, 1 + id, 45413.0, std::nullopt});
        }
        QTest::newRow("more dangling entries than are listed")
            << true << std::vector<Theme>{{1, u"A"_s}} << dangling
            << u"Themes:  1 read, 0 added, 1 matched to themes of the same name\n"
               u"Entries: 12 read, 12 added\n"
               u"Oddities:\n"
               u"  entries with a time of day (the day was kept): 0\n"
               u"  entries without a date (stored without one; report --all and export --all list them last, "
               u"under «Без даты»): 0\n"
               u"  entries whose theme does not exist (stored without a theme): 12 (entry 1 (old theme 2), "
               u"entry 2 (old theme 3), entry 3 (old theme 4), entry 4 (old theme 5), entry 5 (old theme 6), "
               u"entry 6 (old theme 7), entry 7 (old theme 8), entry 8 (old theme 9), entry 9 (old theme 10), "
               u"entry 10 (old theme 11), …)\n"
               u"  theme names shortened to 50 characters: 0\n"_s
            << Rows(12, std::vector<QVariant>{QVariant()});
    }
    void reportCountsEachOddity() {
        QFETCH(bool, existing);
        QFETCH(std::vector<Theme>, themes);
        QFETCH(std::vector<Event>, events);
        QFETCH(QString, report);
        QFETCH(Rows, themeOfEach);
        JournalFixture journal(existing);
        if (existing) {
            // Themes 1 to 3 here: the old numbers 2 and 3 must not land under B and C.
            journal.addTheme(u"A"_s);
            journal.addTheme(u"B"_s);
            journal.addTheme(u"C"_s);
        }
        MadeSource source;
        source.themeRows = themes;
        source.eventRows = events;
        const Result r = runFrom(source, journal.folder(), {.truncateNames = true});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out, report);
        QCOMPARE(journal.rows(u"SELECT Theme FROM Events ORDER BY id"_s), themeOfEach);
        // The user's next theme takes the next free number and no entry with it.
        journal.exec(u"INSERT INTO Themes(Name) VALUES ('next')"_s);
        QCOMPARE(journal.scalar(u"SELECT count(*) FROM Events WHERE Theme = (SELECT max(id) FROM Themes)"_s).toInt(),
                 0);
    }

    // What a killed import or init left is removed by the next one in the folder, even one that is
    // then refused; a file whose maker still runs (it holds the lock) stays.
    void leftoversGoUnlessHeld_data() {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<int>("code");
        QTest::newRow("refused import") << QStringList{u"import"_s, u"/no/such/old.mdb"_s} << 1;
        QTest::newRow("import") << QStringList{u"import"_s, velmora::test::accessFixture()} << 0;
        QTest::newRow("refused init") << QStringList{u"init"_s} << 1;
    }
    void leftoversGoUnlessHeld() {
        QFETCH(QStringList, command);
        QFETCH(int, code);
        JournalFixture journal(command.first() == u"init"_s);
        const QString dead = journal.folder() + u"db.mdb.importing-0123456789abcdef"_s;
        const QString live = journal.folder() + u"db.mdb.importing-fedcba9876543210"_s;
        const QString init = journal.folder() + u"db.mdb.init-00000000000000aa"_s;
        const QString orphan = journal.folder() + u"db.mdb.init-00000000000000bb-journal"_s;
        for (const QString& path : {dead, dead + u"-journal"_s, live, live + u"-journal"_s, init, orphan}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("left");
        }
        const int held = ::open(QFile::encodeName(live).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0);
        const auto release = qScopeGuard([held] { ::close(held); });
        QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);

        const Result r = runTool(command + QStringList{journal.folder()});
        QVERIFY2(r.code == code, qPrintable(r.err));
        for (const QString& path : {dead, dead + u"-journal"_s, init, orphan}) {
            QVERIFY2(r.err.contains(u"removed '%1', left behind by an import or init that was stopped\n"_s.arg(path)),
                     qPrintable(r.err));
        }
        QVERIFY2(!r.err.contains(live), qPrintable(r.err));
        const QStringList kept{u"db.mdb.importing-fedcba9876543210"_s, u"db.mdb.importing-fedcba9876543210-journal"_s};
        QCOMPARE(listing(journal.folder()),
                 code == 0 || command.first() == u"init"_s ? QStringList{u"db.mdb"_s} + kept : kept);
    }

    // Ctrl+C while a large file is hashed stops the hash between two chunks: far from the whole
    // file is read, and nothing is made.
    void stopSignalEndsTheHash() {
        const QString big = source(u"big.mdb"_s);
        QFile file(big);
        constexpr qint64 size = qint64(2) << 30;
        QVERIFY(file.resize(size)); // sparse: the pages after the fixture's read as zeros
        JournalFixture journal(false);
        qint64 calls = 0;
        qint64 lastDone = 0;
        const Result r = runImport(big, journal.folder(), {}, {.hashing = [&](qint64 done, qint64 total) {
                                       QCOMPARE(total, size);
                                       ++calls;
                                       lastDone = done;
                                       if (calls == 3) {
                                           std::raise(SIGINT);
                                       }
                                   }});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(u"Interrupted"_s), qPrintable(r.err));
        QCOMPARE(calls, 3);
        QVERIFY(lastDone < size);
        QCOMPARE(listing(journal.folder()), QStringList());
    }

    // The same from outside, as a user presses Ctrl+C: the tool, once it reads far beyond what the
    // reader needs (so it is hashing), gets SIGINT and ends with exit code 1, leaving nothing. The
    // file, as large as an Access file can be, is far from hashed by then.
    void ctrlCDuringTheHashEndsTheTool() {
        const QString big = source(u"huge.mdb"_s);
        QVERIFY(QFile(big).resize(qint64(2) << 30));
        JournalFixture journal(false);
        QProcess tool;
        tool.start(QString::fromUtf8(VELMORA_JOURNAL_TOOL), {u"import"_s, big, journal.folder()});
        QVERIFY(tool.waitForStarted());
        QFile io(u"/proc/%1/io"_s.arg(tool.processId()));
        qint64 read = 0;
        while (read < (qint64(64) << 20) && tool.state() == QProcess::Running) {
            if (io.open(QIODevice::ReadOnly)) {
                const QByteArray rchar = io.readLine().trimmed().mid(qsizetype(sizeof("rchar: ")) - 1);
                io.close();
                read = rchar.toLongLong();
            } else if (QFile::exists(io.fileName())) {
                QSKIP("this system does not let a test watch how much another process read");
            } else {
                break;
            }
            QTest::qWait(10);
        }
        QVERIFY2(tool.state() == QProcess::Running, tool.readAllStandardError().constData());
        QCOMPARE(::kill(static_cast<pid_t>(tool.processId()), SIGINT), 0);
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tool.exitCode(), 1);
        QVERIFY(QString::fromUtf8(tool.readAllStandardError()).contains(u"Interrupted"_s));
        QCOMPARE(listing(journal.folder()), QStringList());
    }

    // Whatever fails unforeseen, memory running out included, ends the import with an Error of one
    // line that says the target is as it was, and so it is.
    void unexpectedFailuresEndCleanly_data() {
        QTest::addColumn<bool>("outOfMemory");
        QTest::addColumn<bool>("existing");
        QTest::newRow("out of memory, new journal") << true << false;
        QTest::newRow("another exception, existing journal") << false << true;
    }
    void unexpectedFailuresEndCleanly() {
        QFETCH(bool, outOfMemory);
        QFETCH(bool, existing);
        MadeSource source;
        source.themeRows = {{1, u"Работа"_s}};
        source.generated = 100;
        source.beforeEntry = [outOfMemory](qint64 n) {
            if (n == 50) {
                if (outOfMemory) {
                    throw std::bad_alloc();
                }
                throw std::runtime_error("broken\nsource");
            }
        };
        JournalFixture journal(existing);
        const QByteArray before = existing ? sha256(journal.path()) : QByteArray();
        const QStringList files = listing(journal.folder());
        const Result r = runFrom(source, journal.folder());
        QCOMPARE(r.code, 1);
        QVERIFY2(!r.err.contains(u'\n'), qPrintable(r.err));
        QVERIFY2(r.err.startsWith(outOfMemory ? u"Out of memory; no journal was made"_s
                                              : u"Unexpected failure: broken source; the journal"_s),
                 qPrintable(r.err));
        QCOMPARE(listing(journal.folder()), files);
        if (existing) {
            QCOMPARE(sha256(journal.path()), before);
        }
    }

    // The frame's own catch: a command that throws anything still ends with a line and exit code 1.
    void commandsLetNoExceptionOut() {
        class Throwing : public velmora::tool::Command {
        public:
            Throwing() : Command({.name = u"throwing"_s}) {}

        protected:
            int run(const velmora::tool::Arguments&, velmora::tool::Streams) override { throw std::bad_alloc(); }
        };
        QString out;
        QString err;
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        Throwing command;
        QCOMPARE(command.execute({}, {outStream, errStream}), 1);
        errStream.flush();
        QCOMPARE(err, u"velmora-journal: Out of memory\n"_s);
    }

    // --verbose lets the reading library's own warnings through; without it only our line shows.
    void verboseShowsTheLibrarysMessages() {
        // A version byte the library does not know: it says so on standard error.
        const QString old = source(u"version.mdb"_s);
        QFile file(old);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(0x14));
        QCOMPARE(file.write("\xfe", 1), 1);
        file.close();
        JournalFixture journal(false);
        const Result quiet = runTool({u"import"_s, old, journal.folder()});
        const Result verbose = runTool({u"import"_s, u"--verbose"_s, old, journal.folder()});
        QCOMPARE(quiet.code, 1);
        QCOMPARE(verbose.code, 1);
        QVERIFY2(quiet.err.startsWith(u"velmora-journal: "_s) && quiet.err.count(u'\n') == 1, qPrintable(quiet.err));
        QVERIFY2(verbose.err.endsWith(quiet.err) && verbose.err.size() > quiet.err.size(), qPrintable(verbose.err));
        QCOMPARE(listing(journal.folder()), QStringList());
    }

    // A file larger than any Access file is refused before anything reads it; a source named with
    // bytes that are no valid UTF-8 is the file the user named, and messages show those bytes.
    void sourcesAsTheUserNamesThem_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");
        QTest::newRow("3 GiB, sparse") << u"big.mdb"_s << (qint64(3) << 30) << 1
                                       << u"big.mdb' is 3072 MiB, larger than any Access file can be (2048 MiB)\n"_s;
        QTest::newRow("name no valid UTF-8") << u"old\\377.mdb"_s << qint64(0) << 0 << QString();
        QTest::newRow("missing, name no valid UTF-8")
            << u"gone\\377\\n.mdb"_s << qint64(-1) << 1 << u"gone\\xff\\x0a.mdb' does not exist\n"_s;
    }
    void sourcesAsTheUserNamesThem() {
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFETCH(int, code);
        QFETCH(QString, says);
        const velmora::test::ByteNamedFolder folder;
        QVERIFY(folder.made());
        // The shell makes the name's bytes; the tool gets them as they are.
        if (size >= 0) {
            const velmora::test::Run copy = velmora::test::run(
                u"/bin/sh"_s,
                {u"-c"_s,
                 u"f=\"$1/$(printf 'bad\\377dir')/$(printf \"$2\")\" && cp \"$0\" \"$f\" && truncate -s \"$3\" \"$f\""_s,
                 velmora::test::accessFixture(), folder.top(), name,
                 QString::number(size > 0 ? size : QFileInfo(velmora::test::accessFixture()).size())});
            QVERIFY2(copy.code == 0, qPrintable(copy.err));
        }
        JournalFixture journal(false);
        const velmora::test::Run r = velmora::test::run(
            u"/bin/sh"_s, {u"-c"_s, u"exec \"$0\" import \"$1/$(printf 'bad\\377dir')/$(printf \"$2\")\" \"$3\""_s,
                           QString::fromUtf8(VELMORA_JOURNAL_TOOL), folder.top(), name, journal.folder()});
        QVERIFY2(r.code == code, qPrintable(r.err));
        if (code == 0) {
            QCOMPARE(journal.count(u"Events"_s), 5);
            QCOMPARE(journal.scalar(u"SELECT hex(CAST(FileName AS BLOB)) FROM Imports"_s).toString(),
                     u"6F006C006400FFDC2E006D0064006200"_s);
        } else {
            QVERIFY2(r.err.endsWith(says) && r.err.count(u'\n') == 1, qPrintable(r.err));
            QCOMPARE(listing(journal.folder()), QStringList());
        }
    }

    // A folder whose name is no valid UTF-8 is the folder the user named, byte for byte.
    void importIntoAFolderNamedWithAnyBytes() {
        const velmora::test::ByteNamedFolder byteNamed;
        QVERIFY(byteNamed.made());
        const QByteArray& folder = byteNamed.path();
        QProcess run;
        run.start(u"/bin/sh"_s,
                  {u"-c"_s, u"exec \"$0\" import \"$1\" \"$2/$(printf 'bad\\377dir')\""_s,
                   QString::fromUtf8(VELMORA_JOURNAL_TOOL), velmora::test::accessFixture(), byteNamed.top()});
        QVERIFY(run.waitForFinished(30000));
        QVERIFY2(run.exitCode() == 0, run.readAllStandardError().constData());
        struct stat st {};
        QCOMPARE(::stat((folder + "/db.mdb").constData(), &st), 0);
        QVERIFY(st.st_size > 0);
    }

    // An Access file where the journal should be: the window's box and the import's refusal each
    // end with a command that, pasted into a shell as it stands, brings the file across.
    void adviceRunsAsGiven_data() {
        QTest::addColumn<bool>("window");
        QTest::newRow("the window's box") << true;
        QTest::newRow("the import's refusal") << false;
    }
    void adviceRunsAsGiven() {
        QFETCH(bool, window);
        JournalFixture journal(false, u"it's a \"journal\" $HOME"_s);
        velmora::test::copyAccessFixture(journal.path());
        // The tool beside the journal, as installed; the window names it by its full path.
        QVERIFY(QFile::link(QString::fromUtf8(VELMORA_JOURNAL_TOOL), journal.folder() + u"velmora-journal"_s));
        QString advice;
        if (window) {
            try {
                velmora::store::openJournal(journal.path());
                QFAIL("an Access file was opened as a journal");
            } catch (const velmora::Error& e) {
                advice = velmora::advice::advisedMessage(e).section(u'\n', -1);
            }
            QVERIFY2(advice.startsWith(velmora::advice::shellQuoted(journal.folder() + u"velmora-journal"_s)),
                     qPrintable(advice));
        } else {
            const Result r = runTool({u"import"_s, velmora::test::accessFixture(), journal.folder()});
            QCOMPARE(r.code, 1);
            advice = r.err.section(u"then run: "_s, 1).trimmed();
            QVERIFY2(advice.startsWith(velmora::advice::shellQuoted(QString::fromUtf8(VELMORA_JOURNAL_TOOL))),
                     qPrintable(r.err));
        }
        QVERIFY(QFile::rename(journal.path(), journal.folder() + u"old.mdb"_s));
        const velmora::test::Run r = velmora::test::run(u"/bin/bash"_s, {u"-c"_s, advice});
        QVERIFY2(r.code == 0, qPrintable(advice + u'\n' + r.err));
        QCOMPARE(journal.count(u"Events"_s), 5);
    }

    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");
        const QString fixture = velmora::test::accessFixture();
        QTest::newRow("help") << QStringList{u"import"_s, u"--help"_s} << 0 << u"--truncate-names"_s;
        QTest::newRow("listed") << QStringList{u"--help"_s} << 0 << u"import "_s;
        QTest::newRow("no file") << QStringList{u"import"_s} << 2 << u"Usage: velmora-journal import"_s;
        QTest::newRow("unknown option") << QStringList{u"import"_s, u"--force"_s, fixture} << 2
                                        << u"unknown option '--force'"_s;
        QTest::newRow("three words") << QStringList{u"import"_s, fixture, u"/tmp"_s, u"extra"_s} << 2 << u"Usage"_s;
        QTest::newRow("missing file") << QStringList{u"import"_s, u"/no/such/old.mdb"_s, u"/tmp"_s} << 1
                                      << u"'/no/such/old.mdb' does not exist"_s;
        QTest::newRow("missing folder") << QStringList{u"import"_s, fixture, u"/no/such/folder"_s} << 1
                                        << u"'/no/such/folder' is not a folder"_s;
    }
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, says);
        const Result r = runTool(arguments);
        QCOMPARE(r.code, code);
        QVERIFY2((r.out + r.err).contains(says), qPrintable(r.out + r.err));
    }

    void commandLineRefusesWhatIsNoAccessJournal() {
        JournalFixture journal;
        const QString text = sources_.filePath(u"notes.txt"_s);
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("id,Theme,Date,Note\n");
        file.close();
        Result r = runTool({u"import"_s, text, journal.folder()});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(u"is not an Access database"_s), qPrintable(r.err));

        // An Access file where the journal should be is not written into.
        JournalFixture accessTarget(false);
        velmora::test::copyAccessFixture(accessTarget.path());
        const QByteArray before = sha256(accessTarget.path());
        r = runTool({u"import"_s, velmora::test::accessFixture(), accessTarget.folder()});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(u"is itself a journal in the old Access format. Rename it to old.mdb"_s),
                 qPrintable(r.err));
        QCOMPARE(sha256(accessTarget.path()), before);
        // The advice works as given.
        QVERIFY(QFile::rename(accessTarget.path(), accessTarget.folder() + u"old.mdb"_s));
        r = runTool({u"import"_s, accessTarget.folder() + u"old.mdb"_s, accessTarget.folder()});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(accessTarget.count(u"Events"_s), 5);
    }

    void commandLineImportsAndReports() {
        JournalFixture journal(false, u"Журнал 'x'"_s);
        const Result r = runTool({u"import"_s, velmora::test::accessFixture(), journal.folder()});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // No progress: standard error is no terminal here.
        QCOMPARE(r.err, QString());
        QVERIFY2(r.out.contains(u"Entries: 5 read, 5 added"_s), qPrintable(r.out));
        QCOMPARE(journal.count(u"Events"_s), 5);
    }
};

QTEST_GUILESS_MAIN(TestImport)
#include "tst_import.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// Power cuts at every moment of real runs. Each run's file operations are recorded by a shim
// loaded into the child; every state the folder could be found in after a cut at any of them
// (crashreplay.h says which, under a strict and an ordered model of the disk) is then opened as
// the programs open it and checked: the file is sound, nothing the run reported done is lost,
// nothing is stored twice, and what is left is something the next run can handle.
//
// The checker proves itself in the same run: an Add at synchronous=FULL (the rollback journal's
// removal is never synced, so it can come back and undo a reported entry) and at OFF must be
// caught losing an entry, or the checker is broken and the test fails.
#include "crashreplay.h"

#include "common/errors.h"
#include "store/journalfile.h"
#include "store/settings.h"
#include "store/sqlite.h"
#include "support/journalfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <map>

using namespace Qt::Literals::StringLiterals;
using namespace velmora;
using namespace velmora::test;

namespace {

// Entries long enough to spill into overflow pages, so that one Add writes several pages of
// the file and a torn write shows.
constexpr int kAdds = 2;
constexpr int kNoteLength = 3000;
constexpr quint32 kSeed = 20260315;

enum class Fault { None, Lost, Doubled, Broken, Partial, Stuck };

const char* faultName(Fault f) {
    switch (f) {
    case Fault::None:
        return "none";
    case Fault::Lost:
        return "lost";
    case Fault::Doubled:
        return "doubled";
    case Fault::Broken:
        return "broken";
    case Fault::Partial:
        return "partial";
    case Fault::Stuck:
        return "stuck";
    }
    return "?";
}

struct Verdict {
    Fault fault = Fault::None;
    QString why;
};

struct Tally {
    qint64 states = 0;
    std::map<Fault, qint64> faults;
    QStringList examples;

    qint64 total() const {
        qint64 n = 0;
        for (const auto& [kind, count] : faults) {
            n += count;
        }
        return n;
    }
    QString summary() const {
        QStringList parts;
        for (const auto& [kind, count] : faults) {
            parts << u"%1 %2"_s.arg(count).arg(QString::fromLatin1(faultName(kind)));
        }
        return parts.isEmpty() ? QString() : u" ("_s + parts.join(u", "_s) + u')';
    }
};

QString expectedNote(int n) {
    return u"note %1 "_s.arg(n).leftJustified(kNoteLength, QChar(u'ж'));
}

QString integrityOf(sqlite::Database& db) {
    QStringList problems;
    sqlite::Statement check(db, u"PRAGMA integrity_check"_s);
    while (check.step()) {
        problems << check.text(0);
    }
    return problems.join(u"; "_s);
}

qint64 countOf(sqlite::Database& db, const QString& table) {
    sqlite::Statement count(db, u"SELECT count(*) FROM %1"_s.arg(table));
    return count.step() ? count.int64(0) : -1;
}

// A journal as init makes it: sound, both tables with their columns, no rows.
Verdict wholeEmptyJournal(const QString& path, const std::vector<store::JournalColumn>& columns) {
    try {
        auto db = store::openJournal(path);
        if (const QString integrity = integrityOf(db); integrity != u"ok"_s) {
            return {Fault::Broken, integrity};
        }
        const auto found = store::checkJournalColumns(db);
        const bool same =
            std::equal(found.begin(), found.end(), columns.begin(), columns.end(), [](const auto& a, const auto& b) {
                return a.table == b.table && a.name == b.name && a.declaredType == b.declaredType;
            });
        if (!same) {
            return {Fault::Partial, u"a journal without all its tables and columns (%1 columns)"_s.arg(found.size())};
        }
        if (countOf(db, u"Events"_s) != 0 || countOf(db, u"Themes"_s) != 0) {
            return {Fault::Partial, u"a new journal with rows in it"_s};
        }
    } catch (const Error& e) {
        return {Fault::Broken, e.message()};
    }
    return {};
}

} // namespace

class TestCrashStates : public QObject {
    Q_OBJECT

    QTemporaryDir work_;
    // Where each state is rebuilt and opened: in memory where it can be, since opening a state
    // may roll a journal back and sync, and thousands of them would wait on the disk for nothing.
    QTemporaryDir stateDir_{QFileInfo(u"/dev/shm"_s).isWritable() ? u"/dev/shm/velmora-states-XXXXXX"_s
                                                                  : QDir::tempPath() + u"/velmora-states-XXXXXX"_s};
    std::vector<store::JournalColumn> columns_;

    // Runs `program` on the folder `root` with the recorder loaded; `start` is what it held before.
    std::optional<Recording> record(const QString& program, const QStringList& args, const QString& root,
                                    const QString& syncLevel = QString()) {
        static int runs = 0;
        const QString log = work_.filePath(u"run%1.log"_s.arg(++runs));
        const FolderState start = readFolder(root);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"LD_PRELOAD"_s, QStringLiteral(VELMORA_FSRECORD));
        env.insert(u"VELMORA_FSRECORD_ROOT"_s, root);
        env.insert(u"VELMORA_FSRECORD_LOG"_s, log);
        if (!syncLevel.isEmpty()) {
            env.insert(u"VELMORA_CRASHSTATE_SYNC"_s, syncLevel);
        }
        child.setProcessEnvironment(env);
        child.start(program, args);
        if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            qWarning("the run failed: %s", child.readAllStandardError().constData());
            return std::nullopt;
        }
        QString error;
        auto recording = Recording::load(log, root, start, error);
        if (!recording) {
            qWarning("%s", qUtf8Printable(error));
        }
        return recording;
    }

    // Every state of the run under `model`, each checked in a folder of its own.
    Tally replay(const Recording& run, CutModel model,
                 const std::function<Verdict(const QString&, const CutState&)>& check) {
        Tally tally;
        const QString folder = stateDir_.path() + u"/"_s;
        tally.states = run.forEachState(model, kSeed, [&](const CutState& state) {
            if (!materialize(state.files, folder)) {
                qFatal("cannot write a state into %s", qUtf8Printable(folder));
            }
            const Verdict verdict = check(folder, state);
            if (verdict.fault != Fault::None) {
                ++tally.faults[verdict.fault];
                if (tally.examples.size() < 3) {
                    QStringList names;
                    for (const auto& [name, bytes] : state.files) {
                        names << u"%1 (%2 bytes)"_s.arg(name).arg(bytes.size());
                    }
                    tally.examples << u"after operation %1 of %2 [%3]: %4: %5"_s.arg(state.cut)
                                          .arg(run.operations())
                                          .arg(names.join(u", "_s), QString::fromLatin1(faultName(verdict.fault)),
                                               verdict.why);
                }
            }
        });
        return tally;
    }

    static void report(const QString& run, CutModel model, const Tally& tally) {
        qInfo("crash states: %s, %s model: %lld checked, %lld faults%s", qUtf8Printable(run),
              model == CutModel::Strict ? "strict" : "ordered", tally.states, tally.total(),
              qUtf8Printable(tally.summary()));
        for (const QString& example : tally.examples) {
            qInfo("  %s", qUtf8Printable(example));
        }
    }

private slots:
    void initTestCase() {
        QVERIFY(work_.isValid() && stateDir_.isValid());
        const QString reference = work_.filePath(u"reference.mdb"_s);
        store::createJournal(reference);
        auto db = store::openJournal(reference);
        columns_ = store::checkJournalColumns(db);
        QVERIFY(!columns_.empty());
    }

    // An Add through the store's own path, at the sync level the store sets and at two weaker
    // ones that the checker must catch.
    void addStates_data() {
        QTest::addColumn<QString>("level");
        QTest::newRow("as stored (EXTRA)") << QString();
        QTest::newRow("calibration: FULL") << u"FULL"_s;
        QTest::newRow("calibration: OFF") << u"OFF"_s;
    }
    void addStates() {
        QFETCH(QString, level);
        JournalFixture journal;
        journal.exec(u"INSERT INTO Events (Date, Note) VALUES ('2026-03-14', 'before')"_s);
        const QString root = QFileInfo(journal.folder()).canonicalFilePath();
        const auto run = record(QStringLiteral(VELMORA_ADD_DRIVER),
                                {root + u'/', QString::number(kAdds), QString::number(kNoteLength)}, root, level);
        QVERIFY(run);
        std::vector<qint64> ids;
        for (const auto& [index, line] : run->outputs()) {
            QVERIFY2(line.startsWith(u"added "_s), qUtf8Printable(line));
            ids.push_back(line.mid(6).toLongLong());
        }
        QCOMPARE(ids.size(), std::size_t(kAdds));

        const auto check = [&](const QString& folder, const CutState& state) -> Verdict {
            std::map<QString, std::vector<qint64>> idsByNote;
            try {
                auto db = store::openJournal(folder + u"db.mdb"_s);
                if (const QString integrity = integrityOf(db); integrity != u"ok"_s) {
                    return {Fault::Broken, integrity};
                }
                sqlite::Statement rows(db, u"SELECT id, Note FROM Events"_s);
                while (rows.step()) {
                    idsByNote[rows.text(1)].push_back(rows.int64(0));
                }
            } catch (const Error& e) {
                return {Fault::Broken, e.message()};
            }
            if (idsByNote[u"before"_s].size() != 1) {
                return {Fault::Lost, u"the entry stored before the run"_s};
            }
            for (int n = 0; n < kAdds; ++n) {
                const auto& found = idsByNote[expectedNote(n)];
                if (found.size() > 1) {
                    return {Fault::Doubled, u"entry %1 is stored %2 times"_s.arg(n).arg(found.size())};
                }
                const bool reported = n < state.outputs;
                if (reported && (found.empty() || found.front() != ids[std::size_t(n)])) {
                    return {Fault::Lost, u"entry %1 was reported stored as id %2"_s.arg(n).arg(ids[std::size_t(n)])};
                }
            }
            return {};
        };
        const QString name = level.isEmpty() ? u"add"_s : u"add at synchronous=%1"_s.arg(level);
        for (const CutModel model : {CutModel::Strict, CutModel::Ordered}) {
            const Tally tally = replay(*run, model, check);
            report(name, model, tally);
            QVERIFY(tally.states > kAdds);
            if (level.isEmpty()) {
                QVERIFY2(tally.total() == 0, qUtf8Printable(tally.examples.join(u"\n"_s)));
            } else if (level == u"FULL"_s) {
                QVERIFY2(tally.faults.count(Fault::Lost) != 0, "the checker missed what FULL loses");
            } else {
                QVERIFY2(tally.faults.count(Fault::Lost) + tally.faults.count(Fault::Broken) != 0,
                         "the checker missed what OFF loses");
            }
        }
    }

    // Settings written as a team push keeps its record: at every moment the journal is sound and
    // its entries there, and the settings are one write's whole, the last one reported or, since
    // such a write is not made to outlast a cut, the one before it; and the next write goes.
    void settingsStates() {
        constexpr int kRounds = 3;
        JournalFixture journal;
        journal.exec(u"INSERT INTO Events (Date, Note) VALUES ('2026-03-14', 'before')"_s);
        const QString root = QFileInfo(journal.folder()).canonicalFilePath();
        const auto run = record(QStringLiteral(VELMORA_SETTINGS_DRIVER),
                                {root + u'/', QString::number(kRounds), QString::number(kNoteLength)}, root);
        QVERIFY(run);
        QCOMPARE(run->outputs().size(), std::size_t(kRounds));

        const auto check = [&](const QString& folder, const CutState& state) -> Verdict {
            const QString path = folder + u"db.mdb"_s;
            try {
                auto db = store::openJournal(path);
                if (const QString integrity = integrityOf(db); integrity != u"ok"_s) {
                    return {Fault::Broken, integrity};
                }
                sqlite::Statement before(db, u"SELECT count(*) FROM Events WHERE Note = 'before'"_s);
                if (!before.step() || before.int64(0) != 1) {
                    return {Fault::Lost, u"the entry stored before the run"_s};
                }
                const std::optional<QString> round = store::readSetting(db, u"Round"_s);
                const std::optional<QString> filler = store::readSetting(db, u"Filler"_s);
                const int n = round ? round->toInt() : 0;
                if (round.has_value() != filler.has_value() ||
                    (round && *filler != QString(kNoteLength, QChar(u'ж')) + *round)) {
                    return {Fault::Partial, u"round %1 is there in part"_s.arg(n)};
                }
                if (n < state.outputs - 1) {
                    return {Fault::Lost, u"round %1 is there after round %2 was reported"_s.arg(n).arg(state.outputs)};
                }
            } catch (const Error& e) {
                return {Fault::Broken, e.message()};
            }
            try {
                store::writeSettings(path, {{u"Round"_s, u"next"_s}});
            } catch (const Error& e) {
                return {Fault::Stuck, u"the next write failed: "_s + e.message()};
            }
            return {};
        };
        for (const CutModel model : {CutModel::Strict, CutModel::Ordered}) {
            const Tally tally = replay(*run, model, check);
            report(u"settings kept whole"_s, model, tally);
            QVERIFY(tally.states > kRounds);
            QVERIFY2(tally.total() == 0, qUtf8Printable(tally.examples.join(u"\n"_s)));
        }
    }

    // velmora-journal init: no journal (or the old empty file) or a whole one, at every moment;
    // the whole one once init said so; and whatever is left, the next init makes a journal.
    void initStates_data() {
        QTest::addColumn<bool>("overEmptyFile");
        QTest::newRow("in an empty folder") << false;
        QTest::newRow("over a 0-byte db.mdb") << true;
    }
    void initStates() {
        QFETCH(bool, overEmptyFile);
        JournalFixture journal(false);
        if (overEmptyFile) {
            QFile empty(journal.path());
            QVERIFY(empty.open(QIODevice::WriteOnly));
        }
        const QString root = QFileInfo(journal.folder()).canonicalFilePath();
        const auto run = record(QStringLiteral(VELMORA_JOURNAL_TOOL), {u"init"_s, root}, root);
        QVERIFY(run);
        QCOMPARE(run->outputs().size(), std::size_t(1));
        QVERIFY(run->outputs().front().second.startsWith(u"Created the journal"_s));

        const auto check = [&](const QString& folder, const CutState& state) -> Verdict {
            const QString path = folder + u"db.mdb"_s;
            const QFileInfo file(path);
            const bool reported = state.outputs > 0;
            if (file.exists() && file.size() > 0) {
                return wholeEmptyJournal(path, columns_);
            }
            if (reported) {
                return {Fault::Lost, u"init said it made the journal, and there is none"_s};
            }
            if (file.exists() && !overEmptyFile) {
                return {Fault::Partial, u"an empty db.mdb appeared"_s};
            }
            // Whatever the cut left beside it, the next init must make a whole journal.
            try {
                store::createJournal(path);
            } catch (const Error& e) {
                return {Fault::Stuck, u"the next init failed: "_s + e.message()};
            }
            const Verdict next = wholeEmptyJournal(path, columns_);
            return next.fault == Fault::None ? next : Verdict{Fault::Stuck, u"the next init: "_s + next.why};
        };
        const QString name = overEmptyFile ? u"init over an empty file"_s : u"init"_s;
        for (const CutModel model : {CutModel::Strict, CutModel::Ordered}) {
            const Tally tally = replay(*run, model, check);
            report(name, model, tally);
            QVERIFY(tally.states > 1);
            QVERIFY2(tally.total() == 0, qUtf8Printable(tally.examples.join(u"\n"_s)));
        }
    }

    // velmora-journal import of the shared Access journal, into a new and into an existing journal:
    // all or nothing at every moment, and all once it said so.
    void importStates_data() {
        QTest::addColumn<bool>("intoExisting");
        QTest::newRow("into a new journal") << false;
        QTest::newRow("into an existing journal") << true;
    }
    void importStates() {
        QFETCH(bool, intoExisting);
        const QString source = QStringLiteral(VELMORA_FIXTURES) + u"/access-journal.mdb"_s;
        if (!QFile::exists(source)) {
            QSKIP("the shared fixture access-journal.mdb is absent (expected in ../shared/fixtures beside the clone)");
        }
        // What a complete import adds, from a run without the recorder.
        JournalFixture reference(intoExisting);
        QProcess plain;
        plain.start(QStringLiteral(VELMORA_JOURNAL_TOOL), {u"import"_s, source, reference.folder()});
        QVERIFY(plain.waitForFinished(60000) && plain.exitCode() == 0);
        const qint64 events = reference.count(u"Events"_s);
        const qint64 themes = reference.count(u"Themes"_s);
        QVERIFY(events > 0);

        JournalFixture journal(intoExisting);
        const QString root = QFileInfo(journal.folder()).canonicalFilePath();
        const auto run = record(QStringLiteral(VELMORA_JOURNAL_TOOL), {u"import"_s, source, root}, root);
        QVERIFY(run);
        const auto check = [&](const QString& folder, const CutState& state) -> Verdict {
            const QString path = folder + u"db.mdb"_s;
            bool reported = false;
            for (int i = 0; i < state.outputs; ++i) {
                reported = reported || run->outputs()[std::size_t(i)].second.startsWith(u"Imported"_s);
            }
            if (!QFileInfo::exists(path)) {
                return intoExisting || reported ? Verdict{Fault::Lost, u"no journal"_s} : Verdict{};
            }
            try {
                auto db = store::openJournal(path);
                if (const QString integrity = integrityOf(db); integrity != u"ok"_s) {
                    return {Fault::Broken, integrity};
                }
                const qint64 e = countOf(db, u"Events"_s);
                const qint64 t = countOf(db, u"Themes"_s);
                const bool none = intoExisting && e == 0 && t == 0;
                const bool all = e == events && t == themes;
                if (!all && (!none || reported)) {
                    return {reported ? Fault::Lost : Fault::Partial, u"%1 entries and %2 themes"_s.arg(e).arg(t)};
                }
            } catch (const Error& e) {
                return {Fault::Broken, e.message()};
            }
            return {};
        };
        const QString name = intoExisting ? u"import into an existing journal"_s : u"import into a new journal"_s;
        for (const CutModel model : {CutModel::Strict, CutModel::Ordered}) {
            const Tally tally = replay(*run, model, check);
            report(name, model, tally);
            QVERIFY2(tally.total() == 0, qUtf8Printable(tally.examples.join(u"\n"_s)));
        }
    }

    // export -o FILE and backup FILE over an older FILE: at every moment FILE is the old one or the
    // whole new one, and the new one once the tool said it was done.
    void outputFileStates_data() {
        QTest::addColumn<QStringList>("arguments"); // FILE for the output, FOLDER for the journal's
        QTest::newRow("export -o FILE") << QStringList{u"export"_s, u"--all"_s, u"--format"_s, u"csv"_s,
                                                       u"-o"_s,     u"FILE"_s,  u"FOLDER"_s};
        QTest::newRow("backup FILE") << QStringList{u"backup"_s, u"FILE"_s, u"FOLDER"_s};
    }
    void outputFileStates() {
        QFETCH(QStringList, arguments);
        const bool backup = arguments.constFirst() == u"backup"_s;
        const QByteArray old("the older copy\n");
        JournalFixture journal;
        journal.exec(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
                     u"INSERT INTO Events (Date, Note) SELECT '2026-03-14', printf('%.3000c', 'x') FROM n"_s);
        const QString root = QFileInfo(journal.folder()).canonicalFilePath();
        const auto write = [](const QString& path, const QByteArray& bytes) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
        QVERIFY(write(root + u"/out"_s, old));

        // What a whole export writes, from a run without the recorder.
        QByteArray exported;
        if (!backup) {
            QProcess plain;
            plain.start(QStringLiteral(VELMORA_JOURNAL_TOOL),
                        QStringList(arguments)
                            .replaceInStrings(u"FILE"_s, work_.filePath(u"export.csv"_s))
                            .replaceInStrings(u"FOLDER"_s, root));
            QVERIFY(plain.waitForFinished(60000) && plain.exitCode() == 0);
            QFile file(work_.filePath(u"export.csv"_s));
            QVERIFY(file.open(QIODevice::ReadOnly));
            exported = file.readAll();
            QVERIFY(exported.size() > 20 * 3000);
        }

        const auto run =
            record(QStringLiteral(VELMORA_JOURNAL_TOOL),
                   arguments.replaceInStrings(u"FILE"_s, root + u"/out"_s).replaceInStrings(u"FOLDER"_s, root), root);
        QVERIFY(run);
        int whole = 0; // states with the new FILE in place
        const auto check = [&](const QString& folder, const CutState& state) -> Verdict {
            // Export says nothing on success: its exit is its word.
            const bool reported = backup ? state.outputs > 0 : state.cut == run->operations();
            QFile file(folder + u"out"_s);
            if (!file.open(QIODevice::ReadOnly)) {
                return {Fault::Lost, u"no FILE"_s};
            }
            const QByteArray bytes = file.readAll();
            file.close();
            if (bytes == old) {
                return reported ? Verdict{Fault::Lost, u"the tool said it was done, and FILE is the old one"_s}
                                : Verdict{};
            }
            if (!backup) {
                if (bytes != exported) {
                    return {Fault::Partial, u"FILE holds %1 bytes"_s.arg(bytes.size())};
                }
                ++whole;
                return {};
            }
            try {
                auto db = sqlite::Database::open(folder + u"out"_s, sqlite::OpenMode::ReadOnly);
                if (const QString integrity = integrityOf(db); integrity != u"ok"_s) {
                    return {Fault::Broken, integrity};
                }
                if (const qint64 n = countOf(db, u"Events"_s); n != 20) {
                    return {Fault::Partial, u"the copy holds %1 entries"_s.arg(n)};
                }
            } catch (const Error& e) {
                return {Fault::Broken, e.message()};
            }
            ++whole;
            return {};
        };
        for (const CutModel model : {CutModel::Strict, CutModel::Ordered}) {
            whole = 0;
            const Tally tally = replay(*run, model, check);
            report(arguments.constFirst(), model, tally);
            // Even under the strict model the new FILE is found once the run is over: its name is synced.
            QVERIFY(whole > 0);
            QVERIFY2(tally.total() == 0, qUtf8Printable(tally.examples.join(u"\n"_s)));
        }
    }
};

QTEST_GUILESS_MAIN(TestCrashStates)
#include "tst_crashstates.moc"

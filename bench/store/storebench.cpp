// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-bench-store: what the journal's size costs at start-up, and what a Post costs over
// the bare SQLite insert it comes down to. Each figure is the median of many interleaved runs,
// with the page cache warm for both sides of a ratio.
#include "common/errors.h"
#include "common/measure.h"
#include "common/samplenotes.h"
#include "store/connectionstring.h"
#include "store/journalcomponents.h"
#include "store/journalfile.h"
#include "store/sqlite.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <utility>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace velmora::store;
namespace sqlite = velmora::sqlite;

namespace {

// The warm-up rounds run the same work as the measured rounds but pass no Samples, so they only
// warm the page cache and SQLite before any time is kept.
constexpr int kOpenWarmUp = 20;
constexpr int kOpenRuns = 200;
constexpr int kWriteWarmUp = 10;
constexpr int kWriteRuns = 200;

// A goal is met when the ratio of medians is at most this value. For example, an open ratio of
// 1.04 is met and 1.06 is missed, while a Post taking 1.2 times the bare insert is still met.
constexpr double kOpenGoal = 1.05;
constexpr double kWriteGoal = 1.2;

using velmora::bench::Clock;
using velmora::bench::interleave;
using velmora::bench::microseconds;
using velmora::bench::sampleNotes;
using velmora::bench::Samples;

// The program's data components, wired as the main window opens them.
struct ProgramStore : JournalComponents {
    // BothTables opens both tables after connecting. TablesWithoutThemeRows opens them but TTbl
    // skips reading its rows. NoTables sets no afterConnect hook, so connecting alone is timed.
    enum class Open { BothTables, TablesWithoutThemeRows, NoTables };

    // The afterConnect lambda captures this. The store must therefore still exist when
    // setConnected(true) runs, which holds because every caller keeps it as a local.
    ProgramStore(const QString& folder, Open open) {
        TTbl.setReadsRows(open != Open::TablesWithoutThemeRows);
        Connect.setConnectionString(buildConnectionString(folder));
        if (open != Open::NoTables) {
            Connect.afterConnect = [this] { openTables(); };
        }
    }
};

// The time of Connected := true, which opens the tables in afterConnect. Building and tearing
// down the components stays outside: neither touches the journal.
double timeConnect(const QString& folder, ProgramStore::Open open) {
    // Construction happens before the clock starts and destruction after it stops, so only the
    // connect and the opening of tables are timed.
    ProgramStore store(folder, open);
    const auto start = Clock::now();
    store.Connect.setConnected(true);
    return microseconds(Clock::now() - start);
}

// The journal is opened before the clock starts, so only journalIsReadOnly is measured. A
// read-only result aborts the run, because the write half later appends rows to this same large
// journal.
double timeReadOnlyCheck(const QString& path) {
    sqlite::Database db = openJournal(path);
    const auto start = Clock::now();
    const bool readOnly = journalIsReadOnly(db, path);
    const double elapsed = microseconds(Clock::now() - start);
    if (readOnly) {
        throw velmora::EDatabaseError(u"the journal '%1' cannot be written"_s.arg(path));
    }
    return elapsed;
}

// Converts microseconds to milliseconds with three decimals, e.g. 2500 becomes "2.500 ms".
QString ms(double us) {
    return QString::number(us / 1000.0, 'f', 3) + u" ms"_s;
}

QString line(const QString& label, const Samples& s) {
    return u"%1: median %2, min %3 (%4 runs)"_s.arg(label, ms(s.median()), ms(s.min())).arg(s.size());
}

QString ratioLine(const QString& label, double ratio, double goal) {
    return u"%1: %2 (goal <= %3) %4"_s.arg(label, QString::number(ratio, 'f', 2), QString::number(goal, 'f', 2),
                                           ratio <= goal ? u"met"_s : u"MISSED"_s);
}

// Opens a fresh read-only connection each time, so the count reflects only what other connections
// have committed. It yields 0 when the query returns no row.
qint64 scalar(const QString& path, const QString& sql) {
    auto db = sqlite::Database::open(path, sqlite::OpenMode::ReadOnly);
    sqlite::Statement stmt(db, sql);
    return stmt.step() ? stmt.int64(0) : 0;
}

// Finalizes the bare insert statement when run returns or throws.
struct StatementDeleter {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};

int run(const QString& emptyFolder, const QString& largeFolder, QTextStream& out) {
    // The folder already ends in '/' because folderArgument adds it.
    const QString largePath = largeFolder + u"db.mdb"_s;
    for (const QString& path : {emptyFolder + u"db.mdb"_s, largePath}) {
        if (!QFileInfo(path).isFile()) {
            throw velmora::Error(u"there is no journal '%1'"_s.arg(path));
        }
    }
    // These counts are taken before any timing and are used both for the report and for the check
    // that the tables opened correctly.
    const qint64 largeEntries = scalar(largePath, u"SELECT count(*) FROM Events"_s);
    const qint64 largeThemes = scalar(largePath, u"SELECT count(*) FROM Themes"_s);
    out << u"journals: empty %1 (%2 KiB), large %3 (%4 entries, %5 themes, %6 MiB)\n"_s.arg(emptyFolder)
               .arg(QFileInfo(emptyFolder + u"db.mdb"_s).size() / 1024)
               .arg(largeFolder)
               .arg(largeEntries)
               .arg(largeThemes)
               .arg(QFileInfo(largePath).size() / (1024 * 1024));

    // (a) Connect and open both tables, as the program starts.
    {
        // Sanity check. The theme table must hold every Themes row, and the entries table must
        // hold no rows even on the large journal. std::cmp_not_equal compares safely whatever the
        // signedness of rowCount.
        ProgramStore check(largeFolder, ProgramStore::Open::BothTables);
        check.Connect.setConnected(true);
        if (std::cmp_not_equal(check.TTbl.rowCount(), largeThemes) || check.ETbl.rowCount() != 0) {
            throw velmora::Error(u"the tables did not open as the program opens them"_s);
        }
    }
    using Open = ProgramStore::Open;
    Samples empty, large, emptyNoThemeRows, largeNoThemeRows, connectEmpty, connectLarge, readOnlyCheck;
    // interleave runs each of the seven kinds once per round. Slow drift in the machine's state is
    // therefore spread over all kinds instead of landing on one.
    std::vector<std::pair<Samples*, std::function<double()>>> opens = {
        {&empty, [&] { return timeConnect(emptyFolder, Open::BothTables); }},
        {&large, [&] { return timeConnect(largeFolder, Open::BothTables); }},
        {&emptyNoThemeRows, [&] { return timeConnect(emptyFolder, Open::TablesWithoutThemeRows); }},
        {&largeNoThemeRows, [&] { return timeConnect(largeFolder, Open::TablesWithoutThemeRows); }},
        {&connectEmpty, [&] { return timeConnect(emptyFolder, Open::NoTables); }},
        {&connectLarge, [&] { return timeConnect(largeFolder, Open::NoTables); }},
        {&readOnlyCheck, [&] { return timeReadOnlyCheck(largePath); }},
    };
    // Copies of the same callables with no Samples, used only for the warm-up rounds.
    std::vector<std::pair<Samples*, std::function<double()>>> warmUp;
    for (const auto& kind : opens) {
        warmUp.emplace_back(nullptr, kind.second);
    }
    interleave(kOpenWarmUp, warmUp);
    interleave(kOpenRuns, opens);

    out << line(u"open empty"_s, empty) << u'\n';
    out << line(u"open large"_s, large) << u'\n';
    // The headline ratio uses medians. The ratio of minimums follows as a detail that is less
    // sensitive to outliers.
    out << ratioLine(u"open large/empty"_s, large.median() / empty.median(), kOpenGoal) << u'\n';
    out << u"  detail: ratio of the minimums: %1\n"_s.arg(QString::number(large.min() / empty.min(), 'f', 2));
    out << u"  detail: without reading Themes' rows, open large/empty: %1 (medians %2 and %3)\n"_s.arg(
        QString::number(largeNoThemeRows.median() / emptyNoThemeRows.median(), 'f', 2), ms(largeNoThemeRows.median()),
        ms(emptyNoThemeRows.median()));
    // Estimates the cost of reading theme rows as the difference of two medians, so it can come
    // out negative when noise dominates.
    out << u"  detail: reading the %1 themes at open: %2 (open large - open large without Themes' rows)\n"_s
               .arg(largeThemes)
               .arg(ms(large.median() - largeNoThemeRows.median()));
    out << u"  detail: connect alone (no table opened): empty %1, large %2; of which the read-only check %3\n"_s.arg(
        ms(connectEmpty.median()), ms(connectLarge.median()), ms(readOnlyCheck.median()));

    // (b) One Post against one bare autocommit INSERT on the same file with the same settings.
    ProgramStore program(largeFolder, Open::BothTables);
    // The program side stays connected for all writes, with its tables open, because Post goes
    // through ETbl.
    program.Connect.setConnected(true);

    // A second connection to the same file. The 5 s busy timeout makes it wait rather than fail
    // while the program's connection holds the lock. Each insert is its own autocommit
    // transaction, synced under synchronous EXTRA with a DELETE rollback journal.
    auto raw = sqlite::Database::open(largePath, sqlite::OpenMode::ReadWrite);
    sqlite3_busy_timeout(raw.handle(), 5000);
    raw.exec(u"PRAGMA synchronous = EXTRA; PRAGMA journal_mode = DELETE"_s);
    sqlite3_stmt* rawInsertPtr = nullptr;
    if (sqlite3_prepare_v2(raw.handle(), "INSERT INTO Events (Theme, Date, Note) VALUES (?, ?, ?)", -1, &rawInsertPtr,
                           nullptr) != SQLITE_OK) {
        throw velmora::EEngineError(raw.errorMessage());
    }
    const std::unique_ptr<sqlite3_stmt, StatementDeleter> rawInsert(rawInsertPtr);

    // Every row added from here on has an id above this value, which lets the count afterwards
    // confirm that each write landed.
    const qint64 lastIdBefore = scalar(largePath, u"SELECT ifnull(max(id), 0) FROM Events"_s);
    const QDate firstDay(2024, 5, 17);
    int written = 0;
    // The counter written is shared by all three writers, including the warm-up rounds. Dates
    // cycle through 60 days from firstDay, themes through 1 to 1000, and notes through
    // sampleNotes.
    auto postOne = [&] {
        const int n = written++;
        const QDate day = firstDay.addDays(n % 60);
        const QString& note = sampleNotes()[static_cast<std::size_t>(n) % sampleNotes().size()];
        // The clock covers insert, setting the three fields, and post.
        const auto start = Clock::now();
        program.ETbl.insert();
        program.ETblDate.setAsDateTime(day);
        program.ETblNote.setAsWideString(note);
        program.ETblTheme.setAsInteger(1 + n % 1000);
        program.ETbl.post();
        return microseconds(Clock::now() - start);
    };
    // Binding is inside the clock to match the field setting in postOne. SQLITE_STATIC is valid
    // because day and note outlive step and reset. The result code is checked after the clock
    // stops.
    auto insertOne = [&] {
        const int n = written++;
        const QString day = firstDay.addDays(n % 60).toString(u"yyyy-MM-dd"_s);
        const QString& note = sampleNotes()[static_cast<std::size_t>(n) % sampleNotes().size()];
        sqlite3_stmt* s = rawInsert.get();
        const auto start = Clock::now();
        sqlite3_bind_int64(s, 1, 1 + n % 1000);
        sqlite3_bind_text16(s, 2, day.utf16(), static_cast<int>(day.size() * 2), SQLITE_STATIC);
        sqlite3_bind_text16(s, 3, note.utf16(), static_cast<int>(note.size() * 2), SQLITE_STATIC);
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        const double elapsed = microseconds(Clock::now() - start);
        if (rc != SQLITE_DONE) {
            throw velmora::EEngineError(raw.errorMessage());
        }
        return elapsed;
    };
    // The bare insert once more, but prepared and finalized around each write as Post does:
    // what preparing costs between two synced writes, when little of SQLite is in the caches.
    const QString postSql = u"INSERT INTO \"Events\" (\"Theme\", \"Date\", \"Note\") VALUES (?, ?, ?)"_s;
    // Times preparing, binding and stepping. The clock stops before stmt goes out of scope.
    auto preparedInsertOne = [&] {
        const int n = written++;
        const QString day = firstDay.addDays(n % 60).toString(u"yyyy-MM-dd"_s);
        const QString& note = sampleNotes()[static_cast<std::size_t>(n) % sampleNotes().size()];
        const auto start = Clock::now();
        sqlite::Statement stmt(raw, postSql);
        stmt.bindInteger(1, 1 + n % 1000);
        stmt.bindText(2, day);
        stmt.bindText(3, note);
        stmt.step();
        return microseconds(Clock::now() - start);
    };
    Samples posts, inserts, preparedInserts;
    // Warm-up writes also insert rows, and they are counted in written.
    interleave(kWriteWarmUp, {{nullptr, postOne}, {nullptr, insertOne}, {nullptr, preparedInsertOne}});
    interleave(kWriteRuns, {{&posts, postOne}, {&inserts, insertOne}, {&preparedInserts, preparedInsertOne}});
    // The count must equal written, covering warm-up and measured writes from all three writers.
    // Otherwise some write silently failed and the figures would be meaningless.
    const qint64 newRows = scalar(largePath, u"SELECT count(*) FROM Events WHERE id > %1"_s.arg(lastIdBefore));
    if (newRows != written) {
        throw velmora::Error(u"%1 writes left %2 new rows"_s.arg(written).arg(newRows));
    }

    out << line(u"post"_s, posts) << u'\n';
    out << line(u"raw insert"_s, inserts) << u'\n';
    out << ratioLine(u"post/raw insert"_s, posts.median() / inserts.median(), kWriteGoal) << u'\n';
    out << u"  detail: ratio of the minimums: %1\n"_s.arg(QString::number(posts.min() / inserts.min(), 'f', 2));
    // Post's overhead over the bare insert, compared with how much of that overhead preparing a
    // statement alone would explain.
    out << u"  detail: raw insert prepared for each write: %1; post - raw insert: %2, of which preparing: %3\n"_s
               .arg(ms(preparedInserts.median()))
               .arg(ms(posts.median() - inserts.median()))
               .arg(ms(preparedInserts.median() - inserts.median()));
    return 0;
}

// Makes the path absolute and ends it with '/', so run can append "db.mdb" directly.
QString folderArgument(const QString& text) {
    QString folder = QDir(text).absolutePath();
    if (!folder.endsWith(u'/')) {
        folder += u'/';
    }
    return folder;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    // Exit code 2 signals a usage error and 1 a failed run.
    if (args.size() != 2) {
        err << u"Usage: velmora-bench-store FOLDER_EMPTY FOLDER_LARGE\n"
               "\n"
               "Each folder holds a journal db.mdb; rows are appended to the large one.\n"_s;
        return 2;
    }
    try {
        return run(folderArgument(args.at(0)), folderArgument(args.at(1)), out);
    } catch (const velmora::Error& e) {
        // Results already computed are flushed to stdout before the error goes to stderr.
        out.flush();
        err << u"velmora-bench-store: %1\n"_s.arg(e.message());
        return 1;
    }
}

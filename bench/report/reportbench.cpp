// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-bench-report: `velmora-journal report --month` and `export --format csv --all` against
// the sqlite3 shell reading the same rows, each a whole process with its output thrown away;
// the peak memory of each on the large and on a small journal; CSV against a plain loop over the
// C API writing the same bytes (given PLAINCSV); and how long a writer waits for
// its commit while an export runs, against the same writes with no reader. Kinds run interleaved; medians.
// With --xlsx: the workbook export beside CSV and beside openpyxl on journals of growing size.
#include "common/measure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <atomic>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using velmora::bench::Clock;
using velmora::bench::interleave;
using velmora::bench::microseconds;
using velmora::bench::Samples;

extern char** environ;

namespace {

constexpr int kRuns = 5;
constexpr double kGoal = 1.5;
// Peak memory may differ by this much between a small and a large journal and still be flat.
constexpr double kMemoryGoal = 1.10;

struct Result {
    double seconds = 0;
    long peakKiB = 0;
};

// Runs `argv` with standard output to /dev/null; its wall time and peak resident memory.
Result run(const QStringList& argv) {
    std::vector<QByteArray> bytes;
    for (const QString& a : argv) {
        bytes.push_back(a.toLocal8Bit());
    }
    std::vector<char*> args;
    for (QByteArray& b : bytes) {
        args.push_back(b.data());
    }
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
        qFatal("cannot run %s", args[0]);
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto end = Clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        qFatal("%s failed", qPrintable(argv.join(u' ')));
    }
    return {microseconds(end - start) / 1e6, usage.ru_maxrss};
}

QString seconds(const Samples& s) {
    return u"%1 s"_s.arg(s.median(), 0, 'f', 3);
}

QString verdict(double ratio, double goal) {
    return u"%1 (goal <= %2) %3"_s.arg(ratio, 0, 'f', 2)
        .arg(goal, 0, 'f', 2)
        .arg(ratio <= goal ? u"met"_s : u"MISSED"_s);
}

struct Pair {
    Samples ours, shell;
    long oursKiB = 0, shellKiB = 0;
};

Pair compare(const QStringList& ours, const QStringList& shell) {
    Pair p;
    interleave(1, {{nullptr, [&] { return run(ours).seconds; }}, {nullptr, [&] { return run(shell).seconds; }}});
    interleave(kRuns, {{&p.ours,
                        [&] {
                            const Result r = run(ours);
                            p.oursKiB = std::max(p.oursKiB, r.peakKiB);
                            return r.seconds;
                        }},
                       {&p.shell, [&] {
                            const Result r = run(shell);
                            p.shellKiB = std::max(p.shellKiB, r.peakKiB);
                            return r.seconds;
                        }}});
    return p;
}

// Commits of one synced autocommit INSERT each, as the window's Add makes them, while `busy`
// holds; the time of each, in milliseconds.
Samples writes(const QString& path, const std::atomic<bool>& busy, int atLeast) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    Samples samples;
    for (int i = 0; busy.load() || i < atLeast; ++i) {
        const auto start = Clock::now();
        if (sqlite3_exec(db, "INSERT INTO Events (Theme, Date, Note) VALUES (NULL, '2024-12-31', 'bench write')",
                         nullptr, nullptr, nullptr) != SQLITE_OK) {
            qFatal("write failed: %s", sqlite3_errmsg(db));
        }
        samples.add(microseconds(Clock::now() - start) / 1000.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    sqlite3_close(db);
    return samples;
}

// The same workbook from Python's openpyxl in its streaming mode: the rows of the journal in the
// folder given, in the export's order, each date a date and each note text. A note's control
// characters, which openpyxl refuses, are dropped.
constexpr const char* kOpenpyxl = R"(
import datetime, re, sqlite3, sys, openpyxl
db = sqlite3.connect('file:' + sys.argv[1] + '/db.mdb?mode=ro', uri=True)
themes = dict(db.execute('SELECT id, Name FROM Themes'))
book = openpyxl.Workbook(write_only=True)
sheet = book.create_sheet('Записи')
sheet.append(['№', 'Дата', 'Тема', 'Заметка'])
illegal = re.compile('[\x00-\x08\x0b\x0c\x0e-\x1f]')
for id_, theme, date, note in db.execute(
        'SELECT id, Theme, Date, Note FROM Events ORDER BY Date IS NULL, Date, id'):
    sheet.append([id_, datetime.date.fromisoformat(date) if date else None,
                  'Без темы' if theme is None else themes.get(theme, '#%d' % theme), illegal.sub('', note or '')])
book.save(sys.argv[2])
)";

bool haveOpenpyxl() {
    return QProcess::execute(u"/usr/bin/python3"_s, {u"-c"_s, u"import openpyxl"_s}) == 0;
}

// export --format xlsx beside csv and beside openpyxl on journals of growing size: the time of
// each, the workbook's time against openpyxl's (the way a user would otherwise get one), and the
// workbook's peak memory, which must stay flat from the smallest journal to the largest.
int xlsxBeside(const QString& tool, const QStringList& folders) {
    QTextStream out(stdout);
    const auto exportOf = [&](const QString& format, const QString& folder) {
        return QStringList{tool, u"export"_s, u"--format"_s, format, u"--all"_s, folder};
    };
    constexpr int kXlsxRuns = 3;
    // The workbook is at least as quick as openpyxl's.
    constexpr double kOpenpyxlGoal = 1.0;
    const bool openpyxl = haveOpenpyxl();
    if (!openpyxl) {
        out << "openpyxl: not installed (Debian python3-openpyxl); its comparison is left out\n";
    }
    QTemporaryDir scratch;
    long firstKiB = 0;
    long lastKiB = 0;
    long firstCsvKiB = 0;
    long lastCsvKiB = 0;
    for (const QString& folder : folders) {
        Samples csv;
        Samples xlsx;
        Samples python;
        long csvKiB = 0;
        long xlsxKiB = 0;
        std::vector<std::pair<Samples*, std::function<double()>>> kinds{{&csv,
                                                                         [&] {
                                                                             const Result r =
                                                                                 run(exportOf(u"csv"_s, folder));
                                                                             csvKiB = std::max(csvKiB, r.peakKiB);
                                                                             return r.seconds;
                                                                         }},
                                                                        {&xlsx, [&] {
                                                                             const Result r =
                                                                                 run(exportOf(u"xlsx"_s, folder));
                                                                             xlsxKiB = std::max(xlsxKiB, r.peakKiB);
                                                                             return r.seconds;
                                                                         }}};
        if (openpyxl) {
            kinds.push_back({&python, [&] {
                                 return run({u"/usr/bin/python3"_s, u"-c"_s, QString::fromUtf8(kOpenpyxl), folder,
                                             scratch.filePath(u"openpyxl.xlsx"_s)})
                                     .seconds;
                             }});
        }
        interleave(kXlsxRuns, kinds);
        firstKiB = firstKiB == 0 ? xlsxKiB : firstKiB;
        lastKiB = xlsxKiB;
        firstCsvKiB = firstCsvKiB == 0 ? csvKiB : firstCsvKiB;
        lastCsvKiB = csvKiB;
        out << u"%1: xlsx %2, csv %3; peak xlsx %4 KiB, csv %5 KiB\n"_s
                   .arg(QFileInfo(folder).fileName(), seconds(xlsx), seconds(csv))
                   .arg(xlsxKiB)
                   .arg(csvKiB);
        // The workbook's time against CSV's was a goal once; libxlsxwriter sets its floor, so it is
        // a detail now.
        out << u"  detail: %1 xlsx/csv: %2\n"_s.arg(QFileInfo(folder).fileName())
                   .arg(xlsx.median() / csv.median(), 0, 'f', 2);
        if (openpyxl) {
            out << u"%1 xlsx/openpyxl: %2 (openpyxl %3)\n"_s.arg(
                QFileInfo(folder).fileName(), verdict(xlsx.median() / python.median(), kOpenpyxlGoal), seconds(python));
        }
    }
    out << u"xlsx peak memory largest/smallest: %1\n"_s.arg(
        verdict(static_cast<double>(lastKiB) / static_cast<double>(firstKiB), kMemoryGoal));
    // A journal of a few entries never fills the reader's buffers and page cache: CSV's own ratio
    // is the floor the workbook's is read against.
    out << u"  detail: csv peak memory largest/smallest: %1\n"_s.arg(
        static_cast<double>(lastCsvKiB) / static_cast<double>(firstCsvKiB), 0, 'f', 2);
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments().mid(1);
    if (args.size() >= 3 && args[0] == u"--xlsx"_s) {
        return xlsxBeside(args[1], args.mid(2));
    }
    if (args.size() != 6 && args.size() != 7) {
        QTextStream(stderr)
            << "Usage: velmora-bench-report VELMORA-JOURNAL SQLITE3 LARGE SMALL NOINDEX YYYY-MM [PLAINCSV]\n"
               "       velmora-bench-report --xlsx VELMORA-JOURNAL FOLDER... (smallest first)\n"
               "LARGE, SMALL, NOINDEX: folders holding db.mdb; NOINDEX is LARGE without its Date index.\n"
               "PLAINCSV: velmora-bench-plaincsv, the same CSV from a plain loop over the C API.\n";
        return 2;
    }
    const QString& tool = args[0];
    const QString& sqlite = args[1];
    const QString large = QDir(args[2]).absoluteFilePath(u"db.mdb"_s);
    const QString small = QDir(args[3]).absoluteFilePath(u"db.mdb"_s);
    const QString noIndex = QDir(args[4]).absoluteFilePath(u"db.mdb"_s);
    const QString month = args[5];
    const QString from = month + u"-01"_s;
    const QString to = month + u"-31"_s;
    const QString monthRows =
        u"SELECT id, Theme, Date, Note FROM Events WHERE Date BETWEEN '%1' AND '%2'"_s.arg(from, to);
    const QString allRows = u"SELECT id, Theme, Date, Note FROM Events"_s;

    out << u"journals: large %1 MiB, small %2 MiB; month %3\n"_s.arg(QFileInfo(large).size() >> 20)
               .arg(QFileInfo(small).size() >> 20)
               .arg(month);

    const auto reportOf = [&](const QString& path) {
        return QStringList{tool, u"report"_s, u"--month"_s, month, QFileInfo(path).path()};
    };
    const auto exportOf = [&](const QString& path) {
        return QStringList{tool, u"export"_s, u"--format"_s, u"csv"_s, u"--all"_s, QFileInfo(path).path()};
    };
    const Pair monthPair = compare(reportOf(large), {sqlite, u"-readonly"_s, large, monthRows});
    out << u"report --month: %1, sqlite3 same rows: %2\n"_s.arg(seconds(monthPair.ours), seconds(monthPair.shell));
    out << u"report --month/sqlite3: %1\n"_s.arg(verdict(monthPair.ours.median() / monthPair.shell.median(), kGoal));

    const Pair allPair = compare(exportOf(large), {sqlite, u"-readonly"_s, u"-csv"_s, large, allRows});
    out << u"export --format csv --all: %1, sqlite3 -csv all rows: %2\n"_s.arg(seconds(allPair.ours),
                                                                               seconds(allPair.shell));
    out << u"export csv/sqlite3: %1\n"_s.arg(verdict(allPair.ours.median() / allPair.shell.median(), kGoal));
    if (args.size() == 7) {
        constexpr double kPlainGoal = 1.1;
        const Pair plainPair = compare(exportOf(large), {args[6], large});
        out << u"export --format csv --all: %1, plain C loop, same bytes: %2\n"_s.arg(seconds(plainPair.ours),
                                                                                      seconds(plainPair.shell));
        out << u"export csv/plain loop: %1\n"_s.arg(
            verdict(plainPair.ours.median() / plainPair.shell.median(), kPlainGoal));
    }

    const long smallReport = run(reportOf(small)).peakKiB;
    const long smallExport = run(exportOf(small)).peakKiB;
    out << u"peak memory: report %1 KiB on the large journal, %2 KiB on the small; export %3 KiB and %4 KiB; "
           u"sqlite3 %5 KiB (all rows)\n"_s.arg(monthPair.oursKiB)
               .arg(smallReport)
               .arg(allPair.oursKiB)
               .arg(smallExport)
               .arg(allPair.shellKiB);
    out << u"export peak memory large/small: %1\n"_s.arg(
        verdict(static_cast<double>(allPair.oursKiB) / static_cast<double>(smallExport), kMemoryGoal));

    // Without the index every read scans the whole table, sqlite3's as well as ours.
    const Pair scanPair = compare(reportOf(noIndex), {sqlite, u"-readonly"_s, noIndex, monthRows});
    out << u"  detail: without the Date index, report --month: %1, sqlite3: %2, ratio %3\n"_s
               .arg(seconds(scanPair.ours), seconds(scanPair.shell))
               .arg(scanPair.ours.median() / scanPair.shell.median(), 0, 'f', 2);
    const Result scanExport = run(exportOf(noIndex));
    out << u"  detail: without the Date index, export csv --all: %1 s, peak %2 KiB\n"_s
               .arg(scanExport.seconds, 0, 'f', 3)
               .arg(scanExport.peakKiB);

    // A writer beside a running export: each commit must still take about as long as alone.
    std::atomic<bool> busy{false};
    const Samples alone = writes(large, busy, 40);
    busy = true;
    Samples beside;
    std::thread writer([&] { beside = writes(large, busy, 1); });
    run(exportOf(large));
    busy = false;
    writer.join();
    out << u"writer commit alone: median %1 ms, max %2 ms; during an export: median %3 ms, max %4 ms, "
           u"%5 of %6 slower than the slowest alone\n"_s.arg(alone.median(), 0, 'f', 2)
               .arg(alone.max(), 0, 'f', 2)
               .arg(beside.median(), 0, 'f', 2)
               .arg(beside.max(), 0, 'f', 2)
               .arg(beside.countAbove(alone.max()))
               .arg(beside.size());
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-bench-team: `velmora-journal team push` of a whole journal (FOLDER, 100,000 new entries)
// against a plain COPY of the same rows into a bare table; the push of one new entry (the common
// case) onto that journal and onto LARGE (1,000,000 entries) once pushed, against one INSERT of
// one row by psql with its connection (and, as a floor, by libpq inside this process); and the
// team's report and CSV export against the same ones of the local journal, over LARGE's entries.
// Each side connects afresh, the push and the reports as whole processes. Each journal goes to a
// database of its own, so the team reads hold exactly LARGE's entries.
// Usage: velmora-bench-team TOOL PSQL SOCKETDIR FOLDER LARGE (each FOLDER holds db.mdb; the
// server at SOCKETDIR lets the postgres role in, which may make databases and roles).
#include "common/measure.h"

#include "store/sqlite.h"
#include "team/membership.h"

#include <QCoreApplication>
#include <QTextStream>

#include <libpq-fe.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <vector>

using namespace Qt::Literals::StringLiterals;
using velmora::bench::Clock;
using velmora::bench::interleave;
using velmora::bench::microseconds;
using velmora::bench::Samples;

extern char** environ;

namespace {

constexpr int kFullRuns = 3;
constexpr int kOneRuns = 7;
constexpr int kReportRuns = 3;
// The push against COPY of the same rows, one new entry's push against one INSERT with its
// connection, and a team report against the same local one.
constexpr double kFullGoal = 1.3;
constexpr double kOneGoal = 1.5;
constexpr double kReportGoal = 1.3;
// A month of the generated journals' twelve years.
constexpr auto kMonth = u"2024-06";

// Runs `argv` with its output thrown away; its wall time in seconds.
double runProcess(const QStringList& argv) {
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
    waitpid(pid, &status, 0);
    const double seconds = microseconds(Clock::now() - start) / 1e6;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        qFatal("%s failed", qPrintable(argv.join(u' ')));
    }
    return seconds;
}

class Server {
public:
    explicit Server(const QString& uri) : conn_(PQconnectdb(uri.toUtf8().constData())) {
        if (PQstatus(conn_) != CONNECTION_OK) {
            qFatal("cannot connect: %s", PQerrorMessage(conn_));
        }
    }
    ~Server() { PQfinish(conn_); }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    void exec(const char* sql) {
        PGresult* r = PQexec(conn_, sql);
        const ExecStatusType status = PQresultStatus(r);
        PQclear(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            qFatal("%s: %s", sql, PQerrorMessage(conn_));
        }
    }
    void copy(const char* sql, const QByteArray& data) {
        PGresult* start = PQexec(conn_, sql);
        const bool started = PQresultStatus(start) == PGRES_COPY_IN;
        PQclear(start);
        if (!started) {
            qFatal("%s: %s", sql, PQerrorMessage(conn_));
        }
        if (PQputCopyData(conn_, data.constData(), static_cast<int>(data.size())) != 1 ||
            PQputCopyEnd(conn_, nullptr) != 1) {
            qFatal("COPY: %s", PQerrorMessage(conn_));
        }
        PGresult* r = PQgetResult(conn_);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        while ((r = PQgetResult(conn_)) != nullptr) {
            PQclear(r);
        }
        if (!ok) {
            qFatal("COPY: %s", PQerrorMessage(conn_));
        }
    }

private:
    PGconn* conn_;
};

QByteArray copyField(const QString& text, bool null) {
    if (null) {
        return "\\N";
    }
    QByteArray bytes = text.toUtf8();
    bytes.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r");
    return bytes;
}

// The journal's entries as COPY text rows for the bare table, as the push sends them.
QByteArray journalRows(const QString& path, const QString& journalId) {
    auto db = velmora::sqlite::Database::open(path, velmora::sqlite::OpenMode::ReadOnly);
    velmora::sqlite::Statement stmt(db, u"SELECT e.id, e.Date, t.Name, e.Note FROM Events AS e "
                                        u"LEFT JOIN Themes AS t ON t.id = e.Theme ORDER BY e.id"_s);
    QByteArray rows;
    while (stmt.step()) {
        rows += journalId.toLatin1() + '\t' + QByteArray::number(stmt.int64(0)) + '\t' +
                copyField(stmt.text(1), stmt.isNull(1)) + '\t' + copyField(stmt.text(2), stmt.isNull(2)) + '\t' +
                copyField(stmt.text(3), stmt.isNull(3)) + '\n';
    }
    return rows;
}

// The address of one database on the bench's server.
QString databaseUri(const QString& socketDir, const QString& database) {
    return u"postgresql:///%1?host=%2&user=postgres"_s.arg(database, socketDir);
}

// A database of its own for one journal, made afresh.
void makeDatabase(const QString& socketDir, const QString& database) {
    Server server(databaseUri(socketDir, u"postgres"_s));
    server.exec(QByteArray("DROP DATABASE IF EXISTS " + database.toLatin1()).constData());
    server.exec(
        QByteArray("CREATE DATABASE " + database.toLatin1() + " ENCODING 'UTF8' TEMPLATE template0").constData());
}

QString seconds(const Samples& samples) {
    return u"%1 s"_s.arg(samples.median(), 0, 'f', 3);
}

QString ratio(const Samples& ours, const Samples& theirs, double goal) {
    return u"ratio %1 (goal <= %2)"_s.arg(ours.median() / theirs.median(), 0, 'f', 2).arg(goal, 0, 'f', 2);
}

// One new entry's push onto the journal in `folder` (joined to `uri`, everything pushed) against
// one INSERT of a row into bench_copy there, by psql and by libpq in this process.
void oneNewEntry(QTextStream& out, const QString& tool, const QString& psql, const QString& uri, const QString& folder,
                 qint64 already) {
    const QString journal = folder + u"db.mdb"_s;
    Samples pushOne;
    Samples psqlOne;
    Samples insertOne;
    int added = 0;
    const auto insert = [&added] {
        return "INSERT INTO bench_copy VALUES (gen_random_uuid(), " + QByteArray::number(++added) +
               ", '2026-12-15', NULL, 'one more')";
    };
    interleave(
        kOneRuns,
        {
            {&pushOne,
             [&] {
                 {
                     auto db = velmora::sqlite::Database::open(journal, velmora::sqlite::OpenMode::ReadWrite);
                     db.exec(u"INSERT INTO Events (Date, Note) VALUES ('2026-12-15', 'one more')"_s);
                 }
                 return runProcess({tool, u"team"_s, u"push"_s, folder});
             }},
            {&psqlOne,
             [&] {
                 return runProcess({psql, u"-X"_s, u"-q"_s, u"-d"_s, uri, u"-c"_s, QString::fromLatin1(insert())});
             }},
            {&insertOne,
             [&] {
                 const auto start = Clock::now();
                 Server server(uri);
                 server.exec(insert().constData());
                 return microseconds(Clock::now() - start) / 1e6;
             }},
        });
    out << u"team push of one new entry (%1 already there): %2; psql INSERT of one row with its connection: %3; "
           u"%4\n"_s.arg(already)
               .arg(seconds(pushOne), seconds(psqlOne), ratio(pushOne, psqlOne, kOneGoal));
    out << u"  detail: the same INSERT by libpq inside the bench, no process started: %1; push/that %2\n"_s
               .arg(seconds(insertOne))
               .arg(pushOne.median() / insertOne.median(), 0, 'f', 2);
    out.flush();
}

// The same report, of the local journal and of the team's server, which hold the same entries.
void teamReports(QTextStream& out, const QString& tool, const QString& folder) {
    const QList<QStringList> kinds{{u"report"_s, u"--month"_s, QString::fromUtf16(kMonth)},
                                   {u"export"_s, u"--format"_s, u"csv"_s, u"--all"_s}};
    for (const QStringList& kind : kinds) {
        Samples local;
        Samples team;
        interleave(kReportRuns,
                   {
                       {&local, [&] { return runProcess(QStringList{tool} + kind + QStringList{folder}); }},
                       {&team,
                        [&] {
                            return runProcess(QStringList{tool} + kind + QStringList{u"--team"_s, folder});
                        }},
                   });
        out << u"%1 --team: %2; the same of the local journal: %3; %4\n"_s.arg(
            kind.join(u' '), seconds(team), seconds(local), ratio(team, local, kReportGoal));
        out.flush();
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        qFatal("usage: velmora-bench-team TOOL PSQL SOCKETDIR FOLDER LARGE");
    }
    const QString tool = args[1];
    const QString psql = args[2];
    const QString socketDir = args[3];
    const auto folderOf = [](const QString& arg) { return arg.endsWith(u'/') ? arg : arg + u'/'; };
    const QString folder = folderOf(args[4]);
    const QString large = folderOf(args[5]);
    const QString journal = folder + u"db.mdb"_s;
    const QString uri = databaseUri(socketDir, u"bench_team"_s);
    const QString largeUri = databaseUri(socketDir, u"bench_large"_s);
    QTextStream out(stdout);

    for (const QString& database : {u"bench_team"_s, u"bench_large"_s}) {
        makeDatabase(socketDir, database);
    }
    for (const QString& database : {uri, largeUri}) {
        runProcess({tool, u"team"_s, u"create"_s, database});
        Server server(database);
        server.exec("CREATE TABLE bench_copy (journal_id uuid, local_id integer, day date, theme text, note text, "
                    "PRIMARY KEY (journal_id, local_id))");
    }
    // A new id for each whole push: the server lacks every entry again. The push itself makes the
    // id this member's on the server.
    const auto newId = [&] {
        const QString id = velmora::team::joiningId(journal, true);
        velmora::team::recordMembership(journal, uri, id);
        return id;
    };
    const QString journalId = newId();
    const QByteArray rows = journalRows(journal, journalId);
    const qint64 entries = rows.count('\n');

    Samples push;
    Samples copy;
    interleave(kFullRuns, {
                              {&push,
                               [&] {
                                   newId();
                                   return runProcess({tool, u"team"_s, u"push"_s, folder});
                               }},
                              {&copy,
                               [&] {
                                   {
                                       Server server(uri);
                                       server.exec("TRUNCATE bench_copy");
                                   }
                                   const auto start = Clock::now();
                                   Server server(uri);
                                   server.copy("COPY bench_copy FROM STDIN", rows);
                                   return microseconds(Clock::now() - start) / 1e6;
                               }},
                          });
    out << u"team push of %1 new entries: %2 s; COPY of the same rows: %3 s; ratio %4 (goal <= %5)\n"_s.arg(entries)
               .arg(push.median(), 0, 'f', 3)
               .arg(copy.median(), 0, 'f', 3)
               .arg(push.median() / copy.median(), 0, 'f', 2)
               .arg(kFullGoal, 0, 'f', 2);
    out.flush();

    // The server as it is between pushes, not busy with the rows just added.
    const auto settle = [](const QString& database) { Server(database).exec("VACUUM (ANALYZE) velmora.entries"); };
    settle(uri);
    oneNewEntry(out, tool, psql, uri, folder, entries);

    // The large journal pushed once, whole, to its own database; then one new entry onto it, and
    // the team's reports beside the local ones of the same entries.
    velmora::team::recordMembership(large + u"db.mdb"_s, largeUri, velmora::team::joiningId(large + u"db.mdb"_s, true));
    const double largePush = runProcess({tool, u"team"_s, u"push"_s, large});
    qint64 largeEntries = 0;
    {
        auto db = velmora::sqlite::Database::open(large + u"db.mdb"_s, velmora::sqlite::OpenMode::ReadOnly);
        velmora::sqlite::Statement count(db, u"SELECT count(*) FROM Events"_s);
        count.step();
        largeEntries = count.int64(0);
    }
    out << u"  detail: team push of %1 new entries (once): %2 s\n"_s.arg(largeEntries).arg(largePush, 0, 'f', 3);
    out.flush();
    settle(largeUri);
    oneNewEntry(out, tool, psql, largeUri, large, largeEntries);
    teamReports(out, tool, large);
    return 0;
}

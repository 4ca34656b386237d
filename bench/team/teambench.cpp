// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-bench-team: `velmora-journal team push` of a whole journal (100,000 new entries) against
// a plain COPY of the same rows into a bare table, and the push of one new entry (the common case)
// against a plain INSERT of one row; each side connects afresh, the push as a whole process.
// Usage: velmora-bench-team TOOL URI FOLDER (FOLDER holds db.mdb; URI a role that owns the database
// and may create roles).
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
// The push against COPY of the same rows, and one new entry's push against one INSERT with its
// connection.
constexpr double kFullGoal = 1.3;
constexpr double kOneGoal = 1.5;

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

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        qFatal("usage: velmora-bench-team TOOL URI FOLDER");
    }
    const QString tool = args[1];
    const QString uri = args[2];
    const QString folder = args[3].endsWith(u'/') ? args[3] : args[3] + u'/';
    const QString journal = folder + u"db.mdb"_s;
    QTextStream out(stdout);

    runProcess({tool, u"team"_s, u"create"_s, uri});
    {
        Server server(uri);
        server.exec("DROP TABLE IF EXISTS bench_copy");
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

    Samples pushOne;
    Samples insertOne;
    int added = 0;
    interleave(kOneRuns,
               {
                   {&pushOne,
                    [&] {
                        {
                            auto db = velmora::sqlite::Database::open(journal, velmora::sqlite::OpenMode::ReadWrite);
                            db.exec(u"INSERT INTO Events (Date, Note) VALUES ('2026-12-15', 'one more')"_s);
                        }
                        return runProcess({tool, u"team"_s, u"push"_s, folder});
                    }},
                   {&insertOne,
                    [&] {
                        const auto start = Clock::now();
                        Server server(uri);
                        server.exec(QByteArray("INSERT INTO bench_copy VALUES ('" + journalId.toLatin1() + "', " +
                                               QByteArray::number(-++added) + ", '2026-12-15', NULL, 'one more')")
                                        .constData());
                        return microseconds(Clock::now() - start) / 1e6;
                    }},
               });
    out << u"team push of one new entry (%1 already there): %2 s; INSERT of one row with its connection: %3 s; "
           u"ratio %4 (goal <= %5)\n"_s.arg(entries)
               .arg(pushOne.median(), 0, 'f', 3)
               .arg(insertOne.median(), 0, 'f', 3)
               .arg(pushOne.median() / insertOne.median(), 0, 'f', 2)
               .arg(kOneGoal, 0, 'f', 2);
    return 0;
}

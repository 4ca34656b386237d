// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/pgcluster.h"

#include <libpq-fe.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace velmora::test {

namespace {

// initdb and pg_ctl are looked for here only; start() reports when they are missing.
const QString kBin = u"/usr/lib/postgresql/15/bin/"_s;
const QString kServerUser = u"postgres"_s;

// Takes the result and clears it. A null result fails with the connection's message and, since
// PQntuples gives 0 for it, yields no rows.
PgReply replyOf(pg_conn* conn, PGresult* result) {
    PgReply reply;
    const ExecStatusType status = PQresultStatus(result);
    reply.ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!reply.ok) {
        reply.error = QString::fromUtf8(result != nullptr ? PQresultErrorMessage(result) : PQerrorMessage(conn));
    }
    for (int row = 0; row < PQntuples(result); ++row) {
        QStringList cells;
        for (int column = 0; column < PQnfields(result); ++column) {
            // NULL stays a null QString, apart from an empty text.
            cells << (PQgetisnull(result, row, column) != 0 ? QString()
                                                            : QString::fromUtf8(PQgetvalue(result, row, column)));
        }
        reply.rows.push_back(cells);
    }
    PQclear(result);
    return reply;
}

} // namespace

// PQconnectdb returns a connection object even when connecting fails, so isOpen() checks the state
// and the destructor finishes it either way.
PgSession::PgSession(const QString& conninfo) : conn_(PQconnectdb(conninfo.toUtf8().constData())) {}

PgSession::~PgSession() {
    PQfinish(conn_);
}

bool PgSession::isOpen() const {
    return PQstatus(conn_) == CONNECTION_OK;
}

QString PgSession::openError() const {
    return QString::fromUtf8(PQerrorMessage(conn_));
}

PgReply PgSession::exec(const QString& sql) {
    return replyOf(conn_, PQexec(conn_, sql.toUtf8().constData()));
}

PgCluster::PgCluster() : dir_(u"/tmp/velmora-pg-XXXXXX"_s) {}

PgCluster::~PgCluster() {
    stop();
}

bool PgCluster::runAsServerUser(const QStringList& command, QString* output) const {
    QProcess process;
    // The server user may not enter the test's own working folder.
    process.setWorkingDirectory(dir_.path());
    process.setProcessChannelMode(QProcess::MergedChannels);
    // runuser switches to the postgres user, which needs root; start() checks that before any
    // call.
    process.start(u"runuser"_s, QStringList{u"-u"_s, kServerUser, u"--"_s} + command);
    // A command still running after two minutes counts as a failure.
    const bool finished = process.waitForFinished(120000);
    if (output != nullptr) {
        *output = QString::fromLocal8Bit(process.readAll());
    }
    // Success needs a normal exit with code 0; a crash or any nonzero code fails.
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString PgCluster::start() {
    // Each check returns a reason instead of ending the test, so the caller can skip.
    if (::geteuid() != 0) {
        return u"needs root, to run a throw-away cluster as the postgres user"_s;
    }
    const passwd* user = ::getpwnam("postgres");
    if (user == nullptr) {
        return u"there is no postgres user (install the postgresql package)"_s;
    }
    if (!QFileInfo(kBin + u"initdb"_s).isExecutable() || !QFileInfo(kBin + u"pg_ctl"_s).isExecutable()) {
        return u"PostgreSQL 15 is not installed (%1initdb missing)"_s.arg(kBin);
    }
    // The temporary folder is handed to the postgres user, so initdb can make the data folder
    // inside it.
    if (!dir_.isValid() || ::chown(QFile::encodeName(dir_.path()).constData(), user->pw_uid, user->pw_gid) != 0) {
        return u"cannot make a folder for the cluster"_s;
    }
    QString output;
    const QString data = dir_.filePath(u"data"_s);
    // UTF8 with no locale, trust while initialising, and --no-sync to skip flushing the new files.
    if (!runAsServerUser({kBin + u"initdb"_s, u"-D"_s, data, u"-U"_s, u"postgres"_s, u"-E"_s, u"UTF8"_s,
                          u"--no-locale"_s, u"-A"_s, u"trust"_s, u"--no-sync"_s},
                         &output)) {
        return u"initdb failed: %1"_s.arg(output);
    }
    // Only the superuser (the test itself) comes in without a password; members give theirs.
    QFile hba(data + u"/pg_hba.conf"_s);
    QFile conf(data + u"/postgresql.conf"_s);
    // pg_hba.conf is replaced: the first matching line wins, so the postgres user comes in on the
    // socket without a password and every other role needs SCRAM. The settings are appended
    // because a later line in postgresql.conf overrides an earlier one; an empty listen_addresses
    // turns off TCP.
    if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        hba.write("local all postgres trust\nlocal all all scram-sha-256\n") < 0 || !conf.open(QIODevice::Append) ||
        // No fsync (the cluster is thrown away), but commits stay synchronous: a test stops the
        // server immediately and counts on what was committed before being there afterwards.
        conf.write(QStringLiteral("\nlisten_addresses = ''\nunix_socket_directories = '%1'\n"
                                  "fsync = off\nfull_page_writes = off\n")
                       .arg(dir_.path())
                       .toUtf8()) < 0) {
        return u"cannot write the cluster's settings"_s;
    }
    hba.close();
    conf.close();
    if (!restart()) {
        return u"the server did not start: %1"_s.arg(log());
    }
    return {};
}

bool PgCluster::stop() {
    if (!running_) {
        return true;
    }
    // running_ is cleared before pg_ctl runs, so the destructor never stops twice, even when this
    // stop fails.
    running_ = false;
    // Immediate mode ends the server without a checkpoint, like a crash; -w waits until it is
    // down.
    return runAsServerUser(
        {kBin + u"pg_ctl"_s, u"-D"_s, dir_.filePath(u"data"_s), u"-m"_s, u"immediate"_s, u"-w"_s, u"-s"_s, u"stop"_s});
}

bool PgCluster::restart() {
    // Server output goes to server.log, which log() reads; running_ is true only when pg_ctl
    // reports the start.
    running_ = runAsServerUser({kBin + u"pg_ctl"_s, u"-D"_s, dir_.filePath(u"data"_s), u"-l"_s,
                                dir_.filePath(u"server.log"_s), u"-w"_s, u"-s"_s, u"start"_s});
    return running_;
}

QString PgCluster::socketFolder() const {
    return dir_.path();
}

QString PgCluster::uri(const QString& role, const QString& database) const {
    // The socket folder is given as the host, so libpq connects through the Unix socket there.
    return u"postgresql:///%1?host=%2&user=%3"_s.arg(database, dir_.path(), role);
}

QString PgCluster::conninfo(const QString& role, const QString& database, const QString& password) const {
    QString text = u"host=%1 dbname=%2 user=%3"_s.arg(dir_.path(), database, role);
    // An empty password adds no password keyword at all.
    if (!password.isEmpty()) {
        text += u" password=%1"_s.arg(password);
    }
    return text;
}

PgReply PgCluster::exec(const QString& sql, const QString& database) const {
    // Each call opens a new superuser session that closes on return, so only committed effects
    // outlast it.
    PgSession session(conninfo(u"postgres"_s, database));
    if (!session.isOpen()) {
        return PgReply{false, session.openError(), {}};
    }
    return session.exec(sql);
}

QString PgCluster::log() const {
    QFile file(dir_.filePath(u"server.log"_s));
    // A missing log gives an empty string.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace velmora::test

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A throw-away PostgreSQL cluster for the team tests: made in a temporary folder owned by the
// postgres user (the server refuses to run as root), reached only through a Unix socket in that
// folder, stopped and removed at the end. The package's own cluster is neither used nor touched.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <vector>

struct pg_conn;

namespace velmora::test {

// The outcome of one statement: its rows as text (NULL as a null QString), or the error.
struct PgReply {
    bool ok = false;
    QString error;
    std::vector<QStringList> rows;
    QString scalar() const { return rows.empty() || rows.front().isEmpty() ? QString() : rows.front().front(); }
};

// One open connection, for a test that holds a lock or a transaction across steps.
class PgSession {
public:
    explicit PgSession(const QString& conninfo);
    ~PgSession();
    PgSession(const PgSession&) = delete;
    PgSession& operator=(const PgSession&) = delete;
    bool isOpen() const;
    QString openError() const;
    PgReply exec(const QString& sql);

private:
    pg_conn* conn_ = nullptr;
};

class PgCluster {
public:
    PgCluster();
    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    // Makes and starts the cluster; an empty string, or why it cannot run here (for QSKIP).
    QString start();
    // Stops the server at once, as a crash would, and starts it again; false with the log on failure.
    bool stop();
    bool restart();

    QString socketFolder() const;
    // A libpq URI for `role` on `database`, with no password in it.
    QString uri(const QString& role, const QString& database) const;
    // A keyword connection string, a password included when given.
    QString conninfo(const QString& role, const QString& database, const QString& password = QString()) const;

    // Runs one statement as the cluster's superuser.
    PgReply exec(const QString& sql, const QString& database = QStringLiteral("postgres")) const;

    QString log() const;

private:
    bool runAsServerUser(const QStringList& command, QString* output = nullptr) const;

    QTemporaryDir dir_;
    bool running_ = false;
};

} // namespace velmora::test

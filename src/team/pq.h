// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/errors.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

// libpq's handles, declared here so that only the team layer's own sources see libpq's header.
struct pg_conn;
struct pg_result;

namespace velmora::team {

// The team server refused, failed or could not be reached. The message never holds a password:
// none reaches us (see serveraddress.h), and libpq's own texts name none.
class ETeamError : public EDatabaseError {
public:
    // What a timer's push does after it: a refusal that only a person can mend (a password, the
    // team's GRANT, a journal id another member holds) stops its pushes until one by hand
    // succeeds; anything else (a network gone, a server restarting) is tried again next time.
    enum class Kind { Passing, Authentication, Membership, Conflict };

    explicit ETeamError(const QString& message, Kind kind = Kind::Passing) : EDatabaseError(message), kind_(kind) {}
    Kind kind() const noexcept { return kind_; }

private:
    Kind kind_;
};

// One result, cleared when it goes.
class PgResult {
public:
    explicit PgResult(pg_result* result) noexcept : result_(result) {}
    ~PgResult();
    PgResult(PgResult&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
    // Takes the other's result; its own is cleared when the other goes.
    PgResult& operator=(PgResult&& other) noexcept {
        std::swap(result_, other.result_);
        return *this;
    }
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;

    int rows() const;
    bool isNull(int row, int column) const;
    QString text(int row, int column) const;
    QByteArray bytes(int row, int column) const;
    // The value's bytes, valid while the result lives.
    QByteArrayView view(int row, int column) const;
    qint64 integer(int row, int column) const;
    // Rows the command changed (INSERT, UPDATE, DELETE), as the server reports them.
    qint64 affected() const;

private:
    pg_result* result_;
};

// One connection, closed when it goes. Every statement takes its values as bound text
// parameters, so no value ever becomes part of the SQL text.
class PgConnection {
public:
    // Connects to `address` (a connection URI or keyword string, its password from libpq's own
    // sources only), in UTF-8. Throws ETeamError with libpq's reason.
    explicit PgConnection(const QString& address);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Runs `sql` with `params` bound as $1, $2, ... (a null optional binds NULL). Throws ETeamError.
    PgResult exec(const QString& sql, const std::vector<std::optional<QString>>& params = {});

    // Sends `sql`, which takes no values, without waiting for its result, so that the server
    // works on it while this side goes on; receive() takes the result. Throws ETeamError.
    void send(const QString& sql);
    // The result of what send() sent. Throws ETeamError.
    PgResult receive();
    // Sends `sql` with `params` and returns without waiting; finishUnless then waits for its
    // result: no result rather than an error when the server refused with `sqlState` (its
    // five-character code), after which the transaction needs a rollback to a savepoint before it
    // goes on. Nothing else may go on the connection in between.
    void start(const QString& sql, const std::vector<std::optional<QString>>& params = {});
    std::optional<PgResult> finishUnless(const char* sqlState);

    // Runs a script of several statements that take no values. Throws ETeamError.
    void execScript(const QString& sql);

    // Runs `sql`, a COPY ... FROM STDIN that takes no values, with `data` (rows in COPY's text
    // format) as its input. Throws ETeamError.
    void copyIn(const QString& sql, const QByteArray& data);

    // The role the server knows this connection as.
    QString role();

    // Whether the server asked this connection for a password.
    bool usedPassword() const;

private:
    pg_result* send(const QString& sql, const std::vector<std::optional<QString>>& params, bool wait = true);
    std::optional<PgResult> unless(const char* sqlState, pg_result* raw);
    PgResult checked(pg_result* raw);

    pg_conn* conn_ = nullptr;
};

// One transaction on the server, rolled back unless committed.
class PgTransaction {
public:
    // `begin`: the statement that opens it, for a transaction with options of its own.
    explicit PgTransaction(PgConnection& connection, const QString& begin = QStringLiteral("BEGIN"));
    ~PgTransaction();
    PgTransaction(const PgTransaction&) = delete;
    PgTransaction& operator=(const PgTransaction&) = delete;
    void commit();

private:
    PgConnection& connection_;
    bool open_ = true;
};

} // namespace velmora::team

// SPDX-License-Identifier: GPL-3.0-or-later
#include "team/pq.h"

#include <libpq-fe.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace velmora::team {

namespace {

QString cleaned(const char* text) {
    // libpq ends its messages with a newline and sometimes puts a second line under it.
    return QString::fromUtf8(text).trimmed().replace(u'\n', u' ');
}

// libpq tries each address a host name has (and, by default, TLS then plain), and says why each
// attempt failed, one line after another: the same refusal, such as a wrong password, would be
// shown once per attempt. Each reason is kept once.
QString connectionFailure(const char* text) {
    QStringList reasons;
    for (const QString& line : QString::fromUtf8(text).split(u'\n', Qt::SkipEmptyParts)) {
        // "connection to server at ... failed: FATAL:  password authentication failed ..."
        const qsizetype failed = line.indexOf(u"failed: "_s);
        const QString reason = (failed >= 0 ? line.mid(failed + 8) : line).simplified();
        if (!reason.isEmpty() && !reasons.contains(reason)) {
            reasons << reason;
        }
    }
    return reasons.join(u' ');
}

// A role's name as SQL would take it.
QString quotedIdentifier(const QString& name) {
    static const QRegularExpression plain(u"^[a-z_][a-z0-9_$]*$"_s);
    if (plain.match(name).hasMatch()) {
        return name;
    }
    return u'"' + QString(name).replace(u'"', u"\"\""_s) + u'"';
}

} // namespace

PgResult::~PgResult() {
    PQclear(result_);
}

int PgResult::rows() const {
    return PQntuples(result_);
}

bool PgResult::isNull(int row, int column) const {
    return PQgetisnull(result_, row, column) != 0;
}

QString PgResult::text(int row, int column) const {
    return QString::fromUtf8(PQgetvalue(result_, row, column), PQgetlength(result_, row, column));
}

QByteArray PgResult::bytes(int row, int column) const {
    return QByteArray(PQgetvalue(result_, row, column), PQgetlength(result_, row, column));
}

QByteArrayView PgResult::view(int row, int column) const {
    return {PQgetvalue(result_, row, column), PQgetlength(result_, row, column)};
}

qint64 PgResult::integer(int row, int column) const {
    return view(row, column).toLongLong();
}

qint64 PgResult::affected() const {
    return QByteArray(PQcmdTuples(result_)).toLongLong();
}

PgConnection::PgConnection(const QString& address) {
    const QByteArray dbname = address.toUtf8();
    // The address is expanded as libpq reads it; the settings after it override any it gives,
    // since every text we send and read is UTF-8 and a server that never answers must not hold
    // a push for ever.
    const char* const keywords[] = {"dbname", "client_encoding", "connect_timeout", "application_name", nullptr};
    const char* const values[] = {dbname.constData(), "UTF8", "15", "velmora-journal", nullptr};
    conn_ = PQconnectdbParams(keywords, values, 1);
    if (conn_ == nullptr) {
        throw ETeamError(QCoreApplication::translate("TeamServer", "Cannot reach the team server: out of memory"));
    }
    if (PQstatus(conn_) != CONNECTION_OK) {
        const QString reason = connectionFailure(PQerrorMessage(conn_));
        // The team's database lets in only its members; the server says so with the keyword
        // CONNECT, which stays as it is in every language the server speaks.
        QString advice;
        // A password asked for and the connection refused: the password is wrong or missing.
        ETeamError::Kind kind = PQconnectionNeedsPassword(conn_) != 0 || PQconnectionUsedPassword(conn_) != 0
                                    ? ETeamError::Kind::Authentication
                                    : ETeamError::Kind::Passing;
        if (reason.contains(u"CONNECT"_s)) {
            kind = ETeamError::Kind::Membership;
            advice = u"; "_s + QCoreApplication::translate("TeamServer",
                                                           "You are not a member of the team on this server: the "
                                                           "role %1 may not use the team journal. Ask the team "
                                                           "database's owner to run: GRANT velmora_team TO %1;")
                                   .arg(quotedIdentifier(QString::fromUtf8(PQuser(conn_))));
        }
        PQfinish(conn_);
        conn_ = nullptr;
        throw ETeamError(
            QCoreApplication::translate("TeamServer", "Cannot connect to the team server: %1").arg(reason) + advice,
            kind);
    }
    // The server's notices (an object that already exists, one skipped) are for its log, not
    // for the person running a command: libpq would print each on standard error.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
    // A statement held up on the server (a lock someone keeps) fails in time with the server's
    // reason, rather than keeping a push or a timer's run waiting for ever.
    try {
        exec(u"SET statement_timeout = '2min'"_s);
    } catch (...) {
        // A constructor that throws gets no destructor.
        PQfinish(conn_);
        conn_ = nullptr;
        throw;
    }
}

PgConnection::~PgConnection() {
    PQfinish(conn_);
}

PgResult PgConnection::exec(const QString& sql, const std::vector<std::optional<QString>>& params) {
    return checked(send(sql, params));
}

void PgConnection::start(const QString& sql, const std::vector<std::optional<QString>>& params) {
    send(sql, params, false);
}

std::optional<PgResult> PgConnection::finishUnless(const char* sqlState) {
    pg_result* raw = PQgetResult(conn_);
    // The null that ends its results.
    while (pg_result* rest = PQgetResult(conn_)) {
        PQclear(rest);
    }
    return unless(sqlState, raw);
}

std::optional<PgResult> PgConnection::unless(const char* sqlState, pg_result* raw) {
    const char* state = raw == nullptr ? nullptr : PQresultErrorField(raw, PG_DIAG_SQLSTATE);
    if (PQresultStatus(raw) == PGRES_FATAL_ERROR && PQstatus(conn_) == CONNECTION_OK && state != nullptr &&
        std::strcmp(state, sqlState) == 0) {
        PQclear(raw);
        return std::nullopt;
    }
    return checked(raw);
}

pg_result* PgConnection::send(const QString& sql, const std::vector<std::optional<QString>>& params, bool wait) {
    const QByteArray text = sql.toUtf8();
    std::vector<QByteArray> bytes;
    bytes.reserve(params.size());
    std::vector<const char*> pointers;
    pointers.reserve(params.size());
    for (const auto& param : params) {
        bytes.push_back(param ? param->toUtf8() : QByteArray());
        pointers.push_back(param ? bytes.back().constData() : nullptr);
    }
    if (wait) {
        return PQexecParams(conn_, text.constData(), static_cast<int>(params.size()), nullptr, pointers.data(), nullptr,
                            nullptr, 0);
    }
    // The values are copied out before this returns; a statement that cannot be sent fails
    // with libpq's reason.
    if (PQsendQueryParams(conn_, text.constData(), static_cast<int>(params.size()), nullptr, pointers.data(), nullptr,
                          nullptr, 0) == 0) {
        checked(nullptr);
    }
    return nullptr;
}

void PgConnection::send(const QString& sql) {
    if (PQsendQueryParams(conn_, sql.toUtf8().constData(), 0, nullptr, nullptr, nullptr, nullptr, 0) != 1) {
        checked(nullptr);
    }
}

PgResult PgConnection::receive() {
    // The statement's result, then the null that ends its results.
    pg_result* result = PQgetResult(conn_);
    while (pg_result* rest = PQgetResult(conn_)) {
        PQclear(rest);
    }
    return checked(result);
}

void PgConnection::execScript(const QString& sql) {
    checked(PQexec(conn_, sql.toUtf8().constData()));
}

void PgConnection::copyIn(const QString& sql, const QByteArray& data) {
    pg_result* started = PQexec(conn_, sql.toUtf8().constData());
    if (PQresultStatus(started) != PGRES_COPY_IN) {
        checked(started);
        throw ETeamError(QCoreApplication::translate("TeamServer", "The team server refused: %1").arg(sql));
    }
    PQclear(started);
    // In pieces well below the int that libpq takes; a refusal ends the copy, and its reason
    // comes with the result below.
    constexpr qsizetype kPiece = 1 << 20;
    bool sent = true;
    for (qsizetype at = 0; sent && at < data.size(); at += kPiece) {
        const auto size = static_cast<int>(std::min(kPiece, data.size() - at));
        sent = PQputCopyData(conn_, data.constData() + at, size) == 1;
    }
    // A copy that cannot be ended has lost its connection, which the result says.
    PQputCopyEnd(conn_, sent ? nullptr : "the data could not be sent");
    // The COPY's own result, then the null that ends its results.
    pg_result* result = PQgetResult(conn_);
    while (pg_result* rest = PQgetResult(conn_)) {
        PQclear(rest);
    }
    checked(result);
}

PgResult PgConnection::checked(pg_result* raw) {
    PgResult result(raw);
    const ExecStatusType status = PQresultStatus(raw);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        // The server's own words when it refused; libpq's when the connection broke.
        const char* primary = raw == nullptr ? nullptr : PQresultErrorField(raw, PG_DIAG_MESSAGE_PRIMARY);
        const QString reason = cleaned(primary != nullptr ? primary : PQerrorMessage(conn_));
        if (PQstatus(conn_) != CONNECTION_OK) {
            throw ETeamError(
                QCoreApplication::translate("TeamServer", "Lost the connection to the team server: %1").arg(reason));
        }
        throw ETeamError(QCoreApplication::translate("TeamServer", "The team server refused: %1").arg(reason));
    }
    return result;
}

bool PgConnection::usedPassword() const {
    return PQconnectionUsedPassword(conn_) != 0;
}

QString PgConnection::role() {
    return exec(u"SELECT current_user"_s).text(0, 0);
}

PgTransaction::PgTransaction(PgConnection& connection, const QString& begin) : connection_(connection) {
    connection_.exec(begin);
}

PgTransaction::~PgTransaction() {
    if (open_) {
        try {
            connection_.exec(u"ROLLBACK"_s);
        } catch (const Error&) {
            // A broken connection has ended the transaction on the server already.
        }
    }
}

void PgTransaction::commit() {
    open_ = false;
    connection_.exec(u"COMMIT"_s);
}

} // namespace velmora::team

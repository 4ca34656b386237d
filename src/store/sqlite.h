// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/errors.h"

#include <QString>
#include <QVariant>

#include <chrono>
#include <memory>

// SQLite's handles, declared here so that only the store's own sources see SQLite's header.
struct sqlite3;
struct sqlite3_stmt;

namespace velmora::sqlite {

struct StepWatch;

// A failed statement, with SQLite's extended result code for callers that tell failures apart.
class EStatementError : public EEngineError {
public:
    EStatementError(QString message, int code) : EEngineError(std::move(message)), code_(code) {}
    int code() const noexcept { return code_; }

private:
    int code_;
};

// How a file is opened. A journal is never created by opening it, except by Create.
enum class OpenMode { ReadOnly, ReadWrite, Create };

// How long one step of a statement may run before it is stopped. A journal made by someone
// else can hold a trigger that never ends; without a bound, the window would wait for ever.
inline constexpr std::chrono::milliseconds kStepLimit{3000};

// Owns one sqlite3 connection. Non-copyable; the handle is closed even when opening failed,
// since sqlite3_open_v2 hands out a handle in both cases.
class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;

    // Opens `path` (bytes carried as velmora::decodePath gives them); on failure throws
    // EEngineError with SQLite's text. Every statement run on the connection is bounded by kStepLimit.
    static Database open(const QString& path, OpenMode mode);

    sqlite3* handle() const noexcept { return db_; }
    bool isOpen() const noexcept { return db_ != nullptr; }

    // Runs statements that return no rows we need (pragmas, schema scripts); throws EStatementError.
    void exec(const QString& sql);
    // The text of the connection's last error, cleaned as cleanMessage does.
    QString errorMessage() const;
    int extendedErrorCode() const;
    qint64 lastInsertRowId() const;
    // Rows changed by the last INSERT, UPDATE or DELETE itself, not counting its triggers.
    qint64 changes() const;
    bool inTransaction() const;

private:
    friend class Statement;
    explicit Database(sqlite3* db);
    sqlite3* db_ = nullptr;
    // Where the progress handler reads the running step's deadline; on the heap, so that moving
    // the Database leaves the address SQLite holds valid.
    std::unique_ptr<StepWatch> watch_;
};

// One prepared statement. Texts are bound and read as UTF-16 so every code unit round-trips,
// lone surrogates included.
//
// Lifetime: a Statement keeps its connection's raw handle, not the Database, and must be
// destroyed before the Database it was made on is closed or assigned. Every owner keeps that
// order (a table drops its statements when it closes, and a connection closes its tables
// before itself). Should a statement still outlive it, sqlite3_close_v2 only defers the close
// until the statement is finalized, so destroying it late is safe; stepping it is not.
class Statement {
public:
    // `persistent`: the statement is kept and run many times, which SQLite plans for.
    Statement(const Database& db, const QString& sql, bool persistent = false);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds by 1-based position, one function per kind, so no value changes kind on the way
    // in, and NULL is bound only on purpose.
    void bindText(int position, const QString& text);
    void bindInteger(int position, qint64 value);
    void bindNull(int position);

    // Makes the statement ready to run again with no value bound.
    void reset();

    // Returns true while a row is available; throws EStatementError on failure. A step stopped by
    // the step limit fails with a message that says so.
    bool step();

    int columnCount() const;
    bool isNull(int column) const;
    qint64 int64(int column) const;
    QString text(int column) const;
    // The column as an integer, a text or no value (an invalid QVariant), whatever SQLite holds.
    QVariant value(int column) const;
    // What value() would give, without making it: a reader that keeps many rows copies each
    // text once, into its own storage, instead of through a QString of its own.
    enum class Kind { Null, Integer, Text };
    Kind kind(int column) const;
    // The column's text, valid only until the next step or reset.
    QStringView textView(int column) const;

private:
    void checkBind(int rc) const;

    sqlite3* db_;
    StepWatch* watch_;
    sqlite3_stmt* stmt_ = nullptr;
};

// A table or column name as SQL text, in double quotes with any quote inside doubled, so that no
// name can change what a statement does.
QString quotedName(const QString& identifier);

// A message from SQLite as the journal shows it: trailing blanks and full stops removed.
QString cleanMessage(const QString& text);

// The message for a step stopped by kStepLimit.
QString stepLimitMessage();

} // namespace velmora::sqlite

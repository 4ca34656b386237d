#pragma once

#include <QString>
#include <QVariant>

#include <sqlite3.h>

namespace velmora::sqlite {

// Owns one sqlite3 connection. Non-copyable; the handle is closed even when opening failed,
// since sqlite3_open_v2 hands out a handle in both cases.
class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;

    // Opens `path` with `flags`; on failure throws EEngineError with SQLite's text.
    static Database open(const QString& path, int flags);

    sqlite3* handle() const noexcept { return db_; }
    bool isOpen() const noexcept { return db_ != nullptr; }

    // Runs statements that return no rows we need (pragmas, schema scripts).
    void exec(const QString& sql);
    QString errorMessage() const;
    int extendedErrorCode() const;

private:
    explicit Database(sqlite3* db) : db_(db) {}
    sqlite3* db_ = nullptr;
};

// One prepared statement. Texts are bound and read as UTF-16 so every code unit round-trips,
// lone surrogates included.
class Statement {
public:
    // `persistent`: the statement is kept and run many times, which SQLite plans for.
    Statement(const Database& db, const QString& sql, bool persistent = false);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds by 1-based position, one function per kind, so no value changes kind on the way in.
    void bindText(int position, const QString& text);
    void bindInteger(int position, qint64 value);
    void bindNull(int position);
    // Binds by 1-based position. An invalid QVariant binds NULL; that is the only way NULL gets bound.
    void bind(int position, const QVariant& value);

    // Makes the statement ready to run again with no value bound.
    void reset();

    // Returns true while a row is available; throws EEngineError on failure.
    bool step();
    // The result code of the last step, for callers that tell errors apart (busy, read-only).
    int lastResult() const noexcept { return lastResult_; }

    int columnCount() const;
    bool isNull(int column) const;
    qint64 int64(int column) const;
    QString text(int column) const;
    // The column as an integer, a text or no value, whatever SQLite holds.
    QVariant value(int column) const;

private:
    void checkBind(int rc) const;

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    int lastResult_ = SQLITE_OK;
};

// SQLite's message for the connection's last error, with trailing blanks and full stops removed.
QString cleanMessage(const QString& text);

} // namespace velmora::sqlite

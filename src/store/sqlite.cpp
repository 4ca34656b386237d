#include "store/sqlite.h"

#include "common/errors.h"

#include <utility>

namespace velmora::sqlite {

QString cleanMessage(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && (text.at(end - 1).isSpace() || text.at(end - 1) == u'.')) {
        --end;
    }
    return text.left(end);
}

Database::~Database() {
    if (db_ != nullptr) {
        sqlite3_close_v2(db_);
    }
}

Database::Database(Database&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        if (db_ != nullptr) {
            sqlite3_close_v2(db_);
        }
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

Database Database::open(const QString& path, int flags) {
    sqlite3* raw = nullptr;
    const QByteArray utf8 = path.toUtf8();
    const int rc = sqlite3_open_v2(utf8.constData(), &raw, flags, nullptr);
    Database db(raw);
    if (rc != SQLITE_OK) {
        const QString text =
            raw != nullptr ? QString::fromUtf8(sqlite3_errmsg(raw)) : QString::fromUtf8(sqlite3_errstr(rc));
        throw EEngineError(cleanMessage(text));
    }
    sqlite3_extended_result_codes(raw, 1);
    return db;
}

void Database::exec(const QString& sql) {
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_exec(db_, utf8.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw EEngineError(errorMessage());
    }
}

QString Database::errorMessage() const {
    return cleanMessage(QString::fromUtf8(sqlite3_errmsg(db_)));
}

int Database::extendedErrorCode() const {
    return sqlite3_extended_errcode(db_);
}

Statement::Statement(const Database& db, const QString& sql, bool persistent) : db_(db.handle()) {
    const int rc =
        sqlite3_prepare16_v3(db_, sql.utf16(), -1, persistent ? SQLITE_PREPARE_PERSISTENT : 0, &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        lastResult_ = rc;
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw EEngineError(cleanMessage(QString::fromUtf8(sqlite3_errmsg(db_))));
    }
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

void Statement::bindText(int position, const QString& text) {
    // SQLite takes a leading U+FEFF or U+FFFE of UTF-16 text for a byte-order mark: it drops the
    // first and byte-swaps the whole text behind the second. A mark of our own in front is the
    // one it takes, and the text's own first character is kept.
    if (!text.isEmpty() && (text.front() == QChar(0xFEFF) || text.front() == QChar(0xFFFE))) {
        const QString marked = QChar(0xFEFF) + text;
        checkBind(sqlite3_bind_text16(stmt_, position, marked.utf16(), static_cast<int>(marked.size() * 2),
                                      SQLITE_TRANSIENT));
        return;
    }
    checkBind(sqlite3_bind_text16(stmt_, position, text.utf16(), static_cast<int>(text.size() * 2), SQLITE_TRANSIENT));
}

void Statement::bindInteger(int position, qint64 value) {
    checkBind(sqlite3_bind_int64(stmt_, position, value));
}

void Statement::bindNull(int position) {
    checkBind(sqlite3_bind_null(stmt_, position));
}

void Statement::checkBind(int rc) const {
    if (rc != SQLITE_OK) {
        throw EEngineError(cleanMessage(QString::fromUtf8(sqlite3_errmsg(db_))));
    }
}

void Statement::bind(int position, const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        bindNull(position);
    } else if (value.typeId() == QMetaType::QString) {
        bindText(position, value.toString());
    } else {
        bindInteger(position, value.toLongLong());
    }
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

bool Statement::step() {
    lastResult_ = sqlite3_step(stmt_);
    if (lastResult_ == SQLITE_ROW) {
        return true;
    }
    if (lastResult_ == SQLITE_DONE) {
        return false;
    }
    const QString text = cleanMessage(QString::fromUtf8(sqlite3_errmsg(db_)));
    sqlite3_reset(stmt_);
    throw EEngineError(text);
}

int Statement::columnCount() const {
    return sqlite3_column_count(stmt_);
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

qint64 Statement::int64(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

QString Statement::text(int column) const {
    const auto* data = static_cast<const char16_t*>(sqlite3_column_text16(stmt_, column));
    const int bytes = sqlite3_column_bytes16(stmt_, column);
    // Not QString::fromUtf16: that drops a leading U+FEFF and byte-swaps a text that starts with U+FFFE.
    return data == nullptr ? QString() : QString(reinterpret_cast<const QChar*>(data), bytes / 2);
}

QVariant Statement::value(int column) const {
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return QVariant::fromValue(int64(column));
    default:
        return text(column);
    }
}

} // namespace velmora::sqlite

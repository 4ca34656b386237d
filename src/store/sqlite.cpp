// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/sqlite.h"

#include "common/errors.h"
#include "common/localpath.h"

#include <QCoreApplication>

#include <sqlite3.h>

#include <ctime>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace velmora::sqlite {

namespace {

// How many virtual machine instructions run between two looks at the clock: often enough to
// stop within a few milliseconds of the limit, rarely enough to cost nothing measurable.
constexpr int kInstructionsPerCheck = 1000;

} // namespace

// The step limit counts the time the engine works, not the time it waits (for another program's
// lock, bounded by the busy timeout, which is longer; for a slow disk) nor the time other programs
// had the processor: when the wall-clock deadline passes, the thread's own processor time is
// asked, and the statement goes on for the work it has not yet done.
//
// A step only arms the watch; the clocks are first read by the handler, once the step has done
// some work. Reading a large table steps once a row and most steps never reach the handler, so
// they read no clock at all; the deadline then counts from a few microseconds into the step.
struct StepWatch {
    using Clock = std::chrono::steady_clock;
    Clock::time_point deadline;
    std::chrono::nanoseconds workStart{0};
    bool armed = false;

    void start() noexcept { armed = true; }

    // The processor time this thread has used (a system call: read at arming and at a deadline only).
    static std::chrono::nanoseconds threadTime() noexcept {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
    }

    static int expired(void* self) {
        auto& watch = *static_cast<StepWatch*>(self);
        const auto now = Clock::now();
        if (watch.armed) {
            watch.armed = false;
            watch.deadline = now + kStepLimit;
            watch.workStart = threadTime();
            return 0;
        }
        if (now <= watch.deadline) {
            return 0;
        }
        const auto worked = threadTime() - watch.workStart;
        if (worked < kStepLimit) {
            watch.deadline = now + std::chrono::duration_cast<Clock::duration>(kStepLimit - worked);
            return 0;
        }
        return 1;
    }
};

QString quotedName(const QString& identifier) {
    QString doubled = identifier;
    doubled.replace(u"\""_s, u"\"\""_s);
    return u'"' + doubled + u'"';
}

QString cleanMessage(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && (text.at(end - 1).isSpace() || text.at(end - 1) == u'.')) {
        --end;
    }
    return text.left(end);
}

QString stepLimitMessage() {
    // Several seconds, never one: the English text needs no singular; %n picks the translation's form.
    const int seconds = static_cast<int>(kStepLimit.count() / 1000);
    return QCoreApplication::translate("Sqlite",
                                       "the journal did not answer within %n seconds, so the operation was stopped "
                                       "(the journal may hold a rule that never ends)",
                                       "", seconds);
}

namespace {

// What lies beneath a failure on a connection: the code, the system's error number, the file.
FailureCause causeOf(sqlite3* db, int extendedCode) {
    const char* file = sqlite3_db_filename(db, "main");
    return FailureCause{extendedCode, sqlite3_system_errno(db),
                        file != nullptr ? decodePath(QByteArrayView(file)) : QString()};
}

// The text for a failed step: SQLite's, or ours where SQLite's would not tell the user why.
QString stepErrorMessage(sqlite3* db, int extendedCode) {
    if ((extendedCode & 0xff) == SQLITE_INTERRUPT) {
        return stepLimitMessage();
    }
    return cleanMessage(QString::fromUtf8(sqlite3_errmsg(db)));
}

} // namespace

Database::Database() = default;

Database::Database(sqlite3* db) : db_(db), watch_(std::make_unique<StepWatch>()) {
    watch_->start();
    if (db_ != nullptr) {
        sqlite3_progress_handler(db_, kInstructionsPerCheck, &StepWatch::expired, watch_.get());
    }
}

Database::~Database() {
    if (db_ != nullptr) {
        sqlite3_close_v2(db_);
    }
}

Database::Database(Database&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), watch_(std::move(other.watch_)) {}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        if (db_ != nullptr) {
            sqlite3_close_v2(db_);
        }
        db_ = std::exchange(other.db_, nullptr);
        watch_ = std::move(other.watch_);
    }
    return *this;
}

Database Database::open(const QString& path, OpenMode mode) {
    int flags = SQLITE_OPEN_READWRITE;
    if (mode == OpenMode::ReadOnly) {
        flags = SQLITE_OPEN_READONLY;
    } else if (mode == OpenMode::Create) {
        flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    }
    sqlite3* raw = nullptr;
    const QByteArray bytes = encodePath(path);
    // A connection is only ever used by the thread that opened it, so SQLite's lock around every
    // call on it (every value of every row read) is pure cost.
    flags |= SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(bytes.constData(), &raw, flags, nullptr);
    Database db(raw);
    if (rc != SQLITE_OK) {
        const QString text =
            raw != nullptr ? QString::fromUtf8(sqlite3_errmsg(raw)) : QString::fromUtf8(sqlite3_errstr(rc));
        const int code = raw != nullptr ? sqlite3_extended_errcode(raw) : rc;
        throw withCause(EEngineError(cleanMessage(text)),
                        FailureCause{code, raw != nullptr ? sqlite3_system_errno(raw) : 0, path});
    }
    sqlite3_extended_result_codes(raw, 1);
    return db;
}

void Database::exec(const QString& sql) {
    const QByteArray utf8 = sql.toUtf8();
    watch_->start();
    const int rc = sqlite3_exec(db_, utf8.constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        throw withCause(EStatementError(stepErrorMessage(db_, rc), rc), causeOf(db_, sqlite3_extended_errcode(db_)));
    }
}

QString Database::errorMessage() const {
    return cleanMessage(QString::fromUtf8(sqlite3_errmsg(db_)));
}

int Database::extendedErrorCode() const {
    return sqlite3_extended_errcode(db_);
}

qint64 Database::lastInsertRowId() const {
    return sqlite3_last_insert_rowid(db_);
}

qint64 Database::changes() const {
    return sqlite3_changes64(db_);
}

bool Database::inTransaction() const {
    return sqlite3_get_autocommit(db_) == 0;
}

Statement::Statement(const Database& db, const QString& sql, bool persistent)
    : db_(db.handle()), watch_(db.watch_.get()) {
    const int rc =
        sqlite3_prepare16_v3(db_, sql.utf16(), -1, persistent ? SQLITE_PREPARE_PERSISTENT : 0, &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        // The schema is read here, so a file that is no database, or a locked one, fails here.
        throw withCause(EEngineError(cleanMessage(QString::fromUtf8(sqlite3_errmsg(db_)))),
                        causeOf(db_, sqlite3_extended_errcode(db_)));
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

void Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

bool Statement::step() {
    watch_->start();
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
        return rc == SQLITE_ROW;
    }
    const int code = sqlite3_extended_errcode(db_);
    const QString text = stepErrorMessage(db_, code);
    const FailureCause cause = causeOf(db_, code);
    sqlite3_reset(stmt_);
    throw withCause(EStatementError(text, code), cause);
}

int Statement::columnCount() const {
    return sqlite3_column_count(stmt_);
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

QVariant Statement::value(int column) const {
    switch (kind(column)) {
    case Kind::Null:
        return {};
    case Kind::Integer:
        return QVariant::fromValue(int64(column));
    case Kind::Text:
        return text(column);
    }
    return {};
}

Statement::Kind Statement::kind(int column) const {
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_NULL:
        return Kind::Null;
    case SQLITE_INTEGER:
        return Kind::Integer;
    default:
        return Kind::Text;
    }
}

QStringView Statement::textView(int column) const {
    const auto* data = static_cast<const char16_t*>(sqlite3_column_text16(stmt_, column));
    const int bytes = sqlite3_column_bytes16(stmt_, column);
    return data == nullptr ? QStringView() : QStringView(data, bytes / 2);
}

qint64 Statement::int64(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

QString Statement::text(int column) const {
    // Not QString::fromUtf16: that drops a leading U+FEFF and byte-swaps a text that starts with U+FFFE.
    return textView(column).toString();
}

} // namespace velmora::sqlite

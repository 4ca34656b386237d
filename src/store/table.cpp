// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/table.h"

#include "common/errors.h"
#include "store/connection.h"
#include "store/fields.h"
#include "store/rowinsert.h"
#include "store/sqlite.h"
#include "store/transaction.h"

#include <QRegularExpression>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace velmora::store {

namespace {

// Whether `name` is a rule's own name in the table's CREATE statement, as opposed to the bare
// expression SQLite reports for a CHECK without a name.
bool namesARule(const QString& tableSql, const QString& name) {
    const QRegularExpression rule(u"CONSTRAINT\\s*[\"'`\\[]?"_s + QRegularExpression::escape(name) +
                                      u"[\"'`\\]]?\\s*CHECK"_s,
                                  QRegularExpression::CaseInsensitiveOption);
    return rule.match(tableSql).hasMatch();
}

// What reading the rows reserves at most (a larger table grows from there), and the text it reserves
// a row: a theme's name holds up to 50 code units, and most are far shorter.
constexpr qint64 kReserveRowsMax = 1'000'000;
constexpr std::size_t kReserveUnitsPerRow = 24;

// Reading every row walks the table's pages once, so a page kept in SQLite's cache is never asked
// for again during the walk. With the usual cache, a table of some megabytes fills it first: a
// page buffer of fresh memory for every page read, about 2 MiB, and each fresh memory page costs
// more to touch than reading that journal page again from the system's file cache. The walk runs
// with a cache of a few pages, and the connection then gets the cache size it had.
class ScanCache {
public:
    explicit ScanCache(sqlite::Database& db) : db_(db) {
        sqlite::Statement size(db_, u"PRAGMA cache_size"_s);
        previous_ = size.step() ? size.int64(0) : kSqliteDefault;
        db_.exec(u"PRAGMA cache_size = %1"_s.arg(kScanKiB));
    }
    ~ScanCache() {
        try {
            db_.exec(u"PRAGMA cache_size = %1"_s.arg(previous_));
        } catch (const Error&) {
            // Setting the cache size reads and writes nothing; should it fail all the same, the
            // connection only works with the smaller cache.
        }
    }
    ScanCache(const ScanCache&) = delete;
    ScanCache& operator=(const ScanCache&) = delete;

private:
    // Negative sizes are KiB, SQLite's own convention: 64 KiB is a root-to-leaf path and a few
    // leaves at any page size the journal may have.
    static constexpr qint64 kScanKiB = -64;
    static constexpr qint64 kSqliteDefault = -2000;
    sqlite::Database& db_;
    qint64 previous_ = kSqliteDefault;
};

} // namespace

TADOTable::TADOTable(TADOConnection& connection, QString name, QString tableName)
    : connection_(&connection), name_(std::move(name)), tableName_(std::move(tableName)) {
    connection_->attach(this);
}

TADOTable::~TADOTable() {
    close();
    if (connection_ != nullptr) {
        connection_->detach(this);
    }
}

void TADOTable::fail(const QString& text) const {
    throw EDatabaseError(u"%1: %2"_s.arg(name_, text));
}

void TADOTable::close() {
    inserts_.clear();
    state_ = State::Closed;
    columns_.clear();
    rowCount_ = 0;
    pending_.clear();
    pendingSet_.clear();
    current_ = 0;
    eof_ = true;
}

void TADOTable::setActive(bool active) {
    if (active == this->active()) {
        return;
    }
    if (!active) {
        close();
        return;
    }
    if (connection_ == nullptr || !connection_->connected()) {
        fail(u"The connection to the journal is not open"_s);
    }
    openFields();
    columns_ = emptyColumns();
    rowCount_ = 0;
    if (readsRows_) {
        readRows();
    }
    state_ = State::Browsing;
    current_ = 0;
    eof_ = rowCount_ == 0;
}

void TADOTable::openFields() {
    const auto* columns = connection_->columnsOf(tableName_);
    if (columns == nullptr) {
        if (connection_->hasView(tableName_)) {
            throw EEngineError(u"The journal's '%1' is a view, not a table, so it cannot store rows"_s.arg(tableName_));
        }
        throw EEngineError(u"The journal has no table '%1'"_s.arg(tableName_));
    }
    for (const TField* field : fields_) {
        const auto column = std::find_if(columns->begin(), columns->end(), [field](const auto& c) {
            return c.name.compare(field->fieldName(), Qt::CaseInsensitive) == 0;
        });
        if (column == columns->end()) {
            fail(u"Field '%1' not found"_s.arg(field->fieldName()));
        }
        const QString actual = columnKindName(column->declaredType);
        // Only the row id is numbered by the store itself; any other column would stay empty
        // while the row id were taken for it.
        if (!field->accepts(actual) || (field->kind() == TField::Kind::AutoInc && !column->rowId)) {
            fail(u"Type mismatch for field '%1', expecting: %2 actual: %3"_s.arg(field->fieldName(), field->kindName(),
                                                                                 actual));
        }
    }
}

void TADOTable::readRows() {
    QStringList names;
    for (const TField* field : fields_) {
        names << sqlite::quotedName(field->fieldName());
    }
    const QString sql =
        u"SELECT %1 FROM %2"_s.arg(names.isEmpty() ? u"NULL"_s : names.join(u", "_s), sqlite::quotedName(tableName_));
    std::vector<ColumnValues> columns = emptyColumns();
    const ScanCache cache(connection_->database());
    {
        // A count first (SQLite counts without reading a row's values) lets the columns take
        // their room once; it is only a hint, should the table change in between.
        sqlite::Statement count(connection_->database(),
                                u"SELECT count(*) FROM %1"_s.arg(sqlite::quotedName(tableName_)));
        const qint64 expected = count.step() ? count.int64(0) : 0;
        for (ColumnValues& column : columns) {
            column.reserve(static_cast<std::size_t>(std::clamp<qint64>(expected, 0, kReserveRowsMax)),
                           kReserveUnitsPerRow);
        }
    }
    std::size_t count = 0;
    sqlite::Statement stmt(connection_->database(), sql);
    while (stmt.step()) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const int column = static_cast<int>(i);
            switch (stmt.kind(column)) {
            case sqlite::Statement::Kind::Null:
                columns[i].appendNull();
                break;
            case sqlite::Statement::Kind::Integer:
                columns[i].appendInteger(stmt.int64(column));
                break;
            case sqlite::Statement::Kind::Text:
                columns[i].appendText(stmt.textView(column));
                break;
            }
        }
        ++count;
    }
    columns_ = std::move(columns);
    rowCount_ = count;
}

std::vector<ColumnValues> TADOTable::emptyColumns() const {
    std::vector<ColumnValues> columns;
    columns.reserve(fields_.size());
    for (const TField* field : fields_) {
        const bool numbers = field->kind() == TField::Kind::AutoInc || field->kind() == TField::Kind::Integer;
        columns.emplace_back(numbers ? ColumnValues::Holds::Integers : ColumnValues::Holds::Texts);
    }
    return columns;
}

void TADOTable::appendRow(const std::vector<QVariant>& row) {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        columns_[i].append(row[i]);
    }
    ++rowCount_;
}

void TADOTable::requireOpen() const {
    if (state_ == State::Closed) {
        fail(u"Cannot perform this operation on a closed dataset"_s);
    }
}

void TADOTable::settlePending() {
    if (state_ != State::Inserting) {
        return;
    }
    if (std::find(pendingSet_.begin(), pendingSet_.end(), true) != pendingSet_.end()) {
        post();
    } else {
        cancel();
    }
}

void TADOTable::insert() {
    requireOpen();
    settlePending();
    if (connection_->readOnly()) {
        throw withCause(EDatabaseError(u"%1: %2"_s.arg(name_, u"Cannot modify a read-only dataset"_s)),
                        FailureCause{SQLITE_READONLY, 0, connection_->journalPath()});
    }
    pending_.assign(fields_.size(), QVariant());
    pendingSet_.assign(fields_.size(), false);
    state_ = State::Inserting;
}

void TADOTable::post() {
    postChecked({});
}

bool TADOTable::postChecked(const PostCheck& check) {
    if (state_ != State::Inserting) {
        requireOpen();
        fail(u"Dataset not in edit or insert mode"_s);
    }
    std::vector<QVariant> row = std::move(pending_);
    std::vector<bool> set = std::move(pendingSet_);
    pending_.clear();
    pendingSet_.clear();
    // Whatever happens below, the pending row is gone: a refused row must never be written
    // behind the user's back by a later operation.
    state_ = State::Browsing;
    qint64 id = 0;
    bool inserted = false;
    std::vector<QVariant> values;
    QString storedDespite;
    try {
        sqlite::Transaction transaction(connection_->database());
        if (check && !check(row, set)) {
            return false;
        }
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            if (set[i]) {
                values.push_back(row[i]);
            }
        }
        RowInsert& insert = insertFor(set);
        id = insert.insert(values);
        inserted = true;
        transaction.commit();
    } catch (const ERowNotKept&) {
        throw;
    } catch (const EReferenceGone&) {
        throw;
    } catch (const sqlite::EStatementError& e) {
        // A commit whose rollback journal was already removed is in the file, whatever the
        // error that came after it; the row then must not be offered to be added again.
        if (!inserted || !holdsRow(id, set, values)) {
            throw withCause(EDatabaseError(refusalMessage(e.code(), e.message())), e.cause());
        }
        storedDespite = e.message();
    } catch (const Error& e) {
        throw withCause(EDatabaseError(refusalMessage(0, e.message())), e.cause());
    }
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i]->kind() == TField::Kind::AutoInc) {
            row[i] = QVariant::fromValue(id);
        }
    }
    if (!readsRows_) {
        // Nothing walks the rows of such a table; the current row is all it keeps.
        for (ColumnValues& column : columns_) {
            column.clear();
        }
        rowCount_ = 0;
    }
    appendRow(row);
    current_ = rowCount_ - 1;
    eof_ = false;
    if (!storedDespite.isEmpty()) {
        throw EStoredDespiteError(
            u"The row was stored, but the disk reported an error after it: %1"_s.arg(storedDespite));
    }
    return true;
}

TADOTable::Referred TADOTable::post(const Reference& reference) {
    const std::size_t field = indexOf(&reference.field);
    Referred referred = Referred::AsSeen;
    postChecked([&](std::vector<QVariant>& row, std::vector<bool>& set) {
        if (nameOf(reference.otherId, reference.otherName, reference.seenId) == reference.seenName) {
            return true;
        }
        const std::vector<qint64> byName = idsWhere(reference.otherName, reference.seenName);
        if (byName.empty()) {
            throw EReferenceGone(u"%1: the journal no longer holds '%2'"_s.arg(name_, reference.seenName));
        }
        row[field] = QVariant::fromValue(byName.front());
        set[field] = true;
        referred = Referred::ByName;
        return true;
    });
    return referred;
}

std::optional<qint64> TADOTable::postUnlessHeld(const TField& unique) {
    std::optional<qint64> held;
    const std::size_t field = indexOf(&unique);
    postChecked([&](std::vector<QVariant>& row, std::vector<bool>& set) {
        if (!set[field] || row[field].isNull()) {
            return true;
        }
        const std::vector<qint64> ids = idsWhere(unique, row[field].toString());
        if (!ids.empty()) {
            held = ids.front();
        }
        return !held;
    });
    return held;
}

QString TADOTable::keyColumn() const {
    const auto key = std::find_if(fields_.begin(), fields_.end(),
                                  [](const TField* f) { return f->kind() == TField::Kind::AutoInc; });
    return key == fields_.end() ? u"_rowid_"_s : sqlite::quotedName((*key)->fieldName());
}

std::vector<qint64> TADOTable::idsWhere(const TField& field, const QString& text) const {
    const TADOTable& table = field.table();
    // Compared here, unit for unit, whatever collation the column was declared with; the
    // engine's BINARY equality only narrows the rows down. No value reads as the empty text.
    sqlite::Statement stmt(
        connection_->database(),
        u"SELECT %1, %2 FROM %3 WHERE coalesce(%2, '') = ?1 COLLATE BINARY ORDER BY %1"_s.arg(
            table.keyColumn(), sqlite::quotedName(field.fieldName()), sqlite::quotedName(table.tableName_)));
    stmt.bindText(1, text);
    std::vector<qint64> ids;
    while (stmt.step()) {
        if (stmt.text(1) == text) {
            ids.push_back(stmt.int64(0));
        }
    }
    return ids;
}

std::optional<QString> TADOTable::nameOf(const TField& id, const TField& name, qint64 key) const {
    sqlite::Statement stmt(connection_->database(),
                           u"SELECT %1 FROM %2 WHERE %3 = ?1"_s.arg(sqlite::quotedName(name.fieldName()),
                                                                    sqlite::quotedName(name.table().tableName_),
                                                                    sqlite::quotedName(id.fieldName())));
    stmt.bindInteger(1, key);
    if (!stmt.step()) {
        return std::nullopt;
    }
    return stmt.text(0); // a name without a value reads as the empty text, as the field gives it
}

bool TADOTable::holdsRow(qint64 id, const std::vector<bool>& set, const std::vector<QVariant>& values) const {
    QStringList names;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (set[i]) {
            names << sqlite::quotedName(fields_[i]->fieldName());
        }
    }
    try {
        sqlite::Statement stmt(connection_->database(),
                               u"SELECT %1 FROM %2 WHERE %3 = ?1"_s.arg(names.isEmpty() ? u"1"_s : names.join(u", "_s),
                                                                        sqlite::quotedName(tableName_), keyColumn()));
        stmt.bindInteger(1, id);
        if (!stmt.step()) {
            return false;
        }
        for (std::size_t i = 0; i < values.size(); ++i) {
            const QVariant stored = stmt.value(static_cast<int>(i));
            const QVariant& posted = values[i];
            const bool same = posted.isNull() ? !stored.isValid()
                              : posted.typeId() == QMetaType::LongLong
                                  ? stored.typeId() == QMetaType::LongLong && stored.toLongLong() == posted.toLongLong()
                                  : stored.typeId() == QMetaType::QString && stored.toString() == posted.toString();
            if (!same) {
                return false;
            }
        }
        return true;
    } catch (const Error&) {
        return false; // unknown: the error stands, and the note stays for the user to add again
    }
}

RowInsert& TADOTable::insertFor(const std::vector<bool>& columns) {
    auto& insert = inserts_[columns];
    if (!insert) {
        QStringList names;
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            if (columns[i]) {
                names << fields_[i]->fieldName();
            }
        }
        const auto key = std::find_if(fields_.begin(), fields_.end(),
                                      [](const TField* f) { return f->kind() == TField::Kind::AutoInc; });
        insert = std::make_unique<RowInsert>(connection_->database(), tableName_,
                                             key == fields_.end() ? QString() : (*key)->fieldName(), names);
    }
    return *insert;
}

// The journal's text for a refused row. A named rule reads as its name, so the user learns
// which rule and not SQLite's wording; a rule without a name is quoted as the journal's rule.
QString TADOTable::refusalMessage(int code, const QString& sqliteText) const {
    if (code == SQLITE_CONSTRAINT_CHECK) {
        const QString prefix = u"CHECK constraint failed: "_s;
        const QString rule = sqliteText.startsWith(prefix) ? sqliteText.mid(prefix.size()) : sqliteText;
        QString tableSql;
        try {
            sqlite::Statement stmt(connection_->database(),
                                   u"SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE"_s);
            stmt.bindText(1, tableName_);
            tableSql = stmt.step() ? stmt.text(0) : QString();
        } catch (const Error&) {
            // Without the schema the rule is quoted as a rule without a name.
        }
        return namesARule(tableSql, rule) ? rule
                                          : u"The journal refused the row: it breaks the journal's rule %1"_s.arg(rule);
    }
    if (code == SQLITE_READONLY_DBMOVED) {
        return u"The journal file '%1' was replaced or moved while the program ran; "
               u"restart the program to open the journal again"_s.arg(connection_->journalPath());
    }
    return u"Cannot write to the journal: %1"_s.arg(sqliteText);
}

void TADOTable::cancel() {
    if (state_ == State::Inserting) {
        pending_.clear();
        pendingSet_.clear();
        state_ = State::Browsing;
    }
}

void TADOTable::first() {
    requireOpen();
    settlePending();
    current_ = 0;
    eof_ = rowCount_ == 0;
}

void TADOTable::next() {
    requireOpen();
    settlePending();
    if (current_ + 1 < rowCount()) {
        ++current_;
    } else {
        eof_ = true;
    }
}

std::size_t TADOTable::indexOf(const TField* field) const {
    return static_cast<std::size_t>(std::find(fields_.begin(), fields_.end(), field) - fields_.begin());
}

QVariant TADOTable::value(const TField* field) const {
    const std::size_t i = indexOf(field);
    if (state_ == State::Inserting) {
        return pending_[i];
    }
    if (state_ == State::Closed || rowCount_ == 0) {
        return {};
    }
    return columns_[i].value(current_);
}

QStringView TADOTable::textAt(const TField* field, std::size_t row) const {
    if (state_ == State::Closed || row >= rowCount_) {
        return {};
    }
    return columns_[indexOf(field)].textView(row);
}

void TADOTable::setValue(const TField* field, QVariant value) {
    if (state_ != State::Inserting) {
        requireOpen();
        fail(u"Dataset not in edit or insert mode"_s);
    }
    const std::size_t i = indexOf(field);
    pending_[i] = std::move(value);
    pendingSet_[i] = true;
}

} // namespace velmora::store

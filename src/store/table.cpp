#include "store/table.h"

#include "common/errors.h"
#include "store/connection.h"
#include "store/fields.h"
#include "store/sqlite.h"

#include <QScopeGuard>
#include <QStringList>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace velmora::store {

namespace {

QString quoted(const QString& identifier) {
    QString doubled = identifier;
    doubled.replace(u"\""_s, u"\"\""_s);
    return u'"' + doubled + u'"';
}

// The journal's text for a refused row. A failed rule reads as the rule's own name, so the
// user learns which rule and not SQLite's wording.
QString refusalMessage(int extendedCode, const QString& sqliteText) {
    if (extendedCode == SQLITE_CONSTRAINT_CHECK) {
        const QString prefix = u"CHECK constraint failed: "_s;
        return sqliteText.startsWith(prefix) ? sqliteText.mid(prefix.size()) : sqliteText;
    }
    return u"Cannot write to the journal: %1"_s.arg(sqliteText);
}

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
    insert_.reset();
    insertSql_.clear();
    state_ = State::Closed;
    rows_.clear();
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
    if (readsRows_) {
        readRows();
    }
    state_ = State::Browsing;
    current_ = 0;
    eof_ = rows_.empty();
}

void TADOTable::openFields() {
    const auto* columns = connection_->columnsOf(tableName_);
    if (columns == nullptr) {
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
        if (!field->accepts(actual)) {
            fail(u"Type mismatch for field '%1', expecting: %2 actual: %3"_s.arg(field->fieldName(), field->kindName(),
                                                                                 actual));
        }
    }
}

void TADOTable::readRows() {
    QStringList names;
    for (const TField* field : fields_) {
        names << quoted(field->fieldName());
    }
    const QString sql =
        u"SELECT %1 FROM %2"_s.arg(names.isEmpty() ? u"NULL"_s : names.join(u", "_s), quoted(tableName_));
    std::vector<std::vector<QVariant>> rows;
    sqlite::Statement stmt(connection_->database(), sql);
    while (stmt.step()) {
        std::vector<QVariant> row;
        row.reserve(fields_.size());
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            row.push_back(stmt.value(static_cast<int>(i)));
        }
        rows.push_back(std::move(row));
    }
    rows_ = std::move(rows);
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
        fail(u"Cannot modify a read-only dataset"_s);
    }
    pending_.assign(fields_.size(), QVariant());
    pendingSet_.assign(fields_.size(), false);
    state_ = State::Inserting;
}

void TADOTable::post() {
    if (state_ != State::Inserting) {
        requireOpen();
        fail(u"Dataset not in edit or insert mode"_s);
    }
    QStringList columns;
    QStringList placeholders;
    std::vector<QVariant> values;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (pendingSet_[i]) {
            columns << quoted(fields_[i]->fieldName());
            placeholders << u"?"_s;
            values.push_back(pending_[i]);
        }
    }
    const QString sql = columns.isEmpty() ? u"INSERT INTO %1 DEFAULT VALUES"_s.arg(quoted(tableName_))
                                          : u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(
                                                quoted(tableName_), columns.join(u", "_s), placeholders.join(u", "_s));
    std::vector<QVariant> row = std::move(pending_);
    pending_.clear();
    pendingSet_.clear();
    // Whatever happens below, the pending row is gone: a refused row must never be written
    // behind the user's back by a later operation.
    state_ = State::Browsing;
    sqlite::Database& db = connection_->database();
    try {
        if (!insert_ || insertSql_ != sql) {
            insert_.reset();
            insert_ = std::make_unique<sqlite::Statement>(db, sql, true);
            insertSql_ = sql;
        }
        auto rewind = qScopeGuard([this] { insert_->reset(); });
        for (std::size_t i = 0; i < values.size(); ++i) {
            insert_->bind(static_cast<int>(i + 1), values[i]);
        }
        insert_->step();
    } catch (const Error& e) {
        // The statement's own result: the connection's may have been cleared by the rewind.
        const int code = insert_ ? insert_->lastResult() : db.extendedErrorCode();
        throw EDatabaseError(refusalMessage(code, e.message()));
    }
    const qint64 id = sqlite3_last_insert_rowid(db.handle());
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i]->kind() == TField::Kind::AutoInc) {
            row[i] = QVariant::fromValue(id);
        }
    }
    rows_.push_back(std::move(row));
    current_ = rowCount() - 1;
    eof_ = false;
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
    eof_ = rows_.empty();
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
    if (state_ == State::Closed || rows_.empty()) {
        return {};
    }
    return rows_[current_][i];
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

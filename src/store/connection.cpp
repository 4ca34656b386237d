// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/connection.h"

#include "common/errors.h"
#include "store/connectionstring.h"
#include "store/journalfile.h"
#include "store/table.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace velmora::store {

// Keeps the open SQLite journal for the tables attached to it: tables register through attach and
// detach, and setConnected(true) parses the connection string, checks its Provider and Data
// Source, opens the file, then reads every table's columns and the view names into case-folded
// lookups that columnsOf and hasView answer from. Closing the connection, or destroying it, closes
// each attached table first and then drops the handle and the cached schema, so no table reads
// through a connection that has gone.
TADOConnection::TADOConnection(QString name) : name_(std::move(name)) {}

TADOConnection::~TADOConnection() {
    // Tables close before the connection does; a pending row is dropped unwritten.
    for (TADOTable* table : tables_) {
        // The table's link is cleared before it closes, so the table no longer points at a
        // connection that is being destroyed.
        table->connection_ = nullptr;
        table->close();
    }
}

void TADOConnection::attach(TADOTable* table) {
    tables_.push_back(table);
}

void TADOConnection::detach(TADOTable* table) {
    std::erase(tables_, table);
}

void TADOConnection::setConnectionString(const QString& text) {
    if (connected()) {
        throw EDatabaseError(u"%1: Cannot change the connection string of an open connection"_s.arg(name_));
    }
    connectionString_ = text;
}

void TADOConnection::setConnected(bool connected) {
    // Opening an open connection or closing a closed one does nothing, so a second
    // setConnected(true) neither reopens the file nor runs afterConnect again.
    if (connected == this->connected()) {
        return;
    }
    if (!connected) {
        for (TADOTable* table : tables_) {
            table->close();
        }
        db_ = sqlite::Database();
        schema_.clear();
        views_.clear();
        readOnly_ = false;
        return;
    }

    const auto parsed = ConnectionString::parse(connectionString_);
    const QString provider = parsed.value(u"Provider"_s).value_or(QString());
    // Compared case-insensitively, so "microsoft.jet.oledb.4.0" is accepted; an absent Provider
    // arrives as an empty string and gets its own message.
    if (provider.compare(QString::fromUtf16(kProvider), Qt::CaseInsensitive) != 0) {
        throw EEngineError(provider.isEmpty()
                               ? u"The connection string names no provider"_s
                               : u"Provider '%1' cannot be found; the journal is reached through %2"_s.arg(
                                     provider, QString::fromUtf16(kProvider)));
    }
    const QString path = parsed.value(u"Data Source"_s).value_or(QString());
    if (path.isEmpty()) {
        throw EEngineError(u"The connection string names no journal file"_s);
    }

    sqlite::Database db = openJournal(path);
    // The journal is swapped into db_ before the schema is read, because readSchema reads through
    // db_; the catch below puts an empty handle back so that connected() reports false after a
    // failure.
    std::swap(db_, db);
    try {
        readSchema();
        readOnly_ = journalIsReadOnly(db_, path);
    } catch (const Error& e) {
        db_ = sqlite::Database();
        schema_.clear();
        views_.clear();
        throw withCause(EEngineError(u"Cannot open the journal '%1': %2"_s.arg(path, e.message())), e.cause());
    }
    // The path is recorded only once the schema has been read; afterConnect runs after that, so
    // when it throws the connection is already fully open.
    journalPath_ = path;
    if (afterConnect) {
        afterConnect();
    }
}

void TADOConnection::readSchema() {
    schema_.clear();
    for (JournalColumn& c : checkJournalColumns(db_)) {
        // Keyed by the case-folded name, so "Entries" and "ENTRIES" find the same columns.
        schema_[c.table.toCaseFolded()].push_back(Column{std::move(c.name), std::move(c.declaredType), c.rowId});
    }
    sqlite::Statement views(db_, u"SELECT name FROM sqlite_schema WHERE type = 'view'"_s);
    views_.clear();
    while (views.step()) {
        views_.push_back(views.text(0).toCaseFolded());
    }
}

bool TADOConnection::hasView(const QString& name) const {
    return std::find(views_.begin(), views_.end(), name.toCaseFolded()) != views_.end();
}

const std::vector<TADOConnection::Column>* TADOConnection::columnsOf(const QString& table) const {
    const auto it = schema_.find(table.toCaseFolded());
    return it == schema_.end() ? nullptr : &it->second;
}

} // namespace velmora::store

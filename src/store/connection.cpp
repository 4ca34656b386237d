#include "store/connection.h"

#include "common/errors.h"
#include "store/connectionstring.h"
#include "store/journalfile.h"
#include "store/table.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace velmora::store {

TADOConnection::TADOConnection(QString name) : name_(std::move(name)) {}

TADOConnection::~TADOConnection() {
    // Tables close before the connection does; a pending row is dropped unwritten.
    for (TADOTable* table : tables_) {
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
    std::swap(db_, db);
    try {
        readSchema();
        readOnly_ = journalIsReadOnly(db_, path);
    } catch (const Error& e) {
        db_ = sqlite::Database();
        schema_.clear();
        views_.clear();
        throw EEngineError(u"Cannot open the journal '%1': %2"_s.arg(path, e.message()));
    }
    journalPath_ = path;
    if (afterConnect) {
        afterConnect();
    }
}

void TADOConnection::readSchema() {
    // One statement that reads every table's columns: a file that is no database, or whose
    // schema is damaged, fails here rather than at some later step.
    // A column is the row id when it is the table's only key column and the key needed no index
    // of its own: INT PRIMARY KEY, INTEGER PRIMARY KEY DESC and WITHOUT ROWID tables all get one.
    sqlite::Statement stmt(
        db_,
        u"SELECT m.name, p.name, p.type, p.pk = 1 "
        u"AND (SELECT count(*) FROM pragma_table_info(m.name) WHERE pk > 0) = 1 "
        u"AND NOT EXISTS (SELECT 1 FROM pragma_index_list(m.name) WHERE origin = 'pk') "
        u"FROM sqlite_schema AS m JOIN pragma_table_info(m.name) AS p WHERE m.type = 'table' ORDER BY m.name, p.cid"_s);
    schema_.clear();
    while (stmt.step()) {
        schema_[stmt.text(0).toCaseFolded()].push_back(Column{stmt.text(1), stmt.text(2), stmt.int64(3) != 0});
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

// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/rowinsert.h"

#include "common/mutant.h"
#include "store/sqlite.h"

#include <QScopeGuard>

using namespace Qt::Literals::StringLiterals;

namespace velmora::store {

namespace {

// Binds one value by its own kind: a null, a 64-bit integer or a text. Any other kind trips the
// debug assertion and throws EDatabaseError, so no value is ever converted.
void bind(sqlite::Statement& stmt, int position, const QVariant& value) {
    // Each value goes in as the kind it is; one of another kind is a fault of ours, never
    // something to convert.
    if (value.isNull()) {
        stmt.bindNull(position);
    } else if (value.typeId() == QMetaType::LongLong) {
        stmt.bindInteger(position, value.toLongLong());
    } else if (value.typeId() == QMetaType::QString) {
        stmt.bindText(position, value.toString());
    } else {
        Q_ASSERT_X(false, "RowInsert", "a value that is neither an integer nor a text");
        throw EDatabaseError(u"A value of the kind '%1' cannot be stored"_s.arg(QString::fromLatin1(value.typeName())));
    }
}

} // namespace

// With no key column named, the table's row id itself serves as the key; a named key is quoted
// before it goes into the SQL.
QString RowInsert::keyName() const {
    return key_.isEmpty() ? u"_rowid_"_s : sqlite::quotedName(key_);
}

ERowNotKept::ERowNotKept()
    : EDatabaseError(u"Cannot write to the journal: the journal did not keep the row "
                     u"(a rule of the journal dropped or moved it), so nothing was stored"_s) {}

RowInsert::RowInsert(sqlite::Database& db, QString table, QString key, QStringList columns)
    : db_(db), table_(std::move(table)), key_(std::move(key)), columns_(std::move(columns)) {}

RowInsert::~RowInsert() = default;

// Builds each of the two statements once, on first use, and keeps it for later inserts. For
// columns {a, b} with an id it reads INSERT INTO the table (key, a, b) VALUES (?1, ?2, ?3).
// Without an id the key is left out and the engine numbers the row, and with no names at all it
// inserts DEFAULT VALUES.
sqlite::Statement& RowInsert::statement(bool withId) {
    auto& stmt = withId ? withId_ : numbered_;
    if (!stmt) {
        QStringList names;
        if (withId) {
            names << keyName();
        }
        for (const QString& column : columns_) {
            names << sqlite::quotedName(column);
        }
        QStringList placeholders;
        for (qsizetype i = 1; i <= names.size(); ++i) {
            placeholders << u"?%1"_s.arg(i);
        }
        const QString sql = names.isEmpty() ? u"INSERT INTO %1 DEFAULT VALUES"_s.arg(sqlite::quotedName(table_))
                                            : u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(
                                                  sqlite::quotedName(table_), names.join(u", "_s), placeholders.join(u", "_s));
        stmt = std::make_unique<sqlite::Statement>(db_, sql, true);
    }
    return *stmt;
}

// `values` must match the columns in count and order. An id, when given, takes placeholder 1 and
// shifts the values up by one. Returns the row id the engine reports.
qint64 RowInsert::insert(const std::vector<QVariant>& values, std::optional<qint64> id) {
    Q_ASSERT(values.size() == static_cast<std::size_t>(columns_.size()));
    sqlite::Statement& stmt = statement(id.has_value());
    // Resets the statement on every way out, a throw included, so the next insert can bind again.
    auto rewind = qScopeGuard([&stmt] { stmt.reset(); });
    int position = 0;
    if (id) {
        stmt.bindInteger(++position, *id);
    }
    for (const QVariant& value : values) {
        bind(stmt, ++position, value);
    }
    stmt.step();
    const qint64 reported = db_.lastInsertRowId();
    // Counted before anything else runs on the connection: changes() is the last statement's.
    // The reported id needs no comparing with a given one: the engine restores it after triggers.
    if (db_.changes() != 1 && !VELMORA_MUTANT("store.row-count-unchecked")) {
        throw ERowNotKept();
    }
    // The row is then counted by its reported id, and any count but one fails the insert.
    if (!check_) {
        check_ = std::make_unique<sqlite::Statement>(
            db_, u"SELECT count(*) FROM %1 WHERE %2 = ?1"_s.arg(sqlite::quotedName(table_), keyName()), true);
    }
    // Reset even when the check throws, so the kept check statement stays usable for the next
    // insert.
    auto rewindCheck = qScopeGuard([this] { check_->reset(); });
    check_->bindInteger(1, reported);
    if (!check_->step() || check_->int64(0) != 1) {
        throw ERowNotKept();
    }
    return reported;
}

} // namespace velmora::store

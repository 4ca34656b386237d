// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/errors.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace velmora::sqlite {
class Database;
class Statement;
} // namespace velmora::sqlite

namespace velmora::store {

// A row the journal took and then did not keep: a trigger dropped it (RAISE(IGNORE)) or moved it.
class ERowNotKept : public EDatabaseError {
public:
    ERowNotKept();
};

// The one way a row is added to the journal: INSERT with bound values into named columns,
// prepared once and run for each row. Each run checks that exactly one row changed and that the
// table holds a row under the id it reports, since a trigger can drop or move the row while
// sqlite3_last_insert_rowid still names an older one. It runs inside the caller's transaction,
// which rolls back on any failure.
class RowInsert {
public:
    // `key` is the table's row id column; empty when the table has none of its own.
    RowInsert(sqlite::Database& db, QString table, QString key, QStringList columns);
    ~RowInsert();
    RowInsert(const RowInsert&) = delete;
    RowInsert& operator=(const RowInsert&) = delete;

    // Adds one row with `values`, one per column, each an integer (qint64), a text or a null
    // QVariant for NULL; with `id` the row takes that id, otherwise the table numbers it. Returns
    // the row's id. Throws ERowNotKept, or sqlite::EStatementError when the journal refuses it.
    qint64 insert(const std::vector<QVariant>& values, std::optional<qint64> id = std::nullopt);

private:
    sqlite::Statement& statement(bool withId);
    QString keyName() const;

    sqlite::Database& db_;
    QString table_;
    QString key_;
    QStringList columns_;
    std::unique_ptr<sqlite::Statement> numbered_;
    std::unique_ptr<sqlite::Statement> withId_;
    std::unique_ptr<sqlite::Statement> check_;
};

} // namespace velmora::store

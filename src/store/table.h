// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/columnvalues.h"

#include <QString>
#include <QVariant>

#include <map>
#include <memory>
#include <vector>

namespace velmora::store {

class RowInsert;
class TADOConnection;
class TField;

// One table of the journal as a row set: the rows read at open (when it reads rows) followed by
// the rows posted through it. Closed, browsing, or inserting one pending row.
class TADOTable {
public:
    enum class State { Closed, Browsing, Inserting };

    TADOTable(TADOConnection& connection, QString name, QString tableName);
    ~TADOTable();
    TADOTable(const TADOTable&) = delete;
    TADOTable& operator=(const TADOTable&) = delete;

    const QString& name() const noexcept { return name_; }
    const QString& tableName() const noexcept { return tableName_; }

    // Whether opening reads the stored rows. A table the program only appends to is opened
    // without them, so opening it costs the same for ten rows or a million; it then keeps only
    // the row posted last (its current row), so memory stays flat however many are posted.
    void setReadsRows(bool reads) { readsRows_ = reads; }

    void setActive(bool active);
    bool active() const noexcept { return state_ != State::Closed; }
    State state() const noexcept { return state_; }

    // Starts a pending row with every field empty; nothing reaches the journal yet.
    void insert();
    // Writes the pending row with the fields that were set, in a transaction of its own that
    // commits only when exactly that one row is in the table under the id it was given (a
    // journal's trigger can drop or move a row). On failure nothing is written, the pending row
    // is withdrawn (the table browses again) and the journal's error is raised.
    void post();
    // Drops the pending row unwritten; nothing happens while browsing.
    void cancel();
    void first();
    void next();
    bool eof() const noexcept { return eof_; }
    std::size_t rowCount() const noexcept { return rowCount_; }

private:
    friend class TADOConnection;
    friend class TField;

    void close();
    void requireOpen() const;
    void settlePending();
    void openFields();
    void readRows();
    void appendRow(const std::vector<QVariant>& row);
    // The columns, one a field in the fields' order, empty.
    std::vector<ColumnValues> emptyColumns() const;
    std::size_t indexOf(const TField* field) const;
    QVariant value(const TField* field) const;
    QStringView textAt(const TField* field, std::size_t row) const;
    void setValue(const TField* field, QVariant value);
    [[noreturn]] void fail(const QString& text) const;

    TADOConnection* connection_;
    QString name_;
    QString tableName_;
    bool readsRows_ = true;
    State state_ = State::Closed;
    std::vector<TField*> fields_;
    // The row set, a column a field; rowCount_ counts its rows also when there is no field.
    std::vector<ColumnValues> columns_;
    std::size_t rowCount_ = 0;
    std::size_t current_ = 0;
    bool eof_ = true;
    std::vector<QVariant> pending_;
    std::vector<bool> pendingSet_;
    RowInsert& insertFor(const std::vector<bool>& columns);
    QString refusalMessage(int code, const QString& sqliteText) const;

    // One prepared INSERT per set of columns posted: an entry with a theme and one without
    // name different columns, and each kind is prepared once however they alternate.
    std::map<std::vector<bool>, std::unique_ptr<RowInsert>> inserts_;
};

} // namespace velmora::store

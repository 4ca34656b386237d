// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/errors.h"
#include "store/columnvalues.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace velmora::store {

class RowInsert;
class TADOConnection;
class TField;

// The row another row refers to is no longer in the file under its id or its name; nothing was written.
class EReferenceGone : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// The row was stored, and the disk reported an error after that (the commit reached the file,
// a later sync failed). The row set holds the row as posted; the message gives the disk's error.
class EStoredDespiteError : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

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
    //
    // When the commit fails, the row is looked up by its id: should the file hold it after all
    // (the commit reached the file and a later sync failed), EStoredDespiteError is raised
    // instead, with the row taken into the row set as if the post had succeeded.
    void post();

    // The row of another table that the pending row refers to, as the user saw it. The other
    // table's rows were read at its open; since then another program, or a backup put in the
    // file's place, may have changed them.
    struct Reference {
        const TField& field;     // this table's field that holds the other row's id
        const TField& otherId;   // the other table's row id field
        const TField& otherName; // the other table's name field
        qint64 seenId = 0;
        QString seenName;
    };
    enum class Referred { AsSeen, ByName };
    // Post, checking in the same transaction that the file still holds the other row under the
    // seen id and name; if not, `field` takes the id of the file's first row of that name (By
    // Name). Raises EReferenceGone, writing nothing, when the file holds no row of that name.
    Referred post(const Reference& reference);

    // Post unless the file already holds a row whose `unique` field has the pending row's value,
    // checked in the same transaction: then nothing is written, the pending row is dropped, and
    // the first such row's id is returned.
    std::optional<qint64> postUnlessHeld(const TField& unique);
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
    // The `name` of the row `key` of the other table, by its `id` field: one row read by its key.
    std::optional<QString> nameOf(const TField& id, const TField& name, qint64 key) const;
    // The rows of the file whose `field` holds `text` exactly, their ids in order.
    std::vector<qint64> idsWhere(const TField& field, const QString& text) const;
    // The common Post: `check` runs in the transaction before the row is written, and may change
    // the row or return false to write nothing. Returns false when nothing was written.
    using PostCheck = std::function<bool(std::vector<QVariant>& row, std::vector<bool>& set)>;
    bool postChecked(const PostCheck& check);
    // Whether the file holds the row `id` with exactly `values` in the columns `set` names.
    bool holdsRow(qint64 id, const std::vector<bool>& set, const std::vector<QVariant>& values) const;
    QString keyColumn() const;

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

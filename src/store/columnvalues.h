// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <cstddef>
#include <map>
#include <vector>

namespace velmora::store {

// The values of one column of a row set, row after row, held compactly: a column of texts keeps
// every text in one buffer with each row's end beside it, a column of numbers keeps the numbers.
// A row set of a hundred thousand names then costs the names' code units and four bytes a row,
// where a QVariant per value cost a QString, its allocation and its header each.
//
// Numbers are kept as runs of consecutive values: a table's ids, read in their order, mostly count
// up by one, and a run costs the same for one row or a hundred thousand. Where runs would take
// more room than the numbers themselves (ids with many gaps, numbers in no order), the column
// keeps one number a row instead.
//
// A value is no value, an integer or a text (what the journal's reader yields). SQLite lets any
// column hold any kind, so a value of the kind the column does not hold is kept aside as it came,
// and reads back unchanged; a text column also keeps such a value's text in its buffer, so that
// every row has a text to show.
class ColumnValues {
public:
    enum class Holds { Integers, Texts };

    explicit ColumnValues(Holds holds) : holds_(holds) {}

    Holds holds() const noexcept { return holds_; }
    std::size_t size() const noexcept { return nulls_.size(); }

    // Room for `rows` rows with texts of `unitsPerRow` code units on average, so that reading a
    // large table does not move what it has read at each growth. Memory reserved and never
    // written is address space only.
    void reserve(std::size_t rows, std::size_t unitsPerRow);
    void appendNull();
    void appendInteger(qint64 value);
    void appendText(QStringView text);
    // No value, an integer or a text; any other kind is kept as its text.
    void append(const QVariant& value);
    void clear();

    QVariant value(std::size_t row) const;
    // The text of a row of a text column, without a copy; empty for no value and for a column of
    // numbers. Valid until the column next changes.
    QStringView textView(std::size_t row) const;

private:
    // Numbers from row `row` on: `first` there, one more at each row after it, up to the next run.
    struct Run {
        std::size_t row;
        qint64 first;
    };

    void appendNumber(qint64 value);
    qint64 number(std::size_t row) const;
    void endText();

    Holds holds_;
    // Qt's containers grow by realloc, which moves a large block by remapping its pages; a
    // std::vector copies every element into fresh pages at each growth, and at a hundred thousand
    // names those copies and their page faults cost more than reading the names.
    std::vector<bool> nulls_;
    QList<Run> runs_;                        // a column of integers, while runs take less room
    QList<qint64> numbers_;                  // a column of integers otherwise, one a row
    bool numbersByRow_ = false;              // which of the two holds them
    QString texts_;                          // every row's text, one after another, in a column of texts
    QList<quint32> ends_;                    // where each row's text ends in texts_
    std::map<std::size_t, QVariant> others_; // rows whose value is not of the column's kind
};

} // namespace velmora::store

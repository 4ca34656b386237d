// SPDX-License-Identifier: GPL-3.0-or-later
#include "access/jetrow.h"
#include "common/mutant.h"

#include <QCoreApplication>
#include <QtEndian>

namespace velmora::access {

namespace {

// Returns int so that the offset arithmetic in the callers stays signed.
int le16(QByteArrayView bytes, qsizetype at) {
    return qFromLittleEndian<quint16>(bytes.data() + at);
}

} // namespace

// Reads the layout from the row's end. For example, 10 columns in a 40-byte row give a 2-byte mask
// at 38, the variable count at 36 and offsetsAt_ 34.
Jet4Row::Jet4Row(QByteArrayView row, int maxColumns) : row_(row) {
    if (row.size() < 2) {
        throw Damage{QCoreApplication::translate("AccessFile", "the row is %1 bytes long, too short for any row")
                         .arg(row.size())};
    }
    columns_ = le16(row, 0);
    if (columns_ > maxColumns) {
        throw Damage{
            QCoreApplication::translate("AccessFile", "the row claims %1 columns, but the table has at most %2")
                .arg(columns_)
                .arg(maxColumns)};
    }
    // The mask has one bit per column, rounded up to whole bytes: 10 columns need 2 bytes.
    const qsizetype maskSize = (columns_ + 7) / 8;
    maskAt_ = row.size() - maskSize;
    // The column count, the variable values' count and their end offset at least.
    if (columns_ == 0 || maskAt_ < 2 + 4) {
        throw Damage{
            QCoreApplication::translate("AccessFile", "the row claims %1 columns, which its %2 bytes cannot hold")
                .arg(columns_)
                .arg(row.size())};
    }
    variables_ = le16(row, maskAt_ - 2);
    offsetsAt_ = maskAt_ - 4;
    // Variables_ + 1 offset words lie below offsetsAt_. For example, 3 variables with offsetsAt_
    // 34 give tableStart 28.
    const qsizetype tableStart = offsetsAt_ - 2 * variables_;
    if (tableStart < 2) {
        throw Damage{QCoreApplication::translate("AccessFile",
                                                 "the row claims %1 variable values, which its %2 bytes cannot hold")
                         .arg(variables_)
                         .arg(row.size())};
    }
    // Variable values follow each other; the last offset is where they end.
    int previous = 2;
    // Reads the start of each variable value and the end offset (i == variables_). They must never
    // decrease, must start at 2 or later and must not pass the offset table. value() then relies
    // on end >= start.
    for (int i = 0; i <= variables_; ++i) {
        const int at = le16(row, offsetsAt_ - 2 * i);
        if (at < previous || at > tableStart) {
            throw Damage{
                QCoreApplication::translate(
                    "AccessFile", "the row's variable value %1 starts at %2, outside the row's room for values")
                    .arg(i)
                    .arg(at)};
        }
        previous = at;
    }
}

std::optional<QByteArrayView> Jet4Row::value(const ColumnPlace& column) const {
    // Adding a column rewrites no row: a row written before holds fewer columns, and its value of
    // the new column is NULL. Its variable values must then stop short of the column's too.
    if (column.number >= columns_) {
        // For a variable column, an offset below the row's variable count would mean the row holds
        // a value it does not count.
        if (!column.fixed && column.offset < variables_) {
            throw Damage{QCoreApplication::translate(
                             "AccessFile", "the row holds %1 columns, too few for the column %2, yet holds its value")
                             .arg(columns_)
                             .arg(column.name)};
        }
        return std::nullopt;
    }
    if (!column.fixed && column.offset >= variables_) {
        throw Damage{QCoreApplication::translate("AccessFile", "the row lacks the column %1 (it holds %2 columns)")
                         .arg(column.name)
                         .arg(columns_)};
    }
    qsizetype start = 0;
    qsizetype end = 0;
    if (column.fixed) {
        start = 2 + column.offset;
        end = start + column.size;
        // Fixed values end where the first variable value starts. With no variable values they end
        // at offsetsAt_.
        const qsizetype fixedEnd = VELMORA_MUTANT("access.fixed-end-unchecked") ? row_.size()
                                   : variables_ > 0                             ? le16(row_, offsetsAt_)
                                                                                : offsetsAt_ - 2 * variables_;
        if (end > fixedEnd) {
            throw Damage{
                QCoreApplication::translate("AccessFile", "the value of %1 lies outside the row's fixed values")
                    .arg(column.name)};
        }
    } else {
        // Value `offset` runs from its own offset word to the next word down. The constructor has
        // already ordered these words.
        start = le16(row_, offsetsAt_ - 2 * column.offset);
        end = le16(row_, offsetsAt_ - 2 * (column.offset + 1));
    }
    // For example, column 10 is bit 2 of mask byte 1. A clear bit means NULL, which is tested only
    // after the layout checks, so a misplaced NULL still throws.
    const auto mask = quint8(row_.at(maskAt_ + column.number / 8));
    if ((mask & (1U << (column.number % 8))) == 0) {
        return std::nullopt;
    }
    return row_.sliced(start, end - start);
}

} // namespace velmora::access

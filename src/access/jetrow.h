// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "access/jetpages.h"

#include <QByteArrayView>

#include <optional>

namespace velmora::access {

// Where a column's value lies in a row, as the table's definition says.
struct ColumnPlace {
    QString name;
    int number = 0;     // its bit in the null mask and its place in the row's column count
    bool fixed = false; // fixed: at `offset` among the fixed-size values; else the variable value `offset`
    int offset = 0;
    int size = 0; // of a fixed value
};

// A Jet 4 row (also the later formats'): a column count, the fixed-size values, the variable ones,
// their offsets from the row's end backwards, their count, and a null mask whose set bits mark
// values present.
class Jet4Row {
public:
    // Throws Damage when the row's own layout is impossible: more columns than the table ever had,
    // or counts and offsets that do not fit the row.
    Jet4Row(QByteArrayView row, int maxColumns);
    // The value's bytes; empty for a NULL, and for a column added after the row was written (its
    // number at or past the row's column count). Throws Damage when the row lacks the column it
    // counts, holds one it does not count, or the value lies outside the row.
    std::optional<QByteArrayView> value(const ColumnPlace& column) const;

private:
    QByteArrayView row_;
    int columns_ = 0;
    qsizetype maskAt_ = 0;
    int variables_ = 0;
    qsizetype offsetsAt_ = 0; // the offset of variable value i is at offsetsAt_ - 2 * i
};

} // namespace velmora::access

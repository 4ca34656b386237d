// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <vector>

namespace velmora::access {

// What is wrong with the bytes at hand; the reader adds the file, table and row.
struct Damage {
    QString what;
};

// The page layout of one Jet version.
struct PageFormat {
    qsizetype pageSize = 4096;
    qsizetype rowCountAt = 12; // the row count of a data page; the row offsets follow it
};

// One row on a data page: its bytes lie in [start, end).
struct RowSlot {
    int start = 0;
    int end = 0;
    bool deleted = false;
    bool moved = false; // the row lives elsewhere; its slot holds only a pointer
};

// The pages of a Jet file, read by number, never trusted: every page asked for must lie inside the
// file, and every row offset on it inside the page, below the offset table and in order.
class PageFile {
public:
    PageFile(const QString& path, PageFormat format);

    const PageFormat& format() const { return format_; }
    quint32 pageCount() const { return pageCount_; }

    // The page `number`. Throws Damage when it lies outside the file or cannot be read.
    QByteArray page(quint32 number);
    // The rows of a data page, in slot order. Throws Damage when the row count disagrees with the
    // offsets (too many for the page, a row starting inside the offset table or after its neighbour).
    std::vector<RowSlot> rowSlots(QByteArrayView page) const;
    // The bytes of a memo value, given the 12-byte head in its row: inline, on one long-value
    // row, or on a chain of them. Walked through long-value pages of this file only, never twice
    // through the same row; throws Damage when the walk loops, leaves the file or gathers more or
    // fewer bytes than the head declares.
    QByteArray memo(QByteArrayView value);

private:
    QByteArrayView longValueRow(quint32 pointer, QByteArray& page);

    QFile file_;
    PageFormat format_;
    quint32 pageCount_ = 0;
};

} // namespace velmora::access

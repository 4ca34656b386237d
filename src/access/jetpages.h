// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <set>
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
    bool moved = false; // the row lives elsewhere; its slot holds only a pointer to it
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
    // Where a moved row lives: its old slot `slot` on `page` holds the row number and page of its
    // new place, which must be a row of a data page of the table whose definition is on page
    // `owner`, marked so that a scan passes it by, and no pointer itself. `targetPage` receives
    // that page. Throws Damage otherwise, or when `followed` (the targets met so far in this
    // table) already holds it: two rows cannot have moved to one place.
    RowSlot movedRow(QByteArrayView page, const RowSlot& slot, quint32 owner, std::set<quint32>& followed,
                     QByteArray& targetPage);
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

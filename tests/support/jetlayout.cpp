// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/jetlayout.h"

#include <QFile>
#include <QtEndian>

#include <cstring>
#include <memory>

#include <mdbtools.h>

namespace velmora::test {

namespace {
// Jet 4 layout: a data page's row count and offsets, a definition's counts and column entries.
constexpr qint64 kRowCountAt = 12;
// Byte offsets within a table's definition page.
constexpr qint64 kColumnCountAt = 45;
constexpr qint64 kRealIndexCountAt = 51;
constexpr qint64 kIndexEntriesAt = 63;
constexpr qint64 kIndexEntrySize = 12;
constexpr qint64 kColumnEntrySize = 25;
constexpr qint64 kRowsAt = 16;      // a definition's row count
constexpr qint64 kUsedPagesAt = 55; // a definition's pointer to its map of pages
// The low 13 bits of a slot word are the row's start within its page; the high bits are flags.
constexpr quint16 kOffsetMask = 0x1fff;
} // namespace

// Reads the whole file once; every patch goes to bytes_ until save() writes it back, and an
// unreadable file ends the test.
JetLayout::JetLayout(const QString& path) : path_(path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("cannot read %s", qUtf8Printable(path));
    }
    bytes_ = file.readAll();
}

void JetLayout::save() const {
    QFile file(path_);
    // Truncates first, then writes all of bytes_; a short write ends the test as well.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes_) != bytes_.size()) {
        qFatal("cannot write %s", qUtf8Printable(path_));
    }
}

quint16 JetLayout::u16(qint64 at) const {
    return qFromLittleEndian<quint16>(bytes_.constData() + at);
}
quint32 JetLayout::u32(qint64 at) const {
    return qFromLittleEndian<quint32>(bytes_.constData() + at);
}
void JetLayout::set16(qint64 at, quint16 value) {
    qToLittleEndian(value, bytes_.data() + at);
}
void JetLayout::set32(qint64 at, quint32 value) {
    qToLittleEndian(value, bytes_.data() + at);
}

// Opens the file on disk through mdbtools, not bytes_, so patches not yet saved are not seen here;
// the table is matched by exact name and a missing one ends the test.
quint32 JetLayout::definitionPage(const char* table) const {
    std::unique_ptr<MdbHandle, void (*)(MdbHandle*)> mdb(mdb_open(QFile::encodeName(path_).constData(), MDB_NOFLAGS),
                                                         &mdb_close);
    GPtrArray* catalog = mdb ? mdb_read_catalog(mdb.get(), MDB_TABLE) : nullptr;
    for (guint i = 0; catalog != nullptr && i < catalog->len; ++i) {
        const auto* entry = static_cast<const MdbCatalogEntry*>(catalog->pdata[i]);
        if (std::strcmp(entry->object_name, table) == 0) {
            return quint32(entry->table_pg);
        }
    }
    qFatal("no table %s in %s", table, qUtf8Printable(path_));
}

qint64 JetLayout::columnDefinitionAt(const char* table, const QString& column) const {
    const qint64 page = qint64(definitionPage(table)) * kPage;
    const int columns = u16(page + kColumnCountAt);
    // Column entries follow the index entries, 12 bytes per real index: two real indexes put the
    // first column entry at page + 63 + 24 = page + 87.
    const qint64 first = page + kIndexEntriesAt + kIndexEntrySize * u32(page + kRealIndexCountAt);
    // The names follow the entries, in the same order: a byte length, then UTF-16LE.
    qint64 name = first + kColumnEntrySize * columns;
    for (int i = 0; i < columns; ++i) {
        // The length is in bytes, so a name holds length / 2 code units and the next name begins 2
        // + length bytes further on.
        const int length = u16(name);
        const QString text =
            QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes_.constData() + name + 2), length / 2);
        if (text == column) {
            return first + kColumnEntrySize * i;
        }
        name += 2 + length;
    }
    qFatal("no column %s in %s", qUtf8Printable(column), table);
}

std::vector<JetLayout::Row> JetLayout::pageRows(quint32 page) const {
    std::vector<Row> result;
    const qint64 base = qint64(page) * kPage;
    qint64 end = kPage;
    // Slot i lies at base + 14 + 2i. Rows are stored from the page's end downward, so each row
    // ends where the one before it starts: slots 0x0f00 and 0x0e80 give row 0 at 3840..4096 (256
    // bytes) and row 1 at 3712..3840 (128 bytes).
    for (int i = 0; i < u16(base + kRowCountAt); ++i) {
        const qint64 slotAt = base + kRowCountAt + 2 + 2 * i;
        const quint16 word = u16(slotAt);
        const qint64 start = word & 0x1fff;
        // Bit 15 marks a deleted slot; it is skipped, but its start still bounds the next row.
        if ((word & 0x8000) == 0) {
            result.push_back(Row{page, base + start, end - start, slotAt});
        }
        end = start;
    }
    return result;
}

std::vector<JetLayout::Row> JetLayout::rows(const char* table) const {
    const quint32 owner = definitionPage(table);
    std::vector<Row> result;
    // Page 0 is the file's header; a page whose first byte is 0x01 and whose owner word at 4 is
    // the table's definition page is one of its data pages.
    for (quint32 page = 1; page < bytes_.size() / kPage; ++page) {
        const qint64 base = qint64(page) * kPage;
        if (bytes_.at(base) == 0x01 && u32(base + 4) == owner) {
            for (const Row& row : pageRows(page)) {
                result.push_back(row);
            }
        }
    }
    return result;
}

qint64 JetLayout::variableOffsetAt(const Row& row, int index) const {
    // From the row's end backwards: the null mask, the variable values' count, their offsets.
    const qint64 maskSize = (u16(row.at) + 7) / 8;
    return row.at + row.size - maskSize - 4 - 2 * index;
}

std::pair<qint64, qint64> JetLayout::variableValue(const Row& row, int index) const {
    // Value `index` ends where value `index + 1` begins; both offset words are relative to the
    // row's start.
    return {row.at + u16(variableOffsetAt(row, index)), row.at + u16(variableOffsetAt(row, index + 1))};
}

std::vector<JetLayout::Slot> JetLayout::pageSlots(quint32 page) const {
    std::vector<Slot> result;
    const qint64 base = qint64(page) * kPage;
    qint64 end = kPage;
    for (int i = 0; i < u16(base + kRowCountAt); ++i) {
        const quint16 word = u16(base + kRowCountAt + 2 + 2 * i);
        const qint64 start = word & kOffsetMask;
        // Deleted slots are kept too, and the flag bits are split from the offset so writeSlots()
        // can put them back unchanged.
        result.push_back(Slot{bytes_.mid(base + start, end - start), quint16(word & ~kOffsetMask)});
        end = start;
    }
    return result;
}

void JetLayout::writeSlots(quint32 page, const std::vector<Slot>& rows) {
    const qint64 base = qint64(page) * kPage;
    // The slot table ends after the 2-byte row count at 12 and 2 bytes per row: three rows end it
    // at 20.
    const qint64 tableEnd = kRowCountAt + 2 + 2 * qint64(rows.size());
    qint64 end = kPage;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows are packed downward from the page's end in the given order, so slot 0 holds the
        // highest row, as pageRows() expects.
        end -= rows[i].bytes.size();
        if (end < tableEnd) {
            qFatal("the rows do not fit on page %u", page);
        }
        bytes_.replace(base + end, rows[i].bytes.size(), rows[i].bytes);
        set16(base + kRowCountAt + 2 + 2 * qint64(i), quint16(end | rows[i].flags));
    }
    // Zeroes the gap between the slot table and the lowest row, so no bytes of the earlier layout
    // remain there.
    bytes_.replace(base + tableEnd, end - tableEnd, QByteArray(end - tableEnd, '\0'));
    set16(base + kRowCountAt, quint16(rows.size()));
    // The header's free-space word at 2 is exactly that gap.
    set16(base + 2, quint16(end - tableEnd));
}

quint32 JetLayout::appendDataPage(const char* table) {
    const quint32 owner = definitionPage(table);
    const auto page = quint32(bytes_.size() / kPage);
    QByteArray fresh(kPage, '\0');
    // The 0x01 in the first byte is the data-page type that rows() looks for.
    fresh[0] = 0x01;
    fresh[1] = 0x01;
    bytes_ += fresh;
    set32(qint64(page) * kPage + 4, owner);
    // With no rows this sets the row count to 0 and the free space to 4096 - 14 = 4082.
    writeSlots(page, {});
    // The map is a row elsewhere: either a first page and a bitmap from it (kind 0), or the
    // numbers of pages that hold bitmaps, each of (page size - 4) * 8 pages in turn (kind 1).
    const quint32 pointer = u32(qint64(owner) * kPage + kUsedPagesAt);
    // The pointer holds the map row's page in its upper 24 bits and its slot in the low byte; at()
    // throws if that slot is not there.
    const Row map = pageRows(pointer >> 8).at(pointer & 0xff);
    if (bytes_.at(map.at) == 0) {
        const quint32 first = u32(map.at + 1);
        const qint64 bit = qint64(page) - first;
        // A kind 0 bitmap starts after the kind byte and the 4-byte first page, so it covers (size
        // - 5) * 8 pages counted from `first`.
        if (bit < 0 || bit / 8 >= map.size - 5) {
            qFatal("page %u lies outside the map of %s", page, table);
        }
        bytes_[map.at + 5 + bit / 8] = char(bytes_.at(map.at + 5 + bit / 8) | (1 << (bit % 8)));
        return page;
    }
    // Each kind 1 map page gives 4092 bytes after its 4-byte header, 32736 pages; page / 32736
    // picks the entry naming that map page, and an entry of 0 means there is none.
    const qint64 perMapPage = (kPage - 4) * 8;
    const qint64 mapPage = u32(map.at + 1 + 4 * (page / perMapPage));
    const qint64 bit = page % perMapPage;
    const qint64 at = mapPage * kPage + 4 + bit / 8;
    if (mapPage == 0) {
        qFatal("page %u lies outside the map of %s", page, table);
    }
    bytes_[at] = char(bytes_.at(at) | (1 << (bit % 8)));
    return page;
}

qint64 JetLayout::rowCountAt(const char* table) const {
    return qint64(definitionPage(table)) * kPage + kRowsAt;
}

} // namespace velmora::test

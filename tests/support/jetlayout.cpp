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
constexpr qint64 kColumnCountAt = 45;
constexpr qint64 kRealIndexCountAt = 51;
constexpr qint64 kIndexEntriesAt = 63;
constexpr qint64 kIndexEntrySize = 12;
constexpr qint64 kColumnEntrySize = 25;
} // namespace

JetLayout::JetLayout(const QString& path) : path_(path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("cannot read %s", qUtf8Printable(path));
    }
    bytes_ = file.readAll();
}

void JetLayout::save() const {
    QFile file(path_);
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
    const qint64 first = page + kIndexEntriesAt + kIndexEntrySize * u32(page + kRealIndexCountAt);
    // The names follow the entries, in the same order: a byte length, then UTF-16LE.
    qint64 name = first + kColumnEntrySize * columns;
    for (int i = 0; i < columns; ++i) {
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
    for (int i = 0; i < u16(base + kRowCountAt); ++i) {
        const qint64 slotAt = base + kRowCountAt + 2 + 2 * i;
        const quint16 word = u16(slotAt);
        const qint64 start = word & 0x1fff;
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
    return {row.at + u16(variableOffsetAt(row, index)), row.at + u16(variableOffsetAt(row, index + 1))};
}

} // namespace velmora::test

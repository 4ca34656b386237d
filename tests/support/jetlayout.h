// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace velmora::test {

// A Jet 4 file's bytes with what tests need to patch them found by reading the file itself:
// tables' definition pages, column definitions, rows and their values. Offsets are into bytes().
class JetLayout {
public:
    static constexpr qint64 kPage = 4096;

    // A row on a data page: its bytes, and where its offset word lies.
    struct Row {
        quint32 page = 0;
        qint64 at = 0;
        qint64 size = 0;
        qint64 slotAt = 0;
    };

    explicit JetLayout(const QString& path);

    QByteArray& bytes() { return bytes_; }
    // Writes bytes() back over the file.
    void save() const;

    quint32 definitionPage(const char* table) const;
    // The 25-byte definition of a column on its table's definition page.
    qint64 columnDefinitionAt(const char* table, const QString& column) const;
    // The live rows of a table, in the order its data pages and their slots hold them.
    std::vector<Row> rows(const char* table) const;
    // Where the offset word of variable value `index` of `row` lies (index = the count: the end).
    qint64 variableOffsetAt(const Row& row, int index) const;
    // The bytes of variable value `index` of `row`: [first, second).
    std::pair<qint64, qint64> variableValue(const Row& row, int index) const;
    // The rows of the long-value page `page`.
    std::vector<Row> pageRows(quint32 page) const;

    // Every slot of a data page, deleted ones included: the row's bytes and the flags of its offset.
    struct Slot {
        QByteArray bytes;
        quint16 flags = 0;
    };
    std::vector<Slot> pageSlots(quint32 page) const;
    // Lays `rows` out on data page `page` as the format does: rows from the page's end down, the
    // offsets after the row count, the free space counted in the header.
    void writeSlots(quint32 page, const std::vector<Slot>& rows);
    // A new, empty data page of `table` at the end of the file, on the table's map of pages.
    quint32 appendDataPage(const char* table);
    // The number of rows the table's definition counts.
    qint64 rowCountAt(const char* table) const;

    quint16 u16(qint64 at) const;
    quint32 u32(qint64 at) const;
    void set16(qint64 at, quint16 value);
    void set32(qint64 at, quint32 value);

private:
    QString path_;
    QByteArray bytes_;
};

} // namespace velmora::test

// SPDX-License-Identifier: GPL-3.0-or-later
#include "access/accessreaderimpl.h"

#include <QtEndian>

#include <algorithm>
#include <set>

namespace velmora::access {

// The catalog is searched in order for the first table entry whose name matches, ignoring ASCII
// case. Before the library reads the table, its definition page must lie inside the file and begin
// with 0x02. For Jet 4 the column limit is read from offset 41 of that page.
AccessReader::Impl::Table AccessReader::Impl::openTable(GPtrArray* catalog, const char* name) {
    const QString tableName = QLatin1StringView(name);
    for (guint i = 0; i < catalog->len; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(catalog->pdata[i]);
        if (entry->object_type != MDB_TABLE || g_ascii_strcasecmp(entry->object_name, name) != 0) {
            continue;
        }
        // The limit 255 is kept for Jet 3, whose definition page is not read for it.
        Table table{nullptr, tableName, quint32(entry->table_pg), 255};
        // Page 0 is refused, as is any number at or past the file's page count.
        if (table.definitionPage == 0 || table.definitionPage >= pages->pageCount()) {
            damaged(QCoreApplication::translate("AccessFile",
                                                "the table %1 cannot be read: its definition lies outside the file")
                        .arg(tableName));
        }
        const QByteArray definition = pages->page(table.definitionPage);
        if (definition.at(0) != 0x02) {
            damaged(QCoreApplication::translate("AccessFile",
                                                "the table %1 cannot be read: its definition page is no definition")
                        .arg(tableName));
        }
        if (!jet3) {
            table.maxColumns = qFromLittleEndian<quint16>(definition.constData() + 41);
        }
        {
            const QuietStderr q = quiet();
            table.def.reset(mdb_read_table(entry));
            // When the columns cannot be read, the definition is dropped, so the table is reported
            // as unreadable and never kept half read.
            if (table.def && mdb_read_columns(table.def.get()) == nullptr) {
                table.def.reset();
            }
        }
        if (!table.def) {
            damaged(QCoreApplication::translate("AccessFile", "the table %1 cannot be read").arg(tableName));
        }
        checkDefinition(table);
        return table;
    }
    // A missing table is not damage: the file is refused as no journal at all.
    throw EFileError(QCoreApplication::translate("AccessFile", "'%1' holds no table %2, so it is no journal")
                         .arg(fileName(path), tableName));
}

// index counts from zero and the message counts from one, so index 2 is shown as "number 3".
QString AccessReader::Impl::columnLabel(const MdbColumn* col, unsigned index) {
    const QString name = QString::fromUtf8(col->name);
    return name.trimmed().isEmpty()
               ? QCoreApplication::translate("AccessFile", "number %1 (without a name)").arg(index + 1)
               : name;
}

// Every column's place in the row must be below maxColumns; with a limit of 10, a column numbered
// 10 is refused. The columns not marked fixed are also counted. If the header says 3 variable
// columns but only 2 are described, the table is refused.
void AccessReader::Impl::checkDefinition(const Table& table) const {
    unsigned variable = 0;
    for (unsigned i = 0; i < table.def->num_cols; ++i) {
        const auto* col = static_cast<const MdbColumn*>(table.def->columns->pdata[i]);
        if (col->is_fixed == 0) {
            ++variable;
        }
        if (col->row_col_num < 0 || col->row_col_num >= table.maxColumns) {
            damaged(QCoreApplication::translate(
                        "AccessFile", "the definition of %1 numbers its column %2 as %3, but the table has at most %4")
                        .arg(table.name, columnLabel(col, i))
                        .arg(col->row_col_num)
                        .arg(table.maxColumns));
        }
    }
    if (variable != table.def->num_var_cols) {
        damaged(QCoreApplication::translate("AccessFile",
                                            "the definition of %1 counts %2 columns of variable size, but describes %3")
                    .arg(table.name)
                    .arg(table.def->num_var_cols)
                    .arg(variable));
    }
}

// The first column whose name matches, ignoring case, is taken. A type outside `kinds` means the
// file is no journal. A definition that contradicts itself means damage: its fixed flag disagrees
// with the type, a fixed size differs from the type's width, or a variable index reaches
// num_var_cols.
AccessReader::Impl::Column AccessReader::Impl::column(const Table& table, const QString& name,
                                                      std::initializer_list<int> kinds, const QString& kindName) {
    for (unsigned i = 0; i < table.def->num_cols; ++i) {
        const auto* col = static_cast<const MdbColumn*>(table.def->columns->pdata[i]);
        if (QString::fromUtf8(col->name).compare(name, Qt::CaseInsensitive) != 0) {
            continue;
        }
        if (std::find(kinds.begin(), kinds.end(), col->col_type) == kinds.end()) {
            throw EFileError(QCoreApplication::translate("AccessFile", "In '%1', the column %2.%3 is not %4")
                                 .arg(fileName(path), table.name, name, kindName));
        }
        const int size = fixedSize(col->col_type);
        const bool fixed = size > 0;
        if ((col->is_fixed != 0) != fixed || (fixed && col->col_size != size) ||
            (!fixed && col->var_col_num >= table.def->num_var_cols)) {
            damaged(QCoreApplication::translate("AccessFile",
                                                "the definition of %1 describes the column %2 in a way no row can hold")
                        .arg(table.name, name));
        }
        // The place keeps the requested name rather than the file's spelling, so messages name it
        // as the journal does. A fixed column is placed by its offset, a variable one by its index
        // among the variable columns.
        ColumnPlace place{name, col->row_col_num, fixed, fixed ? col->fixed_offset : int(col->var_col_num), size};
        return Column{place, int(i), col->col_type};
    }
    throw EFileError(QCoreApplication::translate("AccessFile", "'%1' has no column %2 in %3, so it is no journal")
                         .arg(fileName(path), name, table.name));
}

// Pages come from the table's usage map one after another, each search starting past the last page
// read. A result of 0 or -1 ends the walk.
void AccessReader::Impl::forEachRow(const Table& table, const std::function<bool(const Row&)>& take) {
    qint64 read = 0;
    quint32 pageNumber = 0;
    // One set is kept for the whole walk and handed to every movedRow call.
    std::set<quint32> followed;
    for (;;) {
        gint32 next = 0;
        {
            const QuietStderr q = quiet();
            next = mdb_map_find_next(mdb.get(), table.def->usage_map, unsigned(table.def->map_sz), pageNumber);
        }
        if (next == 0 || next == -1) {
            break;
        }
        // Page numbers must rise strictly and stay below the page count, so the walk ends after at
        // most that many pages.
        if (next < 0 || quint32(next) <= pageNumber || quint32(next) >= pages->pageCount()) {
            damaged(QCoreApplication::translate("AccessFile",
                                                "%1: its list of pages names page %2, outside the file or out of order")
                        .arg(table.name)
                        .arg(next));
        }
        pageNumber = quint32(next);
        const QByteArray page = pages->page(pageNumber);
        // A data page must begin with 0x01 and name this table's definition page at offset 4.
        if (page.at(0) != 0x01 || qFromLittleEndian<quint32>(page.constData() + 4) != table.definitionPage) {
            damaged(QCoreApplication::translate("AccessFile",
                                                "%1: page %2 is on its list of pages, but holds no rows of it")
                        .arg(table.name)
                        .arg(pageNumber));
        }
        std::vector<RowSlot> rows;
        // movedTo holds the page a moved row lands on. It is declared outside the loop body's try
        // so that it outlives the Row that views it.
        QByteArray movedTo;
        try {
            rows = pages->rowSlots(page);
        } catch (const Damage& d) {
            damaged(QCoreApplication::translate("AccessFile", "%1, page %2: %3")
                        .arg(table.name)
                        .arg(pageNumber)
                        .arg(d.what));
        }
        for (const RowSlot& slot : rows) {
            // Deleted slots are skipped and not counted.
            if (slot.deleted) {
                continue;
            }
            // The count rises before the row is read, so a message names its 1-based place: the
            // first live row is row 1.
            ++read;
            bool more = true;
            try {
                // A row moved by an edit is read here, in its old place, and passed by where
                // the scan meets its new one.
                if (slot.moved) {
                    const RowSlot target = pages->movedRow(page, slot, table.definitionPage, followed, movedTo);
                    const Row row(*this, table, movedTo, target);
                    more = take(row);
                } else {
                    const Row row(*this, table, page, slot);
                    more = take(row);
                }
            } catch (const Damage& d) {
                damaged(QCoreApplication::translate("AccessFile", "%1, row %2 (page %3): %4")
                            .arg(table.name)
                            .arg(read)
                            .arg(pageNumber)
                            .arg(d.what));
            }
            // When `take` returns false, the walk stops at once, and the row count below is not
            // checked.
            if (!more) {
                return;
            }
        }
    }
    // For example, a header counting 500 rows with only 480 read is damage; more rows than counted
    // pass.
    if (read < qint64(table.def->num_rows)) {
        damaged(QCoreApplication::translate("AccessFile", "%1 should hold %2 rows, but %3 could be read")
                    .arg(table.name)
                    .arg(table.def->num_rows)
                    .arg(read));
    }
}

} // namespace velmora::access

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The parts of AccessReader, for its own files only: opening the file (accessfile.cpp), its tables
// and their rows (accesstable.cpp), and the values of one row (accessrow.cpp).

#include "access/accessfile.h"
#include "access/jetpages.h"
#include "access/jetrow.h"
#include "access/quietstderr.h"

#include <QByteArrayView>
#include <QCoreApplication>

#include <initializer_list>
#include <new>

#include <mdbtools.h>

namespace velmora::access {

struct AccessReader::Impl {
    struct MdbClose {
        void operator()(MdbHandle* h) const { mdb_close(h); }
    };
    struct TableFree {
        void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
    };
    using TablePtr = std::unique_ptr<MdbTableDef, TableFree>;

    // Where a table's definition lies and what it allows a row to hold.
    struct Table {
        TablePtr def;
        QString name;
        quint32 definitionPage = 0;
        int maxColumns = 0;
    };

    struct Column {
        ColumnPlace place;
        int index = -1; // in the library's column list
        int type = 0;
    };

    class Row;

    QString path;
    ReaderOptions options;
    std::unique_ptr<MdbHandle, MdbClose> mdb;
    std::optional<PageFile> pages;
    bool jet3 = false;
    Table themes;
    Table events;
    Column themeId, themeName;
    Column eventId, eventTheme, eventDate, eventNote;

    static QString fileName(const QString& path);
    // The bytes a value of a fixed-size type takes; 0 for a type of variable size.
    static int fixedSize(int type);

    [[noreturn]] void damaged(const QString& what) const;

    // Runs `work`, letting our own errors through and turning everything else into one line.
    template <typename Work> auto guarded(Work&& work) -> decltype(work()) {
        try {
            return work();
        } catch (const Error&) {
            throw;
        } catch (const Damage& d) {
            damaged(d.what);
        } catch (const std::bad_alloc&) {
            damaged(QCoreApplication::translate("AccessFile", "it asks for more memory than there is"));
        } catch (const std::exception& e) {
            damaged(QString::fromLocal8Bit(e.what()));
        }
    }

    QuietStderr quiet() const { return QuietStderr(!options.libraryMessages); }

    // Checks the file for what an Access journal must be, then opens its tables and columns.
    void open();
    // The file at `bytes` (the path's own bytes) checked before the library reads it: a regular
    // file no larger than Access allows, with the signature and whole pages; its page layout.
    PageFormat checkFile(const QByteArray& bytes);
    // Opens the file in the library, which must agree with its first page, and reads the catalog
    // of its tables. An encrypted file is refused for what it is.
    GPtrArray* readCatalog(const QByteArray& bytes, const PageFormat& format);

    // Looks the table up in the catalog read once: libmdb's lookup by name reads the catalog again
    // and frees the entries that tables opened before still point at.
    Table openTable(GPtrArray* catalog, const char* name);
    // How a message names a column of the definition: by its name, or by its place when the
    // name is empty, so that no message speaks of a column with nothing between two blanks.
    static QString columnLabel(const MdbColumn* col, unsigned index);
    // The definition's own counts must agree with its columns, or rows cannot be read by it.
    void checkDefinition(const Table& table) const;
    Column column(const Table& table, const QString& name, std::initializer_list<int> kinds, const QString& kindName);

    // Walks every row through the table's own list of pages; every page on it must be one of the
    // table's data pages inside the file. Fewer rows than the table's header counts means a damaged
    // file; more is only a count that was not kept up.
    void forEachRow(const Table& table, const std::function<bool(const Row&)>& take);

    QString decode(QByteArrayView bytes, const Column& c) const;
};

// The values of one row, as the file's format lays them out.
class AccessReader::Impl::Row {
public:
    Row(Impl& reader, const Table& table, QByteArrayView page, const RowSlot& slot);

    std::optional<QByteArrayView> value(const Column& c) const;
    std::optional<qint32> integer(const Column& c) const;
    std::optional<double> date(const Column& c) const;
    std::optional<QString> text(const Column& c) const;

private:
    static void expectSize(const Column& c, QByteArrayView bytes);

    Impl& reader_;
    QByteArrayView page_;
    RowSlot slot_;
    std::optional<Jet4Row> jet4_;
    std::vector<MdbField> fields_;
};

} // namespace velmora::access

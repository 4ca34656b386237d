// SPDX-License-Identifier: GPL-3.0-or-later
#include "access/accessfile.h"

#include "access/jetpages.h"
#include "access/jetrow.h"
#include "access/jettext.h"
#include "common/accesssignature.h"
#include "common/folderpath.h"
#include "common/localpath.h"
#include "common/systemerror.h"

#include <QCoreApplication>
#include <QtEndian>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <set>

#include <fcntl.h>
#include <mdbtools.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace velmora::access {

namespace {

QString fileName(const QString& path) {
    return shownPath(fileNameOf(path));
}

// Access keeps page numbers and offsets in ways that stop a file at 2 GiB; a larger one is no
// Access file, whatever its first bytes say, and is refused before anything reads it whole.
constexpr qint64 kLargestFile = qint64(1) << 31;

// Sends standard error to /dev/null while it lives: the library prints its own warnings there,
// and what they hint at reaches the caller as an EFileError anyway.
class QuietStderr {
public:
    explicit QuietStderr(bool quiet) {
        if (!quiet) {
            return;
        }
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) {
            ::dup2(null, STDERR_FILENO);
        }
        if (null >= 0) {
            ::close(null);
        }
    }
    ~QuietStderr() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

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

int fixedSize(int type) {
    switch (type) {
    case MDB_BYTE:
        return 1;
    case MDB_INT:
        return 2;
    case MDB_LONGINT:
        return 4;
    case MDB_DATETIME:
        return 8;
    default:
        return 0;
    }
}

} // namespace

struct AccessReader::Impl {
    QString path;
    ReaderOptions options;
    std::unique_ptr<MdbHandle, MdbClose> mdb;
    std::optional<PageFile> pages;
    bool jet3 = false;
    Table themes;
    Table events;
    Column themeId, themeName;
    Column eventId, eventTheme, eventDate, eventNote;

    [[noreturn]] void damaged(const QString& what) const {
        throw EFileError(QCoreApplication::translate("AccessFile", "'%1' is damaged: %2").arg(fileName(path), what));
    }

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

    // Looks the table up in the catalog read once: libmdb's lookup by name reads the catalog again
    // and frees the entries that tables opened before still point at.
    Table openTable(GPtrArray* catalog, const char* name) {
        const QString tableName = QLatin1StringView(name);
        for (guint i = 0; i < catalog->len; ++i) {
            auto* entry = static_cast<MdbCatalogEntry*>(catalog->pdata[i]);
            if (entry->object_type != MDB_TABLE || g_ascii_strcasecmp(entry->object_name, name) != 0) {
                continue;
            }
            Table table{nullptr, tableName, quint32(entry->table_pg), 255};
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
        throw EFileError(QCoreApplication::translate("AccessFile", "'%1' holds no table %2, so it is no journal")
                             .arg(fileName(path), tableName));
    }

    // How a message names a column of the definition: by its name, or by its place when the
    // name is empty, so that no message speaks of a column with nothing between two blanks.
    static QString columnLabel(const MdbColumn* col, unsigned index) {
        const QString name = QString::fromUtf8(col->name);
        return name.trimmed().isEmpty()
                   ? QCoreApplication::translate("AccessFile", "number %1 (without a name)").arg(index + 1)
                   : name;
    }

    // The definition's own counts must agree with its columns, or rows cannot be read by it.
    void checkDefinition(const Table& table) const {
        unsigned variable = 0;
        for (unsigned i = 0; i < table.def->num_cols; ++i) {
            const auto* col = static_cast<const MdbColumn*>(table.def->columns->pdata[i]);
            if (col->is_fixed == 0) {
                ++variable;
            }
            if (col->row_col_num < 0 || col->row_col_num >= table.maxColumns) {
                damaged(
                    QCoreApplication::translate(
                        "AccessFile", "the definition of %1 numbers its column %2 as %3, but the table has at most %4")
                        .arg(table.name, columnLabel(col, i))
                        .arg(col->row_col_num)
                        .arg(table.maxColumns));
            }
        }
        if (variable != table.def->num_var_cols) {
            damaged(QCoreApplication::translate(
                        "AccessFile", "the definition of %1 counts %2 columns of variable size, but describes %3")
                        .arg(table.name)
                        .arg(table.def->num_var_cols)
                        .arg(variable));
        }
    }

    Column column(const Table& table, const QString& name, std::initializer_list<int> kinds, const QString& kindName) {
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
                damaged(QCoreApplication::translate(
                            "AccessFile", "the definition of %1 describes the column %2 in a way no row can hold")
                            .arg(table.name, name));
            }
            ColumnPlace place{name, col->row_col_num, fixed, fixed ? col->fixed_offset : int(col->var_col_num), size};
            return Column{place, int(i), col->col_type};
        }
        throw EFileError(QCoreApplication::translate("AccessFile", "'%1' has no column %2 in %3, so it is no journal")
                             .arg(fileName(path), name, table.name));
    }

    // The values of one row, as the file's format lays them out.
    class Row {
    public:
        Row(Impl& reader, const Table& table, QByteArrayView page, const RowSlot& slot)
            : reader_(reader), page_(page), slot_(slot) {
            const QByteArrayView bytes = page.sliced(slot.start, slot.end - slot.start);
            if (!reader.jet3) {
                jet4_.emplace(bytes, table.maxColumns);
                return;
            }
            // Jet 3 rows are split by the library, on its own page buffer; what it gives back is
            // checked to lie inside the row.
            std::memcpy(reader.mdb->pg_buf, page.data(), std::size_t(page.size()));
            fields_.assign(table.def->num_cols, MdbField{});
            const QuietStderr q = reader.quiet();
            if (mdb_crack_row(table.def.get(), slot.start, std::size_t(slot.end - slot.start), fields_.data()) < 0) {
                throw Damage{QCoreApplication::translate("AccessFile", "the row cannot be split into its columns")};
            }
        }

        std::optional<QByteArrayView> value(const Column& c) const {
            if (jet4_) {
                return jet4_->value(c.place);
            }
            for (const MdbField& f : fields_) {
                if (f.colnum != c.index) {
                    continue;
                }
                if (f.is_null) {
                    return std::nullopt;
                }
                if (f.start < slot_.start || f.siz < 0 || f.start + f.siz > slot_.end) {
                    throw Damage{QCoreApplication::translate("AccessFile", "the value of %1 lies outside its row")
                                     .arg(c.place.name)};
                }
                return page_.sliced(f.start, f.siz);
            }
            throw Damage{QCoreApplication::translate("AccessFile", "the row lacks the column %1").arg(c.place.name)};
        }

        std::optional<qint32> integer(const Column& c) const {
            const auto bytes = value(c);
            if (!bytes) {
                return std::nullopt;
            }
            expectSize(c, *bytes);
            switch (c.type) {
            case MDB_BYTE:
                return qint32(quint8(bytes->at(0)));
            case MDB_INT:
                return qint32(qFromLittleEndian<qint16>(bytes->data()));
            default:
                return qFromLittleEndian<qint32>(bytes->data());
            }
        }

        std::optional<double> date(const Column& c) const {
            const auto bytes = value(c);
            if (!bytes) {
                return std::nullopt;
            }
            expectSize(c, *bytes);
            return std::bit_cast<double>(qFromLittleEndian<quint64>(bytes->data()));
        }

        std::optional<QString> text(const Column& c) const {
            const auto bytes = value(c);
            if (!bytes) {
                return std::nullopt;
            }
            if (c.type == MDB_MEMO) {
                const QByteArray memo = reader_.pages->memo(*bytes);
                return reader_.decode(memo, c);
            }
            return reader_.decode(*bytes, c);
        }

    private:
        static void expectSize(const Column& c, QByteArrayView bytes) {
            if (bytes.size() != fixedSize(c.type)) {
                throw Damage{QCoreApplication::translate("AccessFile", "the value of %1 is %2 bytes, not %3")
                                 .arg(c.place.name)
                                 .arg(bytes.size())
                                 .arg(fixedSize(c.type))};
            }
        }

        Impl& reader_;
        QByteArrayView page_;
        RowSlot slot_;
        std::optional<Jet4Row> jet4_;
        std::vector<MdbField> fields_;
    };

    QString decode(QByteArrayView bytes, const Column& c) const {
        if (!jet3) {
            auto text = decodeJetText(bytes);
            if (!text) {
                throw Damage{QCoreApplication::translate(
                                 "AccessFile", "the text of %1 is not whole (%2 bytes that are no UTF-16 text)")
                                 .arg(c.place.name)
                                 .arg(bytes.size())};
            }
            return *std::move(text);
        }
        // Jet 3 keeps one byte per character in the file's code page; libmdb knows it, and a
        // single-byte code page has nothing its conversion could lose.
        if (bytes.isEmpty()) {
            return u""_s;
        }
        std::vector<char> out(std::size_t(bytes.size()) * 4 + 1);
        std::vector<char> in(bytes.begin(), bytes.end());
        const QuietStderr q = quiet();
        const int got = mdb_unicode2ascii(mdb.get(), in.data(), in.size(), out.data(), out.size());
        return QString::fromUtf8(out.data(), qBound(0, got, int(out.size())));
    }

    // Walks every row through the table's own list of pages; every page on it must be one of the
    // table's data pages inside the file. Fewer rows than the table's header counts means a damaged
    // file; more is only a count that was not kept up.
    template <typename Take> void forEachRow(const Table& table, Take&& take) {
        qint64 read = 0;
        quint32 pageNumber = 0;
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
            if (next < 0 || quint32(next) <= pageNumber || quint32(next) >= pages->pageCount()) {
                damaged(QCoreApplication::translate(
                            "AccessFile", "%1: its list of pages names page %2, outside the file or out of order")
                            .arg(table.name)
                            .arg(next));
            }
            pageNumber = quint32(next);
            const QByteArray page = pages->page(pageNumber);
            if (page.at(0) != 0x01 || qFromLittleEndian<quint32>(page.constData() + 4) != table.definitionPage) {
                damaged(QCoreApplication::translate("AccessFile",
                                                    "%1: page %2 is on its list of pages, but holds no rows of it")
                            .arg(table.name)
                            .arg(pageNumber));
            }
            std::vector<RowSlot> rows;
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
                if (slot.deleted) {
                    continue;
                }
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
                if (!more) {
                    return;
                }
            }
        }
        if (read < qint64(table.def->num_rows)) {
            damaged(QCoreApplication::translate("AccessFile", "%1 should hold %2 rows, but %3 could be read")
                        .arg(table.name)
                        .arg(table.def->num_rows)
                        .arg(read));
        }
    }

    void open() {
        // The path's bytes as the user gave them (see common/localpath.h): QFile and QFileInfo
        // would turn a name that is no valid UTF-8 into another name.
        const QByteArray bytes = encodePath(path);
        const QString shown = shownPath(path);
        struct stat info {};
        if (::stat(bytes.constData(), &info) != 0) {
            if (errno == ENOENT || errno == ENOTDIR) {
                throw EFileError(QCoreApplication::translate("AccessFile", "'%1' does not exist").arg(shown));
            }
            throw EFileError(QCoreApplication::translate("AccessFile", "'%1' cannot be read: %2")
                                 .arg(shown, systemErrorText(errno)));
        }
        if (!S_ISREG(info.st_mode)) {
            throw EFileError(QCoreApplication::translate("AccessFile", "'%1' is not a file").arg(shown));
        }
        if (info.st_size > kLargestFile) {
            throw EFileError(QCoreApplication::translate(
                                 "AccessFile", "'%1' is %2 MiB, larger than any Access file can be (2048 MiB)")
                                 .arg(shown)
                                 .arg(info.st_size >> 20));
        }
        QByteArray first(0x15, '\0');
        {
            const int fd = ::open(bytes.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) {
                throw EFileError(QCoreApplication::translate("AccessFile", "'%1' cannot be read: %2")
                                     .arg(shown, systemErrorText(errno)));
            }
            const ssize_t got = ::read(fd, first.data(), std::size_t(first.size()));
            ::close(fd);
            first.truncate(got > 0 ? qsizetype(got) : 0);
        }
        if (!hasAccessSignature(first)) {
            throw EFileError(QCoreApplication::translate("AccessFile", "'%1' is not an Access database").arg(shown));
        }
        // An Access file is made of whole pages; anything else was cut short on the way.
        jet3 = first.size() > 0x14 && first.at(0x14) == 0;
        const PageFormat format = jet3 ? PageFormat{2048, 8} : PageFormat{4096, 12};
        if (info.st_size < 2 * format.pageSize || info.st_size % format.pageSize != 0) {
            damaged(QCoreApplication::translate("AccessFile",
                                                "its size is not a whole number of pages; it may have been cut short"));
        }
        pages.emplace(path, format);

        GPtrArray* catalog = nullptr;
        {
            const QuietStderr q = quiet();
            mdb.reset(mdb_open(bytes.constData(), MDB_NOFLAGS));
            if (mdb && (mdb->fmt->pg_size != format.pageSize || (mdb->f->jet_version == MDB_VER_JET3) != jet3)) {
                damaged(QCoreApplication::translate("AccessFile", "its header contradicts its first page"));
            }
            // An encoded file's pages are scrambled with the key its header keeps; the checks
            // below read pages as they lie, so such a file is refused for what it is.
            if (mdb && mdb->f->db_key == 0) {
                catalog = mdb_read_catalog(mdb.get(), MDB_TABLE);
            }
        }
        if (!mdb) {
            damaged(QCoreApplication::translate("AccessFile", "its header cannot be read"));
        }
        if (mdb->f->db_key != 0) {
            throw EFileError(QCoreApplication::translate(
                                 "AccessFile", "'%1' is encrypted, and this tool cannot read encrypted Access files; "
                                               "remove the encryption in Access, then import the file")
                                 .arg(fileName(path)));
        }
        if (catalog == nullptr) {
            damaged(QCoreApplication::translate("AccessFile", "its list of tables cannot be read"));
        }
        themes = openTable(catalog, "Themes");
        events = openTable(catalog, "Events");
        // The kinds the journal's own columns need: a text column holds a theme's short name, a memo
        // the note of any length. Whole numbers of any width fit the 32-bit ids.
        const std::initializer_list<int> integers{MDB_LONGINT, MDB_INT, MDB_BYTE};
        themeId = column(themes, u"id"_s, integers, QCoreApplication::translate("AccessFile", "a whole number"));
        themeName = column(themes, u"Name"_s, {MDB_TEXT}, QCoreApplication::translate("AccessFile", "a text"));
        eventId = column(events, u"id"_s, integers, QCoreApplication::translate("AccessFile", "a whole number"));
        eventTheme = column(events, u"Theme"_s, integers, QCoreApplication::translate("AccessFile", "a whole number"));
        eventDate = column(events, u"Date"_s, {MDB_DATETIME}, QCoreApplication::translate("AccessFile", "a date"));
        eventNote = column(events, u"Note"_s, {MDB_MEMO}, QCoreApplication::translate("AccessFile", "a memo"));
    }
};

AccessReader::AccessReader(const QString& path, ReaderOptions options) : d_(std::make_unique<Impl>()) {
    d_->path = path;
    d_->options = options;
    d_->guarded([&] { d_->open(); });
}

AccessReader::~AccessReader() = default;

QString AccessReader::formatName() const {
    switch (d_->mdb->f->jet_version) {
    case MDB_VER_JET3:
        return u"Jet 3"_s;
    case MDB_VER_JET4:
        return u"Jet 4"_s;
    default:
        return u"ACE"_s;
    }
}

std::vector<Theme> AccessReader::themes() {
    return d_->guarded([&] {
        std::vector<Theme> result;
        d_->forEachRow(d_->themes, [&](const Impl::Row& row) {
            result.push_back(Theme{row.integer(d_->themeId), row.text(d_->themeName)});
            return true;
        });
        return result;
    });
}

qint64 AccessReader::eventCount() const {
    return qint64(d_->events.def->num_rows);
}

void AccessReader::readEvents(const std::function<bool(const Event&)>& take) {
    d_->guarded([&] {
        d_->forEachRow(d_->events, [&](const Impl::Row& row) {
            return take(Event{row.integer(d_->eventId), row.integer(d_->eventTheme), row.date(d_->eventDate),
                              row.text(d_->eventNote)});
        });
    });
}

} // namespace velmora::access

#include "access/accessfile.h"

#include "access/jettext.h"
#include "common/accesssignature.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <bit>
#include <cstring>

#include <mdbtools.h>

using namespace Qt::Literals::StringLiterals;

namespace velmora::access {

namespace {

// Row offsets on a data page carry flags in their top bits.
constexpr int kOffsetMask = 0x1fff;
// Memo values: a 12-byte head whose first word holds the length and where the text lies.
constexpr quint32 kMemoInline = 0x80000000U;
constexpr quint32 kMemoSinglePage = 0x40000000U;
constexpr quint32 kMemoLengthMask = 0x3fffffffU;

QString fileName(const QString& path) {
    return QFileInfo(path).fileName();
}

struct ColumnRef {
    int index = -1;
    int type = 0;
};

struct MdbClose {
    void operator()(MdbHandle* h) const { mdb_close(h); }
};
struct TableFree {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};
using TablePtr = std::unique_ptr<MdbTableDef, TableFree>;

} // namespace

struct JournalReader::Impl {
    QString path;
    std::unique_ptr<MdbHandle, MdbClose> mdb;
    TablePtr themes;
    TablePtr events;
    ColumnRef themeId, themeName;
    ColumnRef eventId, eventTheme, eventDate, eventNote;
    std::vector<MdbField> fields;

    [[noreturn]] void damaged(const QString& what) const {
        throw EFileError(u"'%1' is damaged: %2"_s.arg(fileName(path), what));
    }

    // Looks the table up in the catalog read once: libmdb's lookup by name reads the catalog again
    // and frees the entries that tables opened before still point at.
    TablePtr openTable(GPtrArray* catalog, const char* name) {
        for (guint i = 0; i < catalog->len; ++i) {
            auto* entry = static_cast<MdbCatalogEntry*>(catalog->pdata[i]);
            if (entry->object_type != MDB_TABLE || g_ascii_strcasecmp(entry->object_name, name) != 0) {
                continue;
            }
            TablePtr table(mdb_read_table(entry));
            if (!table) {
                damaged(u"the table %1 cannot be read"_s.arg(QLatin1StringView(name)));
            }
            if (mdb_read_columns(table.get()) == nullptr) {
                damaged(u"the columns of %1 cannot be read"_s.arg(QLatin1StringView(name)));
            }
            return table;
        }
        throw EFileError(u"'%1' holds no table %2, so it is no journal"_s.arg(fileName(path), QLatin1StringView(name)));
    }

    ColumnRef column(MdbTableDef* table, const QString& name, std::initializer_list<int> kinds,
                     const QString& kindName) {
        for (unsigned i = 0; i < table->num_cols; ++i) {
            const auto* col = static_cast<const MdbColumn*>(table->columns->pdata[i]);
            if (QString::fromUtf8(col->name).compare(name, Qt::CaseInsensitive) != 0) {
                continue;
            }
            for (int kind : kinds) {
                if (col->col_type == kind) {
                    return ColumnRef{int(i), kind};
                }
            }
            throw EFileError(u"In '%1', the column %2.%3 is not %4"_s.arg(
                fileName(path), QString::fromUtf8(table->name), name, kindName));
        }
        throw EFileError(u"'%1' has no column %2 in %3, so it is no journal"_s.arg(fileName(path), name,
                                                                                   QString::fromUtf8(table->name)));
    }

    // Splits the row just fetched into its columns.
    void crackCurrentRow(MdbTableDef* table) {
        int start = 0;
        std::size_t size = 0;
        if (table->cur_row == 0 || mdb_find_row(mdb.get(), int(table->cur_row - 1), &start, &size) != 0) {
            damaged(u"a row of %1 cannot be found"_s.arg(QString::fromUtf8(table->name)));
        }
        fields.assign(table->num_cols, MdbField{});
        if (mdb_crack_row(table, start & kOffsetMask, size, fields.data()) < 0) {
            damaged(u"a row of %1 cannot be read"_s.arg(QString::fromUtf8(table->name)));
        }
    }

    const MdbField* field(const ColumnRef& c) const {
        for (const MdbField& f : fields) {
            if (f.colnum == c.index) {
                return f.is_null ? nullptr : &f;
            }
        }
        return nullptr;
    }

    // The bytes of a value, checked to lie on the page.
    const unsigned char* bytes(const MdbField& f, int size) const {
        if (f.start < 0 || f.siz < size || f.start + f.siz > int(mdb->fmt->pg_size)) {
            damaged(u"a value lies outside its page"_s);
        }
        return mdb->pg_buf + f.start;
    }

    std::optional<qint32> integer(const ColumnRef& c) const {
        const MdbField* f = field(c);
        if (f == nullptr) {
            return std::nullopt;
        }
        switch (c.type) {
        case MDB_BYTE:
            return qint32(*bytes(*f, 1));
        case MDB_INT: {
            const unsigned char* p = bytes(*f, 2);
            return qint32(qFromLittleEndian<qint16>(p));
        }
        default:
            return qint32(qFromLittleEndian<quint32>(bytes(*f, 4)));
        }
    }

    std::optional<double> date(const ColumnRef& c) const {
        const MdbField* f = field(c);
        if (f == nullptr) {
            return std::nullopt;
        }
        const unsigned char* p = bytes(*f, 8);
        return std::bit_cast<double>(qFromLittleEndian<quint64>(p));
    }

    QString decode(const unsigned char* p, std::size_t n) const {
        if (mdb->f->jet_version != MDB_VER_JET3) {
            const auto text = decodeJetText(QByteArrayView(p, qsizetype(n)));
            if (!text) {
                damaged(u"a text is not whole"_s);
            }
            return *text;
        }
        // Jet 3 keeps one byte per character in the file's code page; libmdb knows it, and a
        // single-byte code page has nothing its conversion could lose.
        if (n == 0) {
            return QString();
        }
        std::vector<char> out(n * 4 + 1);
        std::vector<char> in(p, p + n);
        const int got = mdb_unicode2ascii(mdb.get(), in.data(), n, out.data(), out.size());
        return QString::fromUtf8(out.data(), got);
    }

    // Memo text lies in the row itself, on one other page, or on a chain of pages.
    QByteArray memoBytes(const MdbField& f) const {
        const unsigned char* head = bytes(f, MDB_MEMO_OVERHEAD);
        const quint32 word = qFromLittleEndian<quint32>(head);
        const quint32 length = word & kMemoLengthMask;
        if (word & kMemoInline) {
            if (quint32(f.siz - MDB_MEMO_OVERHEAD) < length) {
                damaged(u"a note is shorter than its length says"_s);
            }
            return QByteArray(reinterpret_cast<const char*>(head + MDB_MEMO_OVERHEAD), qsizetype(length));
        }
        QByteArray data;
        data.reserve(qsizetype(length));
        auto pgRow = int(qFromLittleEndian<quint32>(head + 4));
        const bool single = (word & kMemoSinglePage) != 0;
        // Each page holds at least one byte of the text, so a longer chain loops.
        for (quint32 pages = 0; pgRow != 0 && pages <= length; ++pages) {
            void* buf = nullptr;
            int start = 0;
            std::size_t size = 0;
            if (mdb_find_pg_row(mdb.get(), pgRow, &buf, &start, &size) != 0 || start < 0 ||
                std::size_t(start) + size > std::size_t(mdb->fmt->pg_size)) {
                damaged(u"a page of a note is missing"_s);
            }
            const auto* row = static_cast<const unsigned char*>(buf) + start;
            if (single) {
                data.append(reinterpret_cast<const char*>(row), qsizetype(size));
                break;
            }
            if (size < 4) {
                damaged(u"a page of a note is cut short"_s);
            }
            pgRow = int(qFromLittleEndian<quint32>(row));
            data.append(reinterpret_cast<const char*>(row + 4), qsizetype(size - 4));
        }
        if (quint32(data.size()) < length) {
            damaged(u"a note is shorter than its length says"_s);
        }
        data.truncate(qsizetype(length));
        return data;
    }

    std::optional<QString> text(const ColumnRef& c) const {
        const MdbField* f = field(c);
        if (f == nullptr) {
            return std::nullopt;
        }
        if (c.type == MDB_MEMO) {
            const QByteArray raw = memoBytes(*f);
            return decode(reinterpret_cast<const unsigned char*>(raw.constData()), std::size_t(raw.size()));
        }
        if (f->siz == 0) {
            return QString();
        }
        return decode(bytes(*f, f->siz), std::size_t(f->siz));
    }

    // Walks every row. libmdb ends a table quietly at a page it cannot read, so fewer rows than the
    // table's header counts means a damaged file; more is only a count that was not kept up.
    void forEachRow(MdbTableDef* table, const std::function<bool()>& take) {
        mdb_rewind_table(table);
        qint64 read = 0;
        while (mdb_fetch_row(table)) {
            crackCurrentRow(table);
            ++read;
            if (!take()) {
                return;
            }
        }
        if (read < qint64(table->num_rows)) {
            damaged(u"%1 should hold %2 rows, but %3 could be read"_s.arg(QString::fromUtf8(table->name))
                        .arg(table->num_rows)
                        .arg(read));
        }
    }
};

JournalReader::JournalReader(const QString& path) : d_(std::make_unique<Impl>()) {
    d_->path = path;
    const QFileInfo info(path);
    if (!info.exists()) {
        throw EFileError(u"'%1' does not exist"_s.arg(path));
    }
    if (!info.isFile()) {
        throw EFileError(u"'%1' is not a file"_s.arg(path));
    }
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly)) {
        throw EFileError(u"'%1' cannot be read: %2"_s.arg(path, probe.errorString()));
    }
    probe.close();
    if (!fileHasAccessSignature(path)) {
        throw EFileError(u"'%1' is not an Access database"_s.arg(path));
    }
    // An Access file is made of whole pages; anything else was cut short on the way.
    QFile head(path);
    (void)head.open(QIODevice::ReadOnly);
    const QByteArray first = head.read(0x15);
    const qint64 pageSize = first.size() > 0x14 && first.at(0x14) == 0 ? 2048 : 4096;
    if (info.size() < 2 * pageSize || info.size() % pageSize != 0) {
        d_->damaged(u"its size is not a whole number of pages; it may have been cut short"_s);
    }

    d_->mdb.reset(mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS));
    if (!d_->mdb) {
        d_->damaged(u"its header cannot be read"_s);
    }
    GPtrArray* catalog = mdb_read_catalog(d_->mdb.get(), MDB_TABLE);
    if (catalog == nullptr) {
        d_->damaged(u"its list of tables cannot be read"_s);
    }
    d_->themes = d_->openTable(catalog, "Themes");
    d_->events = d_->openTable(catalog, "Events");
    const std::initializer_list<int> integers{MDB_LONGINT, MDB_INT, MDB_BYTE};
    const std::initializer_list<int> texts{MDB_TEXT, MDB_MEMO};
    d_->themeId = d_->column(d_->themes.get(), u"id"_s, integers, u"a whole number"_s);
    d_->themeName = d_->column(d_->themes.get(), u"Name"_s, texts, u"a text"_s);
    d_->eventId = d_->column(d_->events.get(), u"id"_s, integers, u"a whole number"_s);
    d_->eventTheme = d_->column(d_->events.get(), u"Theme"_s, integers, u"a whole number"_s);
    d_->eventDate = d_->column(d_->events.get(), u"Date"_s, {MDB_DATETIME}, u"a date"_s);
    d_->eventNote = d_->column(d_->events.get(), u"Note"_s, texts, u"a text"_s);
}

JournalReader::~JournalReader() = default;

QString JournalReader::formatName() const {
    switch (d_->mdb->f->jet_version) {
    case MDB_VER_JET3:
        return u"Jet 3"_s;
    case MDB_VER_JET4:
        return u"Jet 4"_s;
    default:
        return u"ACE"_s;
    }
}

std::vector<Theme> JournalReader::themes() {
    std::vector<Theme> result;
    d_->forEachRow(d_->themes.get(), [&] {
        result.push_back(Theme{d_->integer(d_->themeId), d_->text(d_->themeName)});
        return true;
    });
    return result;
}

qint64 JournalReader::eventCount() const {
    return qint64(d_->events->num_rows);
}

void JournalReader::readEvents(const std::function<bool(const Event&)>& take) {
    d_->forEachRow(d_->events.get(), [&] {
        return take(Event{d_->integer(d_->eventId), d_->integer(d_->eventTheme), d_->date(d_->eventDate),
                          d_->text(d_->eventNote)});
    });
}

} // namespace velmora::access

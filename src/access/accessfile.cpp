// SPDX-License-Identifier: GPL-3.0-or-later
#include "access/accessfile.h"

#include "access/accessreaderimpl.h"
#include "common/accesssignature.h"
#include "common/folderpath.h"
#include "common/localpath.h"
#include "common/systemerror.h"

#include <QCoreApplication>

#include <cerrno>

#include <fcntl.h>
#include <mdbtools.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace velmora::access {

namespace {

// Access keeps page numbers and offsets in ways that stop a file at 2 GiB; a larger one is no
// Access file, whatever its first bytes say, and is refused before anything reads it whole.
constexpr qint64 kLargestFile = qint64(1) << 31;

} // namespace

QString AccessReader::Impl::fileName(const QString& path) {
    return shownPath(fileNameOf(path));
}

int AccessReader::Impl::fixedSize(int type) {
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

void AccessReader::Impl::damaged(const QString& what) const {
    throw EFileError(QCoreApplication::translate("AccessFile", "'%1' is damaged: %2").arg(fileName(path), what));
}

PageFormat AccessReader::Impl::checkFile(const QByteArray& bytes) {
    const QString shown = shownPath(path);
    struct stat info {};
    if (::stat(bytes.constData(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            throw EFileError(QCoreApplication::translate("AccessFile", "'%1' does not exist").arg(shown));
        }
        throw EFileError(
            QCoreApplication::translate("AccessFile", "'%1' cannot be read: %2").arg(shown, systemErrorText(errno)));
    }
    if (!S_ISREG(info.st_mode)) {
        throw EFileError(QCoreApplication::translate("AccessFile", "'%1' is not a file").arg(shown));
    }
    if (info.st_size > kLargestFile) {
        throw EFileError(
            QCoreApplication::translate("AccessFile", "'%1' is %2 MiB, larger than any Access file can be (2048 MiB)")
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
    return format;
}

GPtrArray* AccessReader::Impl::readCatalog(const QByteArray& bytes, const PageFormat& format) {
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
    return catalog;
}

void AccessReader::Impl::open() {
    // The path's bytes as the user gave them (see common/localpath.h): QFile and QFileInfo
    // would turn a name that is no valid UTF-8 into another name.
    const QByteArray bytes = encodePath(path);
    const PageFormat format = checkFile(bytes);
    pages.emplace(path, format);
    GPtrArray* catalog = readCatalog(bytes, format);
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

// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/workfile.h"

#include "common/descriptor.h"
#include "common/errors.h"
#include "common/folderpath.h"
#include "common/localpath.h"
#include "common/mutant.h"
#include "common/systemerror.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace velmora::store {

namespace {

// The suffix SQLite gives a database's rollback journal. A work file's own rollback journal
// carries it after the work file's name, and the cleaner sorts names by it.
const QByteArray kRollbackSuffix("-journal");

// The infix between the journal's name and the random part tells the work kind. isWorkFileName
// matches these same strings, so a new WorkKind needs its case here for the cleaner to know its
// files.
const char* infixOf(WorkKind kind) {
    switch (kind) {
    case WorkKind::Init:
        return ".init-";
    case WorkKind::Import:
        return ".importing-";
    case WorkKind::Restore:
        return ".restoring-";
    }
    return ".work-";
}

// This matches by prefix only, so a work file's rollback journal (db.mdb.init-<hex>-journal)
// matches as well; removeLeftovers tells the two apart by the suffix.
bool isWorkFileName(const QByteArray& name) {
    for (const WorkKind kind : {WorkKind::Init, WorkKind::Import, WorkKind::Restore}) {
        if (name.startsWith(QByteArray("db.mdb") + infixOf(kind))) {
            return true;
        }
    }
    return false;
}

// A work file's random name beside the journal at `journal`.
QString workFileName(const QString& journal, WorkKind kind) {
    // The name is 64 random bits as 16 lowercase hex digits padded with '0'. For example, journal
    // "db.mdb" and Import give "db.mdb.importing-00000000000000ff".
    return journal + QString::fromLatin1(infixOf(kind)) +
           u"%1"_s.arg(QRandomGenerator::system()->generate64(), 16, 16, QChar(u'0'));
}

// True when the name at `path` still leads to the open file `fd`: a name can be removed or
// given to another file between an open and a lock.
bool stillNamed(int fd, const QByteArray& path) {
    struct stat byName {};
    struct stat byFd {};
    // lstat rather than stat, so a symlink now at the name compares as the link itself. The name
    // and the descriptor match only when device and inode are both equal.
    return ::lstat(path.constData(), &byName) == 0 && ::fstat(fd, &byFd) == 0 && byName.st_dev == byFd.st_dev &&
           byName.st_ino == byFd.st_ino;
}

struct CloseDir {
    void operator()(DIR* dir) const noexcept { ::closedir(dir); }
};

} // namespace

std::optional<HeldFile> HeldFile::create(const QString& path) {
    const QByteArray bytes = encodePath(path);
    // O_EXCL makes the open fail with EEXIST when the name exists, which returns nothing so the
    // caller can draw another name; any other errno is thrown with its cause.
    const int fd = ::open(bytes.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int error = errno;
        if (error == EEXIST) {
            return std::nullopt;
        }
        throw withCause(EEngineError(u"'%1': %2"_s.arg(shownPath(path), systemErrorText(error))),
                        FailureCause{0, error, path});
    }
    // The descriptor is owned before locking, so each early return below closes it.
    HeldFile held(fd);
    // Locked a moment after it was made: a cleaner may have taken it for a leftover in between.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !stillNamed(fd, bytes)) {
        return std::nullopt;
    }
    return held;
}

std::optional<HeldFile> HeldFile::lock(const QString& path) {
    const QByteArray bytes = encodePath(path);
    // O_NOFOLLOW refuses a symlink, and O_NONBLOCK keeps a FIFO's open from blocking before
    // S_ISREG can turn it down. Read access is enough for flock.
    const int fd = ::open(bytes.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    HeldFile held(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || (!S_ISREG(st.st_mode) && !VELMORA_MUTANT("store.leftovers-any-kind")) ||
        (::flock(fd, LOCK_EX | LOCK_NB) != 0 && !VELMORA_MUTANT("store.leftovers-ignore-lock")) ||
        !stillNamed(fd, bytes)) {
        return std::nullopt;
    }
    return held;
}

WorkFile::WorkFile(const QString& journal, WorkKind kind) {
    // Made here new, so a name left by an earlier run that was killed is never reused.
    for (int attempt = 0; attempt < 100 && path_.isEmpty(); ++attempt) {
        const QString candidate = workFileName(journal, kind);
        held_ = HeldFile::create(candidate);
        if (held_) {
            path_ = candidate;
        }
    }
    if (path_.isEmpty()) {
        throw EEngineError(QCoreApplication::translate("JournalFile", "no free temporary name beside it"));
    }
}

WorkFile::WorkFile(WorkFile&& other) noexcept
    : held_(std::move(other.held_)), path_(std::move(other.path_)), kept_(std::exchange(other.kept_, true)) {}

WorkFile::~WorkFile() {
    // held_ is destroyed only after this body, so the lock stays held until both names are gone.
    // Unlink failures are ignored.
    if (!kept_) {
        ::unlink(encodePath(path_).constData());
        ::unlink(encodePath(path_ + u"-journal"_s).constData());
    }
}

QStringList removeLeftovers(const QString& folder) {
    // An empty folder means the current directory.
    const QByteArray dirBytes = encodePath(folder.isEmpty() ? u"."_s : folder);
    const std::unique_ptr<DIR, CloseDir> dir(::opendir(dirBytes.constData()));
    if (!dir) {
        return {};
    }
    QList<QByteArray> files;
    QList<QByteArray> rollbacks;
    // Names are gathered first and unlinked only after the listing ends, so no removal happens
    // during readdir.
    while (const dirent* entry = ::readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        if (isWorkFileName(name)) {
            (name.endsWith(kRollbackSuffix) ? rollbacks : files) << name;
        }
    }
    QStringList removed;
    const auto remove = [&](const QByteArray& path) {
        if (::unlink(path.constData()) == 0) {
            removed << decodePath(path);
        }
    };
    for (const QByteArray& name : files) {
        const QByteArray path = inFolder(dirBytes, name);
        // Removed while the lock is held, so that no one can take the file up in between.
        if (const auto held = HeldFile::lock(decodePath(path))) {
            remove(path + kRollbackSuffix);
            remove(path);
        }
    }
    // A lone rollback journal goes only when lstat reports ENOENT for its file (its name minus
    // "-journal"); any other lstat error leaves it. Journals already removed in the loop above
    // fail to unlink and are not listed twice.
    for (const QByteArray& name : rollbacks) {
        const QByteArray path = inFolder(dirBytes, name);
        struct stat st {};
        if (::lstat(path.chopped(kRollbackSuffix.size()).constData(), &st) != 0 && errno == ENOENT) {
            remove(path);
        }
    }
    return removed;
}

} // namespace velmora::store

// SPDX-License-Identifier: GPL-3.0-or-later
#include "outputfile.h"

#include "common/errors.h"
#include "common/folderpath.h"
#include "common/localpath.h"
#include "common/mutant.h"
#include "common/systemerror.h"
#include "store/durablefile.h"
#include "store/workfile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>

using namespace Qt::Literals::StringLiterals;

namespace velmora::tool {

namespace {

constexpr char kTemporaryPrefix[] = ".velmora-journal-";

// Removes the temporary files of earlier runs in `folder` that no run holds: a run that was
// killed left them, and nothing else would ever remove them.
QStringList removeStaleTemporaries(const QByteArray& folder) {
    QStringList removed;
    DIR* dir = ::opendir(folder.constData());
    if (dir == nullptr) {
        return removed;
    }
    QList<QByteArray> names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith(kTemporaryPrefix) && name.size() == qsizetype(sizeof kTemporaryPrefix - 1 + 6)) {
            names << name;
        }
    }
    ::closedir(dir);
    for (const QByteArray& name : std::as_const(names)) {
        const QByteArray path = inFolder(folder, name);
        // Removed while the lock is held, so no run can take it up in between.
        if (const auto held = store::HeldFile::lock(decodePath(path)); held && ::unlink(path.constData()) == 0) {
            removed << decodePath(path);
        }
    }
    return removed;
}

QByteArray realPath(const QByteArray& path) {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.constData(), nullptr), &std::free);
    return real ? QByteArray(real.get()) : QByteArray();
}

} // namespace

bool isJournalOrItsFile(const QString& file, const QString& journal) {
    if (isSameFile(file, journal)) {
        return true;
    }
    const QByteArray realJournal = realPath(encodePath(journal));
    if (realJournal.isEmpty() || file.isEmpty() || file == u"-"_s) {
        return false;
    }
    // A name that does not exist yet is judged by its folder's real path.
    QByteArray path = encodePath(file);
    if (!path.startsWith('/')) {
        const QByteArray here = realPath(".");
        path = inFolder(here, path);
    }
    QByteArray real = realPath(path);
    if (real.isEmpty()) {
        const QByteArray folder = realPath(holdingFolder(path));
        real = folder.isEmpty() ? path : inFolder(folder, fileNameOf(path));
    }
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        if (real == realJournal + suffix) {
            return true;
        }
    }
    return false;
}

bool isSameFile(const QString& a, const QString& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(encodePath(a).constData(), &first) == 0 && ::stat(encodePath(b).constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

OutputFile::OutputFile(const QString& name) : name_(name) {
    const QByteArray path = encodePath(name);
    struct stat target {};
    struct stat out {};
    const bool exists = !name.isEmpty() && name != u"-"_s && ::stat(path.constData(), &target) == 0;
    if (!exists && !name.isEmpty() && name != u"-"_s && errno != ENOENT) {
        fail(errno);
    }
    const bool isStandardOutput =
        name.isEmpty() || name == u"-"_s ||
        (exists && ::fstat(STDOUT_FILENO, &out) == 0 && out.st_dev == target.st_dev && out.st_ino == target.st_ino);
    if (isStandardOutput) {
        std::fflush(stdout);
        // The descriptor, not stdio's FILE: a failed write (a full disk) must reach us, not stay in a buffer.
        if (!file_.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            throw Error(QCoreApplication::translate("OutputFile", "Cannot write to standard output"));
        }
        return;
    }
    if (exists && (S_ISFIFO(target.st_mode) || S_ISCHR(target.st_mode))) {
        fd_ = ::open(path.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    } else if (exists && !S_ISREG(target.st_mode)) {
        throw Error(
            QCoreApplication::translate("OutputFile", "Cannot write '%1': it is %2")
                .arg(shownPath(name),
                     S_ISDIR(target.st_mode)
                         ? QCoreApplication::translate("OutputFile", "a folder")
                         : QCoreApplication::translate("OutputFile", "neither a file, a FIFO nor a character device")));
    } else {
        // Through a link, the file it points at is replaced and the link kept.
        if (exists) {
            const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.constData(), nullptr), &std::free);
            if (!real) {
                fail(errno);
            }
            final_ = QByteArray(real.get());
        } else {
            final_ = path;
        }
        removed_ = removeStaleTemporaries(holdingFolder(final_));
        QByteArray pattern = inFolder(holdingFolder(final_), kTemporaryPrefix + QByteArray("XXXXXX"));
        fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd_ >= 0) {
            temporary_ = pattern;
            // Held while it is written: a file nobody holds was left by a run that was killed.
            if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
                fail(errno);
            }
            // mkostemp makes the file 0600: give it the mode the old file had, or that of a new file.
            mode_t mode = 0;
            if (exists) {
                mode = target.st_mode & 07777;
            } else {
                const mode_t mask = ::umask(0);
                ::umask(mask);
                mode = 0666 & ~mask;
            }
            if (::fchmod(fd_, mode) != 0) {
                fail(errno);
            }
        }
    }
    if (fd_ < 0) {
        fail(errno);
    }
    if (!file_.open(fd_, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)) {
        fail(EBADF);
    }
}

OutputFile::~OutputFile() {
    file_.close();
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (!temporary_.isEmpty()) {
        ::unlink(temporary_.constData());
    }
}

QString OutputFile::temporaryName() const {
    return decodePath(QByteArrayView(temporary_));
}

void OutputFile::fail(int error) const {
    throw Error(QCoreApplication::translate("OutputFile", "Cannot write '%1': %2")
                    .arg(shownPath(name_), systemErrorText(error)));
}

void OutputFile::commit() {
    file_.close();
    if (fd_ < 0) {
        return;
    }
    if (temporary_.isEmpty()) {
        const int fd = std::exchange(fd_, -1);
        if (::close(fd) != 0) {
            fail(errno);
        }
        return;
    }
    if (!VELMORA_MUTANT("tool.output-no-fsync") && ::fsync(fd_) != 0) {
        fail(errno);
    }
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) {
        fail(errno);
    }
    if (::rename(temporary_.constData(), final_.constData()) != 0) {
        fail(errno);
    }
    temporary_.clear();
    // The rename is durable only once the folder is synced; a folder that cannot be is reported,
    // and the new file is in place by then.
    try {
        if (!VELMORA_MUTANT("tool.output-no-folder-sync")) {
            store::syncFolder(decodePath(holdingFolder(final_)));
        }
    } catch (const Error& e) {
        throw Error(QCoreApplication::translate("OutputFile",
                                                "'%1' was written and is in place, but its folder could not be "
                                                "written to disk (%2); it may be lost if the power fails now")
                        .arg(shownPath(name_), e.message()));
    }
}

} // namespace velmora::tool

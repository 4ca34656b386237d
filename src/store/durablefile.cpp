// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/durablefile.h"

#include "common/descriptor.h"
#include "common/errors.h"
#include "common/folderpath.h"
#include "common/localpath.h"
#include "common/mutant.h"
#include "common/systemerror.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>

using namespace Qt::Literals::StringLiterals;

namespace velmora::store {

namespace {

void sync(const QString& path, int openFlags, const QString& what) {
    const Descriptor fd(::open(encodePath(path).constData(), openFlags | O_CLOEXEC));
    if (fd.get() < 0) {
        throw EEngineError(QCoreApplication::translate("DurableFile", "Cannot open the %1 '%2' to write it to disk: %3")
                               .arg(what, path, systemErrorText(errno)));
    }
    if (!VELMORA_MUTANT("store.durable-no-fsync") && ::fsync(fd.get()) != 0 && errno != EINVAL) {
        // EINVAL: a file system that has nothing to sync for this kind of file.
        throw EEngineError(QCoreApplication::translate("DurableFile", "Cannot write the %1 '%2' to disk: %3")
                               .arg(what, path, systemErrorText(errno)));
    }
}

bool sameEmptyFile(const QByteArray& path, const EmptyFile& expected) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0 &&
           st.st_dev == expected.device && st.st_ino == expected.inode;
}

bool unsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

} // namespace

void syncFile(const QString& path) {
    sync(path, O_RDONLY, QCoreApplication::translate("DurableFile", "file"));
}

void syncFolder(const QString& folder) {
    sync(folder.isEmpty() ? u"."_s : folder, O_RDONLY | O_DIRECTORY,
         QCoreApplication::translate("DurableFile", "folder"));
}

bool renameNoReplace(const QString& from, const QString& to) {
    const QByteArray source = encodePath(from);
    const QByteArray target = encodePath(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno == EEXIST) {
        return false;
    }
    if (!unsupported(errno)) {
        throw EEngineError(QCoreApplication::translate("DurableFile", "Cannot rename '%1' to '%2': %3")
                               .arg(from, to, systemErrorText(errno)));
    }
    // A file system without it: link() refuses an existing name just as atomically.
    if (::link(source.constData(), target.constData()) != 0) {
        if (errno == EEXIST) {
            return false;
        }
        throw EEngineError(QCoreApplication::translate("DurableFile", "Cannot rename '%1' to '%2': %3")
                               .arg(from, to, systemErrorText(errno)));
    }
    if (::unlink(source.constData()) != 0) {
        // The file is in place under its new name; the old name is only a second link to it.
    }
    return true;
}

bool replaceEmptyFile(const QString& from, const QString& to, const EmptyFile& expected) {
    const QByteArray source = encodePath(from);
    const QByteArray target = encodePath(to);
    struct stat st {};
    if (::lstat(target.constData(), &st) != 0 && errno == ENOENT) {
        return renameNoReplace(from, to); // the empty file went meanwhile: nothing to replace
    }
    if (!sameEmptyFile(target, expected)) {
        return false;
    }
    // Swapping both names in one step, then looking at what came out, leaves no moment in which
    // a file someone wrote into could be replaced: if the file now under `from` is not the
    // empty file, swapping back restores both exactly.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) == 0) {
        if (sameEmptyFile(source, expected)) {
            ::unlink(source.constData()); // an empty file left under the temporary name harms nothing
            return true;
        }
        if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) != 0) {
            throw EEngineError(QCoreApplication::translate("DurableFile", "Cannot put '%1' back in its place: %2")
                                   .arg(to, systemErrorText(errno)));
        }
        return false;
    }
    if (errno == ENOENT) {
        return renameNoReplace(from, to);
    }
    if (!unsupported(errno)) {
        throw EEngineError(QCoreApplication::translate("DurableFile", "Cannot rename '%1' to '%2': %3")
                               .arg(from, to, systemErrorText(errno)));
    }
    // A file system that cannot swap: the same check right before a plain rename leaves a
    // window of a few instructions instead of the whole time the new file took to build.
    if (!sameEmptyFile(target, expected)) {
        return false;
    }
    if (::rename(source.constData(), target.constData()) != 0) {
        throw EEngineError(QCoreApplication::translate("DurableFile", "Cannot rename '%1' to '%2': %3")
                               .arg(from, to, systemErrorText(errno)));
    }
    return true;
}

QString setAside(const QString& path, const QString& word) {
    const QString stamp = QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    for (int n = 1; n < 1000; ++n) {
        const QString aside = u"%1.%2-%3"_s.arg(path, word, stamp) + (n == 1 ? QString() : u"-%1"_s.arg(n));
        if (renameNoReplace(path, aside)) {
            syncFolder(folderOf(path));
            return aside;
        }
    }
    throw EEngineError(
        QCoreApplication::translate("DurableFile", "Cannot rename '%1': no free name beside it").arg(path));
}

} // namespace velmora::store

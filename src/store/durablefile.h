// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <sys/types.h>

// What a change of files needs before it may be reported done: its data and its name on disk.
// A rename or a new file stays in the page cache until its folder is synced, so a power cut
// can undo it even after the file's own data was synced.
namespace velmora::store {

// Flushes the file's data to disk. Throws EEngineError naming the file on failure.
void syncFile(const QString& path);

// Flushes the folder's entries, so that names made, renamed or removed in it survive a power
// cut. Throws EEngineError naming the folder on failure.
void syncFolder(const QString& folder);

// Gives `from` the name `to` unless `to` exists (a file, a link, even a dangling one): returns
// false and changes nothing then. Atomic where the file system can rename without replacing;
// elsewhere a hard link and an unlink (a cut between them leaves both names on the same file).
// Throws EEngineError on any other failure. The folder is not synced here.
bool renameNoReplace(const QString& from, const QString& to);

// The identity of an empty file that may be replaced: the one seen when the caller decided so.
struct EmptyFile {
    dev_t device = 0;
    ino_t inode = 0;
};

// Puts `from` in place of `to`, but only while `to` is still that same empty file: anyone may
// have written into it since it was seen, and that would be lost. Returns false and changes
// nothing when it is not. The replaced empty file is removed. Throws EEngineError otherwise.
bool replaceEmptyFile(const QString& from, const QString& to, const EmptyFile& expected);

// Gives `path` a free name beside it that says what it is and when it was set aside,
// "PATH.WORD-YYYYMMDD-HHMMSS" in local time ("-2", "-3"… added when that is taken), never
// replacing anything, and syncs the folder. Returns the new name. Throws EEngineError on failure.
QString setAside(const QString& path, const QString& word);

} // namespace velmora::store

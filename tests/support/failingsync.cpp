// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/failingsync.h"

#include <sqlite3.h>

#include <cstring>

namespace velmora::test {

namespace {

sqlite3_vfs* real = nullptr;
sqlite3_vfs wrapper;
bool armed = false;
int failures = 0;

// Forwards the removal to the real layer first, so the journal is gone and the commit is on disk
// before any error is reported. Only a successful removal of a path ending in "-journal" that asks
// for a folder sync, while armed, becomes SQLITE_IOERR_DIR_FSYNC; it disarms at once, so each
// failNext() makes at most one failure.
int deleteThenFail(sqlite3_vfs* /*vfs*/, const char* path, int syncFolder) {
    const int rc = real->xDelete(real, path, syncFolder);
    const std::size_t length = std::strlen(path);
    constexpr char kSuffix[] = "-journal";
    const bool journal =
        length >= sizeof kSuffix - 1 && std::strcmp(path + length - (sizeof kSuffix - 1), kSuffix) == 0;
    if (rc == SQLITE_OK && armed && syncFolder != 0 && journal) {
        armed = false;
        ++failures;
        return SQLITE_IOERR_DIR_FSYNC;
    }
    return rc;
}

} // namespace

FailingFolderSync::FailingFolderSync() {
    real = sqlite3_vfs_find(nullptr);
    // Copies every function of the default layer, so only xDelete differs; registering with 1
    // makes the wrapper the default for connections opened afterwards.
    wrapper = *real;
    wrapper.zName = "velmora-failing-folder-sync";
    wrapper.pAppData = real->pAppData;
    wrapper.xDelete = deleteThenFail;
    armed = false;
    failures = 0;
    sqlite3_vfs_register(&wrapper, 1);
}

FailingFolderSync::~FailingFolderSync() {
    sqlite3_vfs_unregister(&wrapper);
    armed = false;
}

void FailingFolderSync::failNext() {
    armed = true;
}

int FailingFolderSync::failed() const {
    return failures;
}

} // namespace velmora::test

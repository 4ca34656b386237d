// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace velmora::test {

// Makes the next folder sync that follows the removal of a rollback journal report an I/O error,
// in this process only, while it lives: the removal itself, which is the commit, has happened. So
// a commit reaches the file and is then reported as failed, as after a disk error at that moment.
// Installed as the default file layer of the database engine, on top of the usual one.
class FailingFolderSync {
public:
    FailingFolderSync();
    ~FailingFolderSync();
    FailingFolderSync(const FailingFolderSync&) = delete;
    FailingFolderSync& operator=(const FailingFolderSync&) = delete;

    // The next commit's folder sync fails; later ones succeed again.
    void failNext();
    // How many folder syncs were made to fail.
    int failed() const;
};

} // namespace velmora::test

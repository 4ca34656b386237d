// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/descriptor.h"

#include <QString>
#include <QStringList>

#include <optional>

// The files a journal is built in before it gets its name (db.mdb.init-*, db.mdb.importing-*,
// db.mdb.restoring-*).
// Whoever builds one holds a lock on it for as long as it works on it, so that a file nobody
// holds is known to be left by a run that was killed, and can go. A process id would not tell:
// the system reuses them.
namespace velmora::store {

// An exclusive flock(2) on a file, held while this lives. The kernel drops it when the process
// ends, however it ends.
class HeldFile {
public:
    // Makes `path` new (never an existing file) and locks it. Nothing when the name is taken;
    // throws EEngineError on any other failure.
    static std::optional<HeldFile> create(const QString& path);
    // Locks the existing regular file at `path`. Nothing when it is gone, is no regular file,
    // someone else holds it, or the name came to mean another file meanwhile.
    static std::optional<HeldFile> lock(const QString& path);

private:
    explicit HeldFile(int fd) : fd_(fd) {}
    Descriptor fd_;
};

// What a work file is made for; its name says so, and the leftover cleaner knows every such name.
enum class WorkKind { Init, Import, Restore };

// A work file beside the journal at `journal`, made new under a random name of its kind
// (db.mdb.init-<16 hex digits>, and so on) and held while this lives; removed with its rollback
// journal unless kept. Made and held in one step, so that no cleaner can take it for a leftover
// in between. Moving hands the file and its lock on.
class WorkFile {
public:
    WorkFile(const QString& journal, WorkKind kind);
    ~WorkFile();
    WorkFile(WorkFile&& other) noexcept;
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;
    WorkFile& operator=(WorkFile&&) = delete;

    const QString& path() const noexcept { return path_; }
    // The file got the journal's name (or another): it is no longer ours to remove.
    void keep() noexcept { kept_ = true; }

private:
    std::optional<HeldFile> held_;
    QString path_;
    bool kept_ = false;
};

// Removes from `folder` every db.mdb.init-*, db.mdb.importing-* and db.mdb.restoring-* file that
// no running init, import or restore holds, with its rollback journal, and rollback journals whose file is gone.
// Returns the paths removed. Never throws: what cannot be removed stays for the next run.
QStringList removeLeftovers(const QString& folder);

} // namespace velmora::store

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

// The replay half of the crash-state checker: the file operations a run recorded (see
// fsrecord.cpp), and every state the folder could be found in after a power cut at any moment
// of the run, under two models of what reaches the disk.
namespace velmora::test {

// What a folder holds: file name to contents. The recorded runs touch one folder, no subfolders.
using FolderState = std::map<QString, QByteArray>;

// What may have reached the disk when the power went. In both, a file's data is on disk up to
// its last fsync/fdatasync, and of the writes and truncations after it, any subset in any order
// reached the disk too (a write that extends a file may land while an earlier one did not: the
// gap reads as zeros); all subsets when there are up to six of them, else every prefix and
// seeded random subsets.
//
// Strict: a name made, renamed or removed is on disk only once its folder was fsynced after it;
//   until then the folder lists what it listed at its last fsync (or at the start).
// Ordered (a journaling file system that commits metadata in order with its data first, as
//   ext4's data=ordered with its flush on rename): the names are those after some prefix of the
//   run's name operations, at least up to the last fsync of the folder; and every write issued
//   before the last name operation of that prefix is on disk as well.
enum class CutModel { Strict, Ordered };

struct CutState {
    int cut = 0;       // the state after this many recorded operations
    int outputs = 0;   // lines the run had written to standard output by then
    FolderState files; // the folder as found after the cut
};

class Recording {
public:
    // Reads LOG and LOG.data written under `root` (absolute); `start` is the folder before the run.
    // Returns an empty optional and sets `error` when the log cannot be understood.
    static std::optional<Recording> load(const QString& log, const QString& root, FolderState start, QString& error);

    int operations() const { return operations_; }
    // The run's standard output, line by line, with the operation count at which each was written.
    const std::vector<std::pair<int, QString>>& outputs() const { return outputs_; }

    // Calls `check` once for every distinct state a cut could leave; returns how many there were.
    // `seed` makes the sampled subsets repeatable.
    qint64 forEachState(CutModel model, quint32 seed, const std::function<void(const CutState&)>& check) const;

private:
    struct DataOp {
        int index;
        bool truncate;
        qint64 offset; // or the new size
        QByteArray bytes;
    };
    struct Inode {
        QByteArray base;
        std::vector<DataOp> ops;
        std::vector<int> syncs;
    };
    struct NameOp {
        int index;
        std::vector<std::pair<QString, int>> effects; // name -> inode, -1 removes the name
    };

    FolderState contents(const std::map<QString, int>& names, int forcedUpTo, int cut,
                         const std::vector<const DataOp*>& chosen) const;

    int operations_ = 0;
    std::vector<Inode> inodes_;
    std::map<QString, int> startNames_;
    std::vector<NameOp> nameOps_;
    std::vector<int> folderSyncs_;
    std::vector<std::pair<int, QString>> outputs_;
};

// Writes `state` into `folder` (which must hold nothing else of value): the files it lists, nothing more.
bool materialize(const FolderState& state, const QString& folder);

// Reads every file directly in `folder`.
FolderState readFolder(const QString& folder);

} // namespace velmora::test

// SPDX-License-Identifier: GPL-3.0-or-later
#include "crashreplay.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <fcntl.h>

#include <algorithm>
#include <random>
#include <set>

using namespace Qt::Literals::StringLiterals;

namespace velmora::test {

namespace {

// Up to this many pending writes every subset is tried; beyond, prefixes and samples.
constexpr std::size_t kAllSubsetsUpTo = 6;
// Rebuilds what a folder could hold after a crash, from a log of file operations and a side file
// of the bytes written. Recording::load replays the log into inodes, each with its starting bytes,
// its data operations and its syncs, plus the name operations, the folder syncs and the output
// lines, all stamped with their operation index. forEachState then picks, at every cut through the
// log, which name operations and which unsynced writes reached the disk, builds each resulting
// folder with contents, and hands every distinct one to the check. materialize and readFolder move
// such a state to a real folder and back.
constexpr int kSampledSubsets = 48;

// Writes data at offset and fills any gap past the end with zeros: four bytes, offset 6 and two
// bytes of data grow the array to 8, leaving bytes 4 and 5 zero.
void apply(QByteArray& bytes, qint64 offset, const QByteArray& data) {
    if (offset + data.size() > bytes.size()) {
        bytes.resize(offset + data.size(), '\0');
    }
    bytes.replace(offset, data.size(), data);
}

} // namespace

// Returns nullopt with error set on the first line it cannot place. Start files become inodes in
// name order, because FolderState iterates its names sorted.
std::optional<Recording> Recording::load(const QString& log, const QString& root, FolderState start, QString& error) {
    QFile logFile(log);
    QFile dataFile(log + u".data"_s);
    if (!logFile.open(QIODevice::ReadOnly) || !dataFile.open(QIODevice::ReadOnly)) {
        error = u"no recording at %1 (was the recorder loaded?)"_s.arg(log);
        return std::nullopt;
    }
    const QByteArray data = dataFile.readAll();
    Recording r;
    // Tracks which inode each name points to as the log is read, so later operations resolve names
    // at their own point in the log.
    std::map<QString, int> live;
    for (auto& [name, bytes] : start) {
        r.inodes_.push_back(Inode{bytes, {}, {}});
        live[name] = int(r.inodes_.size()) - 1;
    }
    // Kept before any operation so forEachState can replay name operations from the start for each
    // prefix it tries.
    r.startNames_ = live;
    std::map<int, int> fdInode; // -1: the folder itself
    const QString prefix = root.endsWith(u'/') ? root : root + u'/';
    int index = 0;
    // Accepts only a name directly under the root; any deeper or outside path ends the load with
    // an error.
    const auto nameOf = [&](const QString& path) -> std::optional<QString> {
        const QString name = path.mid(prefix.size());
        if (!path.startsWith(prefix) || name.isEmpty() || name.contains(u'/')) {
            error = u"operation %1 on '%2', which is not a file directly in the folder"_s.arg(index).arg(path);
            return std::nullopt;
        }
        return name;
    };
    // Gives -2 for a name that has no inode now, which callers treat as not present.
    const auto inodeOf = [&](const QString& name) -> int {
        const auto it = live.find(name);
        return it == live.end() ? -2 : it->second;
    };
    while (!logFile.atEnd()) {
        QByteArray raw = logFile.readLine();
        raw.chop(raw.endsWith('\n') ? 1 : 0);
        const QStringList f = QString::fromUtf8(raw).split(u'\t');
        // Operations count from 1, so index 0 stays free to mean before any operation.
        ++index;
        const QString& kind = f.front();
        // A descriptor never opened, or already closed, gives -2. A write or truncate on it then
        // matches no branch and ends the load as not understood.
        const auto fd = [&](int i) { return fdInode.count(f[i].toInt()) ? fdInode[f[i].toInt()] : -2; };
        if (kind == u"out"_s) {
            r.outputs_.emplace_back(index, f.mid(1).join(u'\t'));
        } else if (kind == u"open"_s && f.size() == 6) {
            // A line with f[4] set opens the folder itself; its descriptor maps to -1 so a later
            // sync on it counts as a folder sync.
            if (f[4] == u"1"_s) {
                if (f[1] != root && f[1] + u'/' != prefix) {
                    error = u"a folder other than the run's was opened: %1"_s.arg(f[1]);
                    return std::nullopt;
                }
                fdInode[f[5].toInt()] = -1;
                continue;
            }
            const auto name = nameOf(f[1]);
            if (!name) {
                return std::nullopt;
            }
            int id = inodeOf(*name);
            // A created file gets a fresh empty inode and a name operation binding it. Opening any
            // other name that is not live is an error, and opening an existing one with O_TRUNC
            // records a truncate to zero.
            if (f[3] == u"1"_s || id < 0) {
                if (f[3] != u"1"_s) {
                    error = u"'%1' was opened but is not in the start state"_s.arg(*name);
                    return std::nullopt;
                }
                r.inodes_.push_back(Inode{});
                id = int(r.inodes_.size()) - 1;
                r.nameOps_.push_back(NameOp{index, {{*name, id}}});
                live[*name] = id;
            } else if ((f[2].toInt() & O_TRUNC) != 0) {
                r.inodes_[std::size_t(id)].ops.push_back(DataOp{index, true, 0, {}});
            }
            fdInode[f[5].toInt()] = id;
        } else if (kind == u"write"_s && f.size() == 5 && fd(1) >= 0) {
            // Field 2 is the file offset, field 3 the length, and field 4 where those bytes sit in
            // the data file.
            const QByteArray bytes = data.mid(f[4].toLongLong(), f[3].toLongLong());
            r.inodes_[std::size_t(fd(1))].ops.push_back(DataOp{index, false, f[2].toLongLong(), bytes});
        } else if (kind == u"trunc"_s && f.size() == 3 && fd(1) >= 0) {
            r.inodes_[std::size_t(fd(1))].ops.push_back(DataOp{index, true, f[2].toLongLong(), {}});
        } else if (kind == u"truncpath"_s && f.size() == 3) {
            const auto name = nameOf(f[1]);
            if (!name || inodeOf(*name) < 0) {
                return std::nullopt;
            }
            r.inodes_[std::size_t(inodeOf(*name))].ops.push_back(DataOp{index, true, f[2].toLongLong(), {}});
        } else if (kind == u"sync"_s && f.size() == 2 && fd(1) != -2) {
            if (fd(1) == -1) {
                r.folderSyncs_.push_back(index);
            } else {
                r.inodes_[std::size_t(fd(1))].syncs.push_back(index);
            }
        } else if (kind == u"close"_s && f.size() == 2) {
            fdInode.erase(f[1].toInt());
        } else if ((kind == u"rename"_s && f.size() == 4) || (kind == u"link"_s && f.size() == 3)) {
            const auto from = nameOf(f[1]);
            const auto to = nameOf(f[2]);
            if (!from || !to || inodeOf(*from) < 0) {
                return std::nullopt;
            }
            NameOp op{index, {}};
            if (kind == u"link"_s) {
                op.effects = {{*to, inodeOf(*from)}};
            } else if ((f[3].toUInt() & RENAME_EXCHANGE) != 0) {
                op.effects = {{*from, inodeOf(*to)}, {*to, inodeOf(*from)}};
            } else {
                op.effects = {{*from, -1}, {*to, inodeOf(*from)}};
            }
            for (const auto& [name, id] : op.effects) {
                if (id < 0) {
                    live.erase(name);
                } else {
                    live[name] = id;
                }
            }
            r.nameOps_.push_back(std::move(op));
        } else if (kind == u"unlink"_s && f.size() == 2) {
            const auto name = nameOf(f[1]);
            if (!name) {
                return std::nullopt;
            }
            // An unlink of a name that is not live is still recorded; replaying it just erases
            // nothing.
            live.erase(*name);
            r.nameOps_.push_back(NameOp{index, {{*name, -1}}});
        } else {
            error = u"operation %1 is not understood: %2"_s.arg(index).arg(QString::fromUtf8(raw));
            return std::nullopt;
        }
    }
    // The number of operations bounds the cuts forEachState walks.
    r.operations_ = index;
    return r;
}

// Each file keeps its operations up to cut that are at or before its forced point, plus the chosen
// ones. With forcedUpTo 3, file syncs at 5 and 9 and cut 7, forced is 5: op 6 counts only if
// chosen, and op 8 ends the loop, since ops sit in log order.
FolderState Recording::contents(const std::map<QString, int>& names, int forcedUpTo, int cut,
                                const std::vector<const DataOp*>& chosen) const {
    FolderState state;
    for (const auto& [name, id] : names) {
        const Inode& inode = inodes_[std::size_t(id)];
        int forced = forcedUpTo;
        for (int s : inode.syncs) {
            if (s <= cut) {
                forced = std::max(forced, s);
            }
        }
        QByteArray bytes = inode.base;
        for (const DataOp& op : inode.ops) {
            if (op.index > cut) {
                break;
            }
            if (op.index > forced && std::find(chosen.begin(), chosen.end(), &op) == chosen.end()) {
                continue;
            }
            if (op.truncate) {
                bytes.resize(op.offset, '\0');
            } else {
                apply(bytes, op.offset, op.bytes);
            }
        }
        state[name] = bytes;
    }
    return state;
}

// The seed alone drives the sampled subsets, so one seed repeats one run. Returns how many
// distinct states reached check.
qint64 Recording::forEachState(CutModel model, quint32 seed, const std::function<void(const CutState&)>& check) const {
    std::mt19937 random(seed);
    std::set<QByteArray> seen;
    qint64 distinct = 0;
    // Cut 0 is the start state; cut operations_ includes the whole log.
    for (int cut = 0; cut <= operations_; ++cut) {
        // Name operations at or before the last folder sync reached by the cut are taken as
        // durable.
        int synced = 0;
        for (int s : folderSyncs_) {
            if (s <= cut) {
                synced = std::max(synced, s);
            }
        }
        std::vector<int> prefixes{synced};
        // In the ordered model name operations land in log order, so each later one up to the cut
        // is a further prefix that may have landed.
        if (model == CutModel::Ordered) {
            for (const NameOp& op : nameOps_) {
                if (op.index > synced && op.index <= cut) {
                    prefixes.push_back(op.index);
                }
            }
        }
        // The output lines printed by the cut, for the check to compare with what the folder
        // holds.
        const int outputs =
            int(std::count_if(outputs_.begin(), outputs_.end(), [&](const auto& o) { return o.first <= cut; }));
        for (const int upTo : prefixes) {
            std::map<QString, int> names = startNames_;
            for (const NameOp& op : nameOps_) {
                if (op.index > upTo) {
                    break;
                }
                for (const auto& [name, id] : op.effects) {
                    if (id < 0) {
                        names.erase(name);
                    } else {
                        names[name] = id;
                    }
                }
            }
            // In the ordered model writes before the chosen name prefix count as on disk;
            // otherwise only syncs force data.
            const int forcedUpTo = model == CutModel::Ordered ? upTo : 0;
            std::vector<const DataOp*> pending;
            // Only inodes some name still reaches are looked at; writes to unreachable inodes
            // cannot change the folder.
            std::set<int> reached;
            for (const auto& entry : names) {
                reached.insert(entry.second);
            }
            for (int id : reached) {
                const Inode& inode = inodes_[std::size_t(id)];
                int forced = forcedUpTo;
                for (int s : inode.syncs) {
                    if (s <= cut) {
                        forced = std::max(forced, s);
                    }
                }
                for (const DataOp& op : inode.ops) {
                    if (op.index > forced && op.index <= cut) {
                        pending.push_back(&op);
                    }
                }
            }
            // Sorted by log index so subset bit i follows log order and the prefix subsets below
            // are prefixes in time.
            std::sort(pending.begin(), pending.end(),
                      [](const DataOp* a, const DataOp* b) { return a->index < b->index; });
            std::vector<std::vector<bool>> subsets;
            const std::size_t n = pending.size();
            // Up to six pending writes give all 2^n subsets, at most 64. Above that come the n+1
            // prefixes and 48 random picks: eight writes give 9 + 48 = 57 subsets.
            if (n <= kAllSubsetsUpTo) {
                for (std::size_t mask = 0; mask < (std::size_t(1) << n); ++mask) {
                    std::vector<bool> s(n);
                    for (std::size_t i = 0; i < n; ++i) {
                        s[i] = ((mask >> i) & 1U) != 0;
                    }
                    subsets.push_back(std::move(s));
                }
            } else {
                for (std::size_t length = 0; length <= n; ++length) {
                    std::vector<bool> s(n);
                    std::fill_n(s.begin(), length, true);
                    subsets.push_back(std::move(s));
                }
                for (int i = 0; i < kSampledSubsets; ++i) {
                    std::vector<bool> s(n);
                    for (std::size_t b = 0; b < n; ++b) {
                        s[b] = (random() & 1U) != 0;
                    }
                    subsets.push_back(std::move(s));
                }
            }
            for (const auto& subset : subsets) {
                std::vector<const DataOp*> chosen;
                for (std::size_t i = 0; i < n; ++i) {
                    if (subset[i]) {
                        chosen.push_back(pending[i]);
                    }
                }
                CutState state{cut, outputs, contents(names, forcedUpTo, cut, chosen)};
                // The output count and each name with its length go into the hash, so equal states
                // found at different cuts or subsets are checked once; seen spans the whole run.
                QCryptographicHash hash(QCryptographicHash::Sha1);
                hash.addData(QByteArray::number(outputs));
                for (const auto& [name, bytes] : state.files) {
                    hash.addData(name.toUtf8() + '\0' + QByteArray::number(bytes.size()) + '\0');
                    hash.addData(bytes);
                }
                if (seen.insert(hash.result()).second) {
                    ++distinct;
                    check(state);
                }
            }
        }
    }
    return distinct;
}

// Empties the folder, removing real subfolders recursively and symbolic links as files, then
// writes each file. Returns false at the first failure, leaving the folder part written.
bool materialize(const FolderState& state, const QString& folder) {
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System)) {
        const QString path = dir.filePath(name);
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink() ? !QDir(path).removeRecursively()
                                                                    : !QFile::remove(path)) {
            return false;
        }
    }
    for (const auto& [name, bytes] : state) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            return false;
        }
    }
    return true;
}

// Reads regular files only; a file that cannot be opened is left out of the state without any
// error.
FolderState readFolder(const QString& folder) {
    FolderState state;
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly)) {
            state[name] = file.readAll();
        }
    }
    return state;
}

} // namespace velmora::test

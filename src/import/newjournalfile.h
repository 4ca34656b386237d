// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/workfile.h"

#include <QString>

#include <optional>

namespace velmora::importing {

// A new journal made under a name of its own in `folder` (db.mdb.importing-*), locked while the
// import lives so that no other run takes it for a leftover, and removed (with its rollback
// journal) unless the import gave it the journal's name: nothing half-made is ever found as db.mdb.
class NewJournalFile {
public:
    explicit NewJournalFile(const QString& folder);
    ~NewJournalFile();
    NewJournalFile(const NewJournalFile&) = delete;
    NewJournalFile& operator=(const NewJournalFile&) = delete;

    const QString& path() const noexcept { return path_; }
    // Gives the finished file the name `target`; false, the file still to be removed, when
    // something already has that name: rename() refuses it, so a journal made meanwhile stays.
    bool moveTo(const QString& target);

private:
    std::optional<store::HeldFile> held_;
    QString path_;
    bool kept_ = false;
};

} // namespace velmora::importing

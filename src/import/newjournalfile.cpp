// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/newjournalfile.h"

#include "common/errors.h"
#include "common/folderpath.h"
#include "common/localpath.h"
#include "store/durablefile.h"
#include "store/journalfile.h"

#include <QCoreApplication>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace velmora::importing {

// Tries up to 100 names that store::workFileName gives beside db.mdb; the first one that is free,
// created and locked becomes path_, which also ends the loop.
NewJournalFile::NewJournalFile(const QString& folder) {
    for (int attempt = 0; attempt < 100 && path_.isEmpty(); ++attempt) {
        const QString candidate = store::workFileName(inFolder(folder, u"db.mdb"_s), store::WorkKind::Import);
        struct stat st {};
        // lstat counts a symbolic link as taken even when it points nowhere, so no name that
        // already exists is ever created over.
        if (::lstat(encodePath(candidate).constData(), &st) == 0) {
            continue;
        }
        store::createJournal(candidate);
        // Another run's cleanup may take it for a leftover before it is locked: then another name.
        held_ = store::HeldFile::lock(candidate);
        // Only a candidate that this object holds locked is taken; otherwise the loop asks for
        // another name.
        if (held_) {
            path_ = candidate;
        }
    }
    // Every attempt met a taken name or a lock that failed.
    if (path_.isEmpty()) {
        throw EEngineError(
            QCoreApplication::translate("JournalImport", "Cannot make a new journal in '%1': no free temporary name")
                .arg(folder));
    }
}

NewJournalFile::~NewJournalFile() {
    // Unless moveTo succeeded, both the file and its rollback journal are removed, the rollback
    // journal first.
    if (!kept_) {
        ::unlink(encodePath(path_ + u"-journal"_s).constData());
        ::unlink(encodePath(path_).constData());
    }
}

bool NewJournalFile::moveTo(const QString& target) {
    // Never over a journal that someone made meanwhile.
    kept_ = store::renameNoReplace(path_, target);
    return kept_;
}

} // namespace velmora::importing

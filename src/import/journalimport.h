// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/errors.h"
#include "import/contenthash.h"
#include "import/importer.h"
#include "import/importsource.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace velmora::importing {

struct ImportOptions {
    // Import a file that this journal already took in once.
    bool again = false;
    // Cut theme names longer than the journal allows instead of refusing the file.
    bool truncateNames = false;
    // Let the Access library's own warnings through to standard error.
    bool libraryMessages = false;
};

// What an import tells while it works, for whoever runs it to show; any of them may be left empty.
struct ImportWatch {
    // The content hash: how many bytes are done, out of how many.
    HashProgress hashing{};
    // Entries read, then written.
    ImportProgress entries{};
    // A rollback journal that no journal owned lay where the new journal takes its name
    // (`rollback`); it was moved aside to `aside` and kept (see store::setAsideLeftoverRollbackJournal).
    std::function<void(const QString& rollback, const QString& aside)> rollbackSetAside{};
};

// What an import did.
struct ImportResult {
    QString journal;         // the journal written: db.mdb in the folder
    bool newJournal = false; // made by this import, every id kept
    QString sourceFormat{};  // as "Jet 4"
    Tally tally{};           // what was read, written and found odd
};

// A refusal: the folder, the source or its themes will not do, the content was imported before,
// or a journal appeared meanwhile where the new one was to go. Nothing was imported; the message
// is whole as it stands.
class ImportRefused : public Error {
public:
    using Error::Error;
};

// Themes of the source that cannot be brought across, each said in one sentence: the message
// holds them one a line.
class ThemesRefused : public ImportRefused {
public:
    explicit ThemesRefused(QStringList reasons) : ImportRefused(reasons.join(u'\n')), reasons_(std::move(reasons)) {}
    const QStringList& reasons() const noexcept { return reasons_; }

private:
    QStringList reasons_;
};

// Where the journal should be (`journal`) lies a journal of the old Access format itself: it is to
// be renamed (to `renamed`) and then imported into `folder` (named without a trailing slash).
class AccessFileInPlace : public ImportRefused {
public:
    AccessFileInPlace(QString journal, QString renamed, QString folder);
    const QString& journal() const noexcept { return journal_; }
    const QString& renamed() const noexcept { return renamed_; }
    const QString& folder() const noexcept { return folder_; }

private:
    QString journal_;
    QString renamed_;
    QString folder_;
};

// Brings the Access journal `source` into the journal db.mdb in `folder`, all or nothing: a new
// journal keeps every id; an existing one gets the entries appended, themes matched by name.
// SIGINT and SIGTERM stop it cleanly at any stage: reading, the content hash, writing. Throws
// Error when it cannot, the target then left exactly as it was: an ImportRefused (or one of its
// kinds above) when it refuses; for any other failure, unforeseen ones while it writes included,
// an Error whose message ends with what became of the target and that carries the journal's
// FailureCause where there is one. Only when the new journal's folder cannot be written to disk
// after it took its name is the import done, and the message says so.
ImportResult importJournal(const QString& source, const QString& folder, const ImportOptions& options,
                           const ImportWatch& watch = {});

// The writing side of importJournal: `sourcePath` names the source in messages and in the
// journal's list of imports, `sha256` (hex) tells a second import of the same content.
ImportResult importFrom(ImportSource& source, const QString& sourcePath, const QString& sha256, const QString& folder,
                        const ImportOptions& options, const ImportWatch& watch = {});

} // namespace velmora::importing

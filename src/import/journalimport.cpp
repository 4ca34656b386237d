// SPDX-License-Identifier: GPL-3.0-or-later
// Bringing an Access journal across. Everything is read and checked before the journal is
// touched, then written in one short transaction, so a refusal, a failure or an interruption
// leaves the target as it was, and the window beside it waits for its lock at most that long.
#include "import/journalimport.h"

#include "advice/advice.h"
#include "advice/shellcommand.h"
#include "common/accesssignature.h"
#include "common/errors.h"
#include "common/folderpath.h"
#include "common/localpath.h"
#include "common/mutant.h"
#include "common/unexpected.h"
#include "import/accesssource.h"
#include "import/importlog.h"
#include "import/importreport.h"
#include "import/pendingentries.h"
#include "import/stopsignals.h"
#include "import/themecheck.h"
#include "store/durablefile.h"
#include "store/journalfile.h"
#include "store/transaction.h"
#include "store/workfile.h"

#include <optional>

#include <sys/stat.h>

#include <QCoreApplication>

using namespace Qt::Literals::StringLiterals;

namespace velmora::importing {

namespace {

// Paths are joined and tested as bytes (see common/localpath.h and common/folderpath.h), never
// through QDir or QFileInfo: a folder whose name is not valid UTF-8 would become another name.
bool isFolder(const QString& path) {
    struct stat st {};
    return ::stat(encodePath(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool existsOrLinks(const QString& path) {
    struct stat st {};
    return ::lstat(encodePath(path).constData(), &st) == 0;
}

// What an import says when it fails for `e` while it reads or writes: the message, then what
// became of the target (`untouched`), the cause kept for the explanation beside it.
Error failure(const Error& e, const QString& untouched) {
    // A stop asked for while the journal's lock was awaited ends that wait as a busy failure.
    if (StopSignals::requested()) {
        return Error(StopSignals::interrupted() + untouched);
    }
    const FailureCause* cause = e.innermostCause();
    return withCause(Error(advice::advisedMessage(e) + untouched), cause != nullptr ? *cause : FailureCause{});
}

// importFrom without the stop signals, which its caller has set up.
ImportResult importInto(ImportSource& source, const QString& sourcePath, const QString& sha, const QString& folder,
                        const ImportOptions& options, const ImportWatch& watch) {
    if (!isFolder(folder)) {
        throw ImportRefused(QCoreApplication::translate("JournalImport", "'%1' is not a folder").arg(folder));
    }
    ImportResult result;
    const QString& target = result.journal = inFolder(folder, u"db.mdb"_s);
    const bool newJournal = result.newJournal = !existsOrLinks(target);
    if (!newJournal && fileHasAccessSignature(target)) {
        throw AccessFileInPlace(target, inFolder(folder, u"old.mdb"_s), withoutFinalSlash(folder));
    }
    result.sourceFormat = source.formatName();

    const QString sourceName = shownPath(fileNameOf(sourcePath));
    const QString untouched =
        newJournal ? QCoreApplication::translate("JournalImport", "; no journal was made")
                   : QCoreApplication::translate("JournalImport", "; the journal '%1' was left as it was").arg(target);
    Tally& tally = result.tally;
    try {
        const auto refuseIfImported = [&](sqlite::Database& db) {
            const auto earlier = earlierImport(db, sha);
            if (!earlier || options.again || VELMORA_MUTANT("import.again-ignored")) {
                return;
            }
            throw ImportRefused(QCoreApplication::translate("JournalImport",
                                                            "'%1' was already imported into this journal (as %2). "
                                                            "Nothing was imported; use --again to import it once more")
                                    .arg(shownPath(sourcePath), *earlier));
        };
        if (!newJournal) {
            // Said before the whole file is read; asked again below, under the write lock.
            sqlite::Database db = store::openJournal(target);
            refuseIfImported(db);
        }
        std::vector<access::Theme> themes = source.themes();
        tally.themesRead = qint64(themes.size());
        if (QStringList refusals = checkThemes(themes, options.truncateNames, sourceName, tally); !refusals.isEmpty()) {
            throw ThemesRefused(std::move(refusals));
        }
        const std::vector<PendingEntry> entries = readEntries(source, themes, newJournal, tally, watch.entries);

        // The new journal is made and held in one step, under a work file's name until it is whole.
        std::optional<store::WorkFile> made;
        if (newJournal) {
            made.emplace(store::newJournalFile(target, store::WorkKind::Import));
        }
        {
            sqlite::Database db = store::openJournal(made ? made->path() : target);
            sqlite::Transaction transaction(db);
            refuseIfImported(db);
            Importer(db, newJournal, watch.entries).run(themes, entries, tally);
            recordImport(db, sha, fileNameOf(sourcePath), tally.themesRead, tally.entriesRead);
            StopSignals::check();
            transaction.commit();
        }
        if (made) {
            // The engine would take a rollback journal left beside the name for the new file's own.
            if (const auto aside = store::setAsideLeftoverRollbackJournal(target); aside && watch.rollbackSetAside) {
                watch.rollbackSetAside(target + u"-journal"_s, *aside);
            }
            // Never over a journal that someone made meanwhile.
            if (!store::renameNoReplace(made->path(), target)) {
                throw ImportRefused(QCoreApplication::translate(
                                        "JournalImport",
                                        "'%1' appeared while importing; it was left unchanged and nothing was imported")
                                        .arg(target));
            }
            made->keep();
        }
    } catch (const ImportRefused&) {
        throw;
    } catch (const Error& e) {
        throw failure(e, untouched);
    } catch (const std::exception& e) {
        throw Error(unexpectedFailure(e) + untouched);
    }
    if (newJournal) {
        // The new name is on disk only once its folder is: until then a power cut could take it away.
        try {
            store::syncFolder(withoutFinalSlash(folder));
        } catch (const Error& e) {
            throw Error(QCoreApplication::translate(
                            "JournalImport",
                            "The journal '%1' was imported, but its folder could not be written to disk (%2); "
                            "it may be lost if the power fails now")
                            .arg(target, e.message()));
        }
    }
    return result;
}

} // namespace

AccessFileInPlace::AccessFileInPlace(QString journal, QString renamed, QString folder)
    : ImportRefused(QCoreApplication::translate(
                        "JournalImport",
                        "'%1' is itself a journal in the old Access format; rename it to old.mdb and import that")
                        .arg(journal)),
      journal_(std::move(journal)), renamed_(std::move(renamed)), folder_(std::move(folder)) {}

ImportResult importJournal(const QString& source, const QString& folder, const ImportOptions& options,
                           const ImportWatch& watch) {
    // Set up first, so that Ctrl+C while the file is read or hashed also ends in a clean stop.
    StopSignals stopSignals;
    AccessSource reader(source, access::ReaderOptions{.libraryMessages = options.libraryMessages});
    const QString sha = sha256Of(source, watch.hashing);
    return importInto(reader, source, sha, folder, options, watch);
}

ImportResult importFrom(ImportSource& source, const QString& sourcePath, const QString& sha, const QString& folder,
                        const ImportOptions& options, const ImportWatch& watch) {
    StopSignals stopSignals;
    return importInto(source, sourcePath, sha, folder, options, watch);
}

} // namespace velmora::importing

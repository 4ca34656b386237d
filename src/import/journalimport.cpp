// SPDX-License-Identifier: GPL-3.0-or-later
// Bringing an Access journal across. Everything is read and checked before the journal is
// touched, then written in one short transaction, so a refusal, a failure or an interruption
// leaves the target as it was, and the window beside it waits for its lock at most that long.
#include "import/journalimport.h"

#include "common/accesssignature.h"
#include "common/errors.h"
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

// Paths are joined and tested as bytes (see common/localpath.h), never through QDir or
// QFileInfo: a folder whose name is not valid UTF-8 would become another name.
QString inFolder(const QString& folder, const QString& name) {
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

QString withoutSlash(const QString& folder) {
    return folder.size() > 1 && folder.endsWith(u'/') ? folder.chopped(1) : folder;
}

bool isFolder(const QString& path) {
    struct stat st {};
    return ::stat(encodePath(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool existsOrLinks(const QString& path) {
    struct stat st {};
    return ::lstat(encodePath(path).constData(), &st) == 0;
}

int failed(ImportOutput io, const QString& message) {
    io.err << u"velmora-journal: %1\n"_s.arg(message);
    return 1;
}

// importFrom without the stop signals, which its caller has set up.
int importInto(ImportSource& source, const QString& sourcePath, const QString& sha, const QString& folder,
               const ImportOptions& options, ImportOutput io, const ImportProgress& progress) {
    const auto fail = [&](const QString& message) { return failed(io, message); };
    if (!isFolder(folder)) {
        return fail(QCoreApplication::translate("Tool", "'%1' is not a folder").arg(folder));
    }
    const QString target = inFolder(folder, u"db.mdb"_s);
    const bool newJournal = !existsOrLinks(target);
    if (!newJournal && fileHasAccessSignature(target)) {
        const QString program = options.program.isEmpty() ? u"velmora-journal"_s : store::shellQuoted(options.program);
        return fail(QCoreApplication::translate(
                        "JournalImport",
                        "'%1' is itself a journal in the old Access format. Rename it to old.mdb, then run: "
                        "%2 import %3 %4")
                        .arg(target, program, store::shellQuoted(inFolder(folder, u"old.mdb"_s)),
                             store::shellQuoted(withoutSlash(folder))));
    }

    const QString sourceName = shownPath(sourcePath.mid(sourcePath.lastIndexOf(u'/') + 1));
    const QString untouched =
        newJournal ? QCoreApplication::translate("JournalImport", "; no journal was made")
                   : QCoreApplication::translate("JournalImport", "; the journal '%1' was left as it was").arg(target);
    Tally tally;
    try {
        const auto alreadyImported = [&](sqlite::Database& db) -> std::optional<QString> {
            const auto earlier = earlierImport(db, sha);
            if (!earlier || options.again || VELMORA_MUTANT("import.again-ignored")) {
                return std::nullopt;
            }
            return QCoreApplication::translate("JournalImport",
                                               "'%1' was already imported into this journal (as %2). Nothing was "
                                               "imported; use --again to import it once more")
                .arg(shownPath(sourcePath), *earlier);
        };
        if (!newJournal) {
            // Said before the whole file is read; asked again below, under the write lock.
            sqlite::Database db = store::openJournal(target);
            if (const auto refusal = alreadyImported(db)) {
                return fail(*refusal);
            }
        }
        std::vector<access::Theme> themes = source.themes();
        tally.themesRead = qint64(themes.size());
        if (!checkThemes(themes, options.truncateNames, sourceName, tally, io.err)) {
            return 1;
        }
        const std::vector<PendingEntry> entries = readEntries(source, themes, newJournal, tally, progress);

        // The new journal is made and held in one step, under a work file's name until it is whole.
        std::optional<store::WorkFile> made;
        if (newJournal) {
            made.emplace(store::newJournalFile(target, store::WorkKind::Import));
        }
        {
            sqlite::Database db = store::openJournal(made ? made->path() : target);
            sqlite::Transaction transaction(db);
            if (const auto refusal = alreadyImported(db)) {
                return fail(*refusal);
            }
            Importer(db, newJournal, progress).run(themes, entries, tally);
            recordImport(db, sha, sourcePath.mid(sourcePath.lastIndexOf(u'/') + 1), tally.themesRead,
                         tally.entriesRead);
            StopSignals::check();
            transaction.commit();
        }
        if (made) {
            // The engine would take a rollback journal left beside the name for the new file's own.
            if (const auto aside = store::setAsideLeftoverRollbackJournal(target)) {
                io.err << u"velmora-journal: "_s << store::leftoverSetAsideMessage(target + u"-journal"_s, *aside)
                       << u'\n';
            }
            // Never over a journal that someone made meanwhile.
            if (!store::renameNoReplace(made->path(), target)) {
                return fail(QCoreApplication::translate(
                                "JournalImport",
                                "'%1' appeared while importing; it was left unchanged and nothing was imported")
                                .arg(target));
            }
            made->keep();
        }
    } catch (const Error& e) {
        // A stop asked for while the journal's lock was awaited ends that wait as a busy failure.
        if (StopSignals::requested()) {
            return fail(StopSignals::interrupted() + untouched);
        }
        const QString more = options.explain ? options.explain(e) : QString();
        return fail(e.message() + untouched + (more.isEmpty() ? QString() : u'\n' + more));
    } catch (const std::exception& e) {
        return fail(unexpectedFailure(e) + untouched);
    }
    if (newJournal) {
        // The new name is on disk only once its folder is: until then a power cut could take it away.
        try {
            store::syncFolder(withoutSlash(folder));
        } catch (const Error& e) {
            return fail(QCoreApplication::translate(
                            "JournalImport",
                            "The journal '%1' was imported, but its folder could not be written to disk (%2); "
                            "it may be lost if the power fails now")
                            .arg(target, e.message()));
        }
    }
    io.out << (newJournal
                   ? QCoreApplication::translate("JournalImport", "Imported '%1' (%2) into the new journal '%3'.")
                   : QCoreApplication::translate("JournalImport", "Imported '%1' (%2) into the journal '%3'."))
                  .arg(shownPath(sourcePath), source.formatName(), shownPath(target))
           << u'\n';
    writeReport(tally, io.out);
    return 0;
}

} // namespace

int importJournal(const QString& source, const QString& folder, const ImportOptions& options, ImportOutput io,
                  const ImportProgress& progress, const HashProgress& hashProgress) {
    // Set up first, so that Ctrl+C while the file is read or hashed also ends in a clean stop.
    StopSignals stopSignals;
    try {
        // Before anything can refuse the import: a leftover is no use to anyone.
        if (isFolder(folder)) {
            for (const QString& removed : store::removeLeftovers(folder)) {
                io.err << u"velmora-journal: "_s
                       << QCoreApplication::translate("Tool",
                                                      "removed '%1', left behind by an import or init that was stopped")
                              .arg(removed)
                       << u'\n';
            }
        }
        std::optional<AccessSource> reader;
        QString sha;
        try {
            reader.emplace(source, access::ReaderOptions{.libraryMessages = options.libraryMessages});
            sha = sha256Of(source, hashProgress);
        } catch (const Error& e) {
            return failed(io, e.message());
        }
        return importInto(*reader, source, sha, folder, options, io, progress);
    } catch (const std::exception& e) {
        return failed(io, unexpectedFailure(e));
    } catch (...) {
        return failed(io, QCoreApplication::translate("Command", "Unexpected failure"));
    }
}

int importFrom(ImportSource& source, const QString& sourcePath, const QString& sha, const QString& folder,
               const ImportOptions& options, ImportOutput io, const ImportProgress& progress) {
    StopSignals stopSignals;
    try {
        return importInto(source, sourcePath, sha, folder, options, io, progress);
    } catch (const std::exception& e) {
        return failed(io, unexpectedFailure(e));
    } catch (...) {
        return failed(io, QCoreApplication::translate("Command", "Unexpected failure"));
    }
}

} // namespace velmora::importing

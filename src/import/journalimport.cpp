// Bringing an Access journal across. Everything is read and checked before the first write where
// it can be (themes), and the entries are written in the same single transaction, so a refusal,
// a failure or an interruption leaves the target as it was.
#include "import/journalimport.h"

#include "common/accesssignature.h"
#include "common/errors.h"
#include "import/accesssource.h"
#include "import/contenthash.h"
#include "import/importlog.h"
#include "import/importreport.h"
#include "import/newjournalfile.h"
#include "import/stopsignals.h"
#include "import/themecheck.h"
#include "store/durablefile.h"
#include "store/journalfile.h"
#include "store/transaction.h"

#include <QDir>
#include <QFileInfo>

#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace velmora::importing {

int importJournal(const QString& source, const QString& folder, const ImportOptions& options, ImportOutput io,
                  const ImportProgress& progress) {
    std::unique_ptr<AccessSource> reader;
    QString sha;
    try {
        reader = std::make_unique<AccessSource>(source);
        sha = sha256Of(source);
    } catch (const Error& e) {
        io.err << u"velmora-journal: %1\n"_s.arg(e.message());
        return 1;
    }
    return importFrom(*reader, source, sha, folder, options, io, progress);
}

int importFrom(ImportSource& source, const QString& sourcePath, const QString& sha, const QString& folder,
               const ImportOptions& options, ImportOutput io, const ImportProgress& progress) {
    const auto fail = [&](const QString& message) {
        io.err << u"velmora-journal: %1\n"_s.arg(message);
        return 1;
    };
    if (!QFileInfo(folder).isDir()) {
        return fail(u"'%1' is not a folder"_s.arg(folder));
    }
    const QString target = QDir(folder).absoluteFilePath(u"db.mdb"_s);
    const QFileInfo targetInfo(target);
    const bool newJournal = !targetInfo.exists() && !targetInfo.isSymLink();
    if (!newJournal && fileHasAccessSignature(target)) {
        return fail(u"'%1' is itself a journal in the old Access format. Rename it to old.mdb, then run: "
                    u"velmora-journal import \"%2\" \"%3\""_s.arg(target, QDir(folder).absoluteFilePath(u"old.mdb"_s),
                                                                  QDir(folder).absolutePath()));
    }

    const QString untouched =
        newJournal ? u"; no journal was made"_s : u"; the journal '%1' was left as it was"_s.arg(target);
    StopSignals stopSignals;
    try {
        Tally tally;
        std::vector<access::Theme> themes = source.themes();
        tally.themesRead = qint64(themes.size());
        if (!checkThemes(themes, newJournal, options.truncateNames, tally, io.err)) {
            return 1;
        }

        std::optional<NewJournalFile> made;
        if (newJournal) {
            made.emplace(folder);
        }
        {
            sqlite::Database db = store::openJournal(made ? made->path() : target);
            sqlite::Transaction transaction(db);
            if (const auto earlier = earlierImport(db, sha); earlier && !options.again) {
                return fail(u"'%1' was already imported into this journal (as %2). Nothing was imported; "
                            u"use --again to import it once more"_s.arg(sourcePath, *earlier));
            }
            Importer(source, db, newJournal, progress).run(themes, tally);
            recordImport(db, sha, QFileInfo(sourcePath).fileName(), tally.themesRead, tally.entriesRead);
            StopSignals::check();
            transaction.commit();
        }
        if (made) {
            if (!made->moveTo(target)) {
                return fail(
                    u"'%1' appeared while importing; it was left unchanged and nothing was imported"_s.arg(target));
            }
            // The new name is on disk only once its folder is: until then a power cut could take it away.
            try {
                store::syncFolder(QDir(folder).absolutePath());
            } catch (const Error& e) {
                return fail(u"The journal '%1' was imported, but its folder could not be written to disk (%2); "
                            u"it may be lost if the power fails now"_s.arg(target, e.message()));
            }
        }
        io.out << u"Imported '%1' (%2) into %3 journal '%4'.\n"_s.arg(sourcePath, source.formatName(),
                                                                      newJournal ? u"the new"_s : u"the"_s, target);
        writeReport(tally, io.out);
        return 0;
    } catch (const Error& e) {
        return fail(e.message() + untouched);
    }
}

} // namespace velmora::importing

// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-journal restore: puts a backup back in the journal's place, keeping the journal it replaces.
#include "command.h"
#include "failuretext.h"

#include "common/localpath.h"
#include "folder.h"
#include "outputfile.h"

#include "store/journalfile.h"
#include "store/restore.h"

#include <QCoreApplication>

using namespace Qt::Literals::StringLiterals;

namespace velmora::tool {

namespace {

// Takes one positional BACKUP plus the folder; run refuses a backup that is the journal itself,
// leaves the replacing to store::restoreJournal, then reports what it did.
class RestoreCommand : public Command {
public:
    RestoreCommand()
        : Command(
              {.name = u"restore"_s,
               .summary = QCoreApplication::translate("Restore", "put a backup back in the journal's place"),
               .positionals = {u"BACKUP"_s},
               .about = QCoreApplication::translate(
                   "Restore", "Puts the journal BACKUP (a copy made by 'velmora-journal backup') in the place of the\n"
                              "journal \"db.mdb\" in FOLDER (default: the folder this program lies in).\n"
                              "\n"
                              "BACKUP is checked first (a whole journal, with the journal's tables); the journal\n"
                              "it replaces is kept beside it as db.mdb.replaced-YYYYMMDD-HHMMSS, never deleted.\n"
                              "The restore is refused while another program writes to the journal; a window that\n"
                              "is open on it must be started again afterwards. The restored journal notes that it\n"
                              "was put back, and new entries never take an id the replaced journal had given.\n"),
               .epilogue = QCoreApplication::translate(
                   "Restore", "Exit codes: 0 restored, 1 failed or refused (the journal is left as it was), "
                              "2 bad usage.\n")}) {}

protected:
    int run(const Arguments& args, Streams io) override {
        // The declared positional BACKUP is taken as the first positional; an explicitly empty
        // name such as '' is refused here as bad usage.
        const QString backup = args.positionals().constFirst();
        if (backup.isEmpty()) {
            throw UsageError(QCoreApplication::translate("Restore", "BACKUP needs a name"));
        }
        const QString journal = journalIn(args.folder());
        // Checked before restoreJournal is called, so naming the journal as its own backup exits 1
        // with the journal untouched.
        if (isSameFile(backup, journal)) {
            io.err << u"velmora-journal: "_s
                   << QCoreApplication::translate("Restore", "'%1' is the journal itself, not a backup of it")
                          .arg(shownPath(backup))
                   << u'\n';
            return 1;
        }
        // restored.journal is the path actually restored, and is the one shown below rather than
        // the path worked out from the folder.
        const store::Restored restored = store::restoreJournal(backup, journal);
        // A non-empty leftover concerns the file beside the journal named with "-journal"
        // appended, the name SQLite gives its rollback journal; the message names it and what
        // became of it.
        if (!restored.leftover.isEmpty()) {
            io.err << u"velmora-journal: "_s
                   << store::leftoverSetAsideMessage(restored.journal + u"-journal"_s, restored.leftover) << u'\n';
        }
        io.out << QCoreApplication::translate("Restore", "Restored the journal '%1' from '%2'")
                      .arg(shownPath(restored.journal), shownPath(backup))
               << u'\n';
        // The line about the kept journal is written only when restoreJournal names one.
        if (!restored.replaced.isEmpty()) {
            io.out << QCoreApplication::translate("Restore", "The journal it replaced is kept as %1")
                          .arg(restored.replaced)
                   << u'\n';
        }
        return 0;
    }
};

} // namespace

// Each call makes a new, stateless restore command.
std::unique_ptr<Command> makeRestoreCommand() {
    return std::make_unique<RestoreCommand>();
}

} // namespace velmora::tool

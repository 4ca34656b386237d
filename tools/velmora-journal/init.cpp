// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-journal init: makes a new, empty journal. The program itself never creates one, so that
// a mistyped folder or a lost file shows up as an error instead of an empty log.
#include "command.h"
#include "failuretext.h"
#include "folder.h"
#include "leftovers.h"

#include "common/folderpath.h"
#include "common/localpath.h"
#include "store/journalfile.h"

#include <QCoreApplication>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace velmora::tool {

namespace {

// A command with no options and no positionals besides FOLDER. Its work is in run: check the
// folder, clear leftovers, create the journal.
class InitCommand : public Command {
public:
    InitCommand()
        : Command({.name = u"init"_s,
                   .summary = QCoreApplication::translate("Init", "make a new, empty journal"),
                   .about = QCoreApplication::translate(
                       "Init", "Creates an empty journal \"db.mdb\" in FOLDER (default: the folder this program\n"
                               "lies in, where velmora looks for its journal). An existing file is never\n"
                               "overwritten, except an empty (0-byte) one, which holds nothing to lose.\n")}) {}

protected:
    // Fails with exit 1, and no exception, when FOLDER is missing or is not a directory. It then
    // takes the absolute journal path, removes leftovers in its folder, and creates the journal.
    int run(const Arguments& args, Streams io) override {
        const QString folder = args.folder();
        struct stat st {};
        // Checked here first, so both a missing folder and a file named as FOLDER get the single
        // message "is not a folder" with exit 1, instead of the separate errors journalIn throws.
        if (::stat(encodePath(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            io.err << u"velmora-journal: "_s
                   << QCoreApplication::translate("Tool", "'%1' is not a folder").arg(shownPath(folder)) << u'\n';
            return 1;
        }
        // journalIn returns an absolute path, so the success message names the journal in full
        // whatever FOLDER was relative to.
        const QString path = journalIn(folder);
        removeLeftoversIn(folderOf(path), io.err);
        // A value comes back when a rollback file "db.mdb-journal" was found and set aside; the
        // value says where it went, and both paths are reported on err. Creation goes ahead either
        // way.
        if (const auto aside = store::createJournal(path)) {
            io.err << u"velmora-journal: "_s << store::leftoverSetAsideMessage(path + u"-journal"_s, *aside) << u'\n';
        }
        io.out << QCoreApplication::translate("Init", "Created the journal '%1'").arg(shownPath(path)) << u'\n';
        return 0;
    }
};

} // namespace

// Returns a fresh InitCommand.
std::unique_ptr<Command> makeInitCommand() {
    return std::make_unique<InitCommand>();
}

} // namespace velmora::tool

// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-journal import: brings a journal kept in the old Access format into a Velmora journal.
#include "command.h"
#include "folder.h"
#include "leftovers.h"

#include "advice/shellcommand.h"
#include "common/localpath.h"
#include "import/importreport.h"
#include "import/journalimport.h"
#include "store/journalfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <optional>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace velmora::tool {

namespace {

// Progress for a person watching: one line, rewritten a few times a second, per stage.
class TerminalProgress {
public:
    // The clock starts here so that elapsed() is valid from the first call; the first show() still
    // prints at once, because stage_ 0 matches no real stage.
    explicit TerminalProgress(QTextStream& err) : err_(err) { clock_.start(); }
    // Ends any line still being rewritten, so that what follows on err starts on a fresh line; run
    // relies on this through progress.reset() before it writes errors or the summary.
    ~TerminalProgress() { endLine(); }
    // Copies are refused: the object holds a reference to the stream and the state of the line on
    // screen, and two copies would each end that line.
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    // Ends the line shown, so that a message can follow on a line of its own.
    void endLine() {
        // shown_ is set only after a line was written, so calling this with nothing on screen
        // writes nothing.
        if (shown_) {
            err_ << u'\n';
            err_.flush();
            shown_ = false;
        }
    }

    // `done` and `total` are byte counts, shown in MB by shifting right by 20: 104857600 bytes >>
    // 20 is 100.
    void hashing(qint64 done, qint64 total) {
        // Only a file large enough to make the wait felt.
        if (total >= kLargeFile && show(1, done == total)) {
            err_ << u'\r'
                 << QCoreApplication::translate("Import", "Checking the file: %1 of %2 MB")
                        .arg(done >> 20)
                        .arg(total >> 20);
            err_.flush();
        }
    }
    // Reading and writing are separate stages (2 and 3), so the move from one to the other ends
    // the reading line and starts a new writing line.
    void entries(importing::ImportPhase phase, qint64 done, qint64 total) {
        const bool reading = phase == importing::ImportPhase::Reading;
        if (show(reading ? 2 : 3, done == total)) {
            err_ << u'\r'
                 << (reading ? QCoreApplication::translate("Import", "Reading entries: %1 of %2")
                             : QCoreApplication::translate("Import", "Writing entries: %1 of %2"))
                        .arg(done)
                        .arg(total);
            err_.flush();
        }
    }

private:
    // 64 << 20 is 67108864 bytes, 64 MiB.
    static constexpr qint64 kLargeFile = qint64(64) << 20;

    // Throttles drawing: a new stage always prints and first closes the previous stage's line.
    // Within a stage, a line prints only when it is the last one or when 200 ms have passed. For
    // example, calls at 50 and 150 ms are dropped and a call at 210 ms prints.
    bool show(int stage, bool last) {
        if (stage != stage_) {
            endLine();
            stage_ = stage;
        } else if (!last && clock_.elapsed() < 200) {
            return false;
        }
        // Restarted on each line shown, so the 200 ms are counted from the last line drawn, not
        // from the start of the stage.
        clock_.restart();
        shown_ = true;
        return true;
    }

    QTextStream& err_;
    QElapsedTimer clock_;
    // 0 is no stage, so the first show() takes the new-stage branch; endLine there does nothing,
    // because shown_ is still false.
    int stage_ = 0;
    bool shown_ = false;
};

// Builds the import's help and options in the Definition, then in run passes the parsed options
// and a watch of callbacks to importing::importJournal and turns its outcomes into output and an
// exit code.
class ImportCommand : public Command {
public:
    ImportCommand()
        : Command({.name = u"import"_s,
                   .summary = QCoreApplication::translate("Import", "bring in a journal kept in the old Access format"),
                   .synopsis = {u"[--again]"_s, u"[--truncate-names]"_s, u"[--verbose]"_s},
                   .positionals = {u"OLD.mdb"_s},
                   .about = QCoreApplication::translate(
                       "Import", "Brings the themes and entries of OLD.mdb, a journal kept in the old Access format\n"
                                 "(Jet 3 or Jet 4), into the journal \"db.mdb\" in FOLDER (default: the folder this\n"
                                 "program lies in, where velmora looks for its journal).\n"
                                 "\n"
                                 "  - No journal in FOLDER yet: a new one is made, and every theme and entry keeps\n"
                                 "    its id, so the entries keep their themes. An id of 0 or below, which the\n"
                                 "    journal does not allow, is replaced by a new one after the others, and the\n"
                                 "    report counts them.\n"
                                 "  - A journal in FOLDER already: the entries are added after its own with new ids.\n"
                                 "    An old theme whose name equals the name of a theme there, character for\n"
                                 "    character, becomes that theme; the other themes are added.\n"
                                 "\n"
                                 "The import is all or nothing: when it fails, is refused or is interrupted\n"
                                 "(Ctrl+C), the journal is left exactly as it was and no new file is left behind.\n"
                                 "What a killed import or init left in FOLDER is removed by the next one there.\n"
                                 "\n"
                                 "What is kept exactly:\n"
                                 "  - dates: the day, written YYYY-MM-DD, for every year from 1 to 9999; an entry\n"
                                 "    that also holds a time of day keeps its day, and the report counts them;\n"
                                 "  - texts: names and notes character for character, line breaks included;\n"
                                 "  - an entry without a date is stored without one;\n"
                                 "  - an entry whose Theme names no theme of OLD.mdb is stored without a theme\n"
                                 "    (never under another one), and the report lists it with the old number.\n"
                                 "\n"
                                 "What is refused:\n"
                                 "  - a theme name longer than 50 characters, which the journal does not allow:\n"
                                 "    each is named by its row and nothing is imported (see --truncate-names);\n"
                                 "  - a file this journal already took in: the journal remembers every import\n"
                                 "    (in its table Imports, by the file's SHA-256), so a second run adds nothing\n"
                                 "    twice (see --again).\n"
                                 "\n"
                                 "At the end a report says how many themes and entries were read, added and\n"
                                 "matched, and counts each oddity. While importing, the progress shows when\n"
                                 "standard error is a terminal.\n"),
                   .options = {{.names = {u"again"_s},
                                .description = QCoreApplication::translate(
                                    "Import", "import a file that this journal already took in")},
                               {.names = {u"truncate-names"_s},
                                .description = QCoreApplication::translate(
                                    "Import", "keep the first 50 characters of longer theme names")},
                               {.names = {u"verbose"_s},
                                .description = QCoreApplication::translate(
                                    "Import", "also show the warnings of the library that reads Access files")}},
                   .epilogue = QCoreApplication::translate(
                       "Import", "Exit codes: 0 imported, 1 failed or refused (nothing written), 2 bad usage.\n")}) {}

protected:
    // Order: collect options, make FOLDER absolute, clear leftovers, set up the callbacks, run the
    // import, then report. Refused themes give exit 1 here. An Access file in the journal's place
    // becomes an Error for the caller. On success the summary goes to out and 0 is returned.
    int run(const Arguments& args, Streams io) override {
        const importing::ImportOptions options{.again = args.isSet(u"again"_s),
                                               .truncateNames = args.isSet(u"truncate-names"_s),
                                               .libraryMessages = args.isSet(u"verbose"_s)};
        // OLD.mdb, the one positional the Definition declares.
        const QString source = args.positionals().first();
        const QString folder = absolutePath(args.folder());
        // Before anything can refuse the import (a folder that is not there has none).
        removeLeftoversIn(folder, io.err);
        // Left empty unless standard error is a terminal, and each callback checks or is set only
        // in that case.
        std::optional<TerminalProgress> progress;
        // Always set, even without a terminal. When progress is showing, the line being rewritten
        // is ended first, so the message does not land on the end of a "\r" line.
        importing::ImportWatch watch{.rollbackSetAside = [&](const QString& rollback, const QString& aside) {
            if (progress) {
                progress->endLine();
            }
            io.err << u"velmora-journal: "_s << store::leftoverSetAsideMessage(rollback, aside) << u'\n';
        }};
        // The progress callbacks are set only when standard error is a terminal, so "\r" lines
        // never end up in a redirected log.
        if (isatty(fileno(stderr)) == 1) {
            progress.emplace(io.err);
            // These lambdas dereference `progress` without checking, which holds because they are
            // set only right after emplace.
            watch.hashing = [&progress](qint64 done, qint64 total) { progress->hashing(done, total); };
            watch.entries = [&progress](importing::ImportPhase phase, qint64 done, qint64 total) {
                progress->entries(phase, done, total);
            };
        }
        importing::ImportResult imported;
        try {
            imported = importing::importJournal(source, folder, options, watch);
        } catch (const importing::ThemesRefused& refused) {
            progress.reset();
            for (const QString& reason : refused.reasons()) {
                io.err << u"velmora-journal: "_s << reason << u'\n';
            }
            return 1;
        } catch (const importing::AccessFileInPlace& refused) {
            // Named as it runs now, so that the command can be copied as it stands.
            const QString program = runningProgramPath();
            throw Error(
                QCoreApplication::translate(
                    "Import", "'%1' is itself a journal in the old Access format. Rename it to old.mdb, then run: %2")
                    .arg(refused.journal(), advice::importCommand(advice::toolWord(program), refused.folder())));
        }
        // Ends the progress line on err before the summary is written to out, so the two never
        // share a line on a terminal.
        progress.reset();
        // newJournal picks the wording, "the new journal" or "the journal". The tally's report
        // follows on the next lines.
        io.out << (imported.newJournal
                       ? QCoreApplication::translate("Import", "Imported '%1' (%2) into the new journal '%3'.")
                       : QCoreApplication::translate("Import", "Imported '%1' (%2) into the journal '%3'."))
                      .arg(shownPath(source), imported.sourceFormat, shownPath(imported.journal))
               << u'\n' << importing::reportText(imported.tally);
        return 0;
    }
};

} // namespace

// Returns a fresh ImportCommand; the object holds only its Definition.
std::unique_ptr<Command> makeImportCommand() {
    return std::make_unique<ImportCommand>();
}

} // namespace velmora::tool

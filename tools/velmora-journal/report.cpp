// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-journal report: the journal read back by day, as text that is also Markdown.
#include "readcommand.h"

#include <QCoreApplication>

using namespace Qt::Literals::StringLiterals;

namespace velmora::tool {

// The report command is a ReadCommand of kind Report; its options come from ReadCommand::options,
// so the period and filter options are the ones ReadCommand shares with export.
std::unique_ptr<Command> makeReportCommand() {
    // The about text is the command's help; the trailing "..." in the synopsis marks --search as
    // one that may be given more than once.
    return std::make_unique<ReadCommand>(
        ReadKind::Report,
        Command::Definition{
            .name = u"report"_s,
            .summary =
                QCoreApplication::translate("Report", "show the entries of a day, week or month with counts per theme"),
            .synopsis = {u"[PERIOD]"_s, u"[--theme NAME]"_s, u"[--search TEXT]..."_s, u"[--format text|markdown]"_s,
                         u"[--lang ru|en]"_s},
            .about = QCoreApplication::translate(
                "Report",
                "Shows the entries of the journal \"db.mdb\" in FOLDER (default: the folder this program lies in)\n"
                "by day, oldest first, with a count per theme for each day and totals for the period.\n"
                "The journal is only read: the window can go on adding entries meanwhile.\n"
                "\n"
                "PERIOD is one of --day, --week, --month, --from with --to, or --all (default: the current\n"
                "week). The word after --week or --month is their value when it looks like a date\n"
                "(2026-12, 12.2026, 2026-12-14) or a month's name (декабрь, Dec); a folder of such a name is\n"
                "written ./2026-12.\n"),
            .options = ReadCommand::options(ReadKind::Report)});
}

} // namespace velmora::tool

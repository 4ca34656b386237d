// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-journal export: the journal as a file for a spreadsheet, a program or a browser.
#include "readcommand.h"

#include <QCoreApplication>

using namespace Qt::Literals::StringLiterals;

namespace velmora::tool {

// Export has no class of its own: a ReadCommand built with ReadKind::Export does the work, and
// this factory only supplies the Definition with the name, summary, synopsis and help text. The
// option list is asked of ReadCommand::options for the same kind, so the options the parser
// accepts and those the shared reader acts on come from one place.
std::unique_ptr<Command> makeExportCommand() {
    // The summary and help text go through QCoreApplication::translate in the "Export" context, so
    // they are translated when this factory runs, in whichever translation is installed at that
    // moment.
    return std::make_unique<ReadCommand>(
        ReadKind::Export,
        Command::Definition{
            .name = u"export"_s,
            .summary =
                QCoreApplication::translate("Export", "write entries as CSV, JSON Lines, an HTML page or a workbook"),
            .synopsis = {u"--format csv|jsonl|html|xlsx"_s, u"[PERIOD]"_s, u"[--theme NAME]"_s, u"[--search TEXT]..."_s,
                         u"[--lang ru|en]"_s, u"[-o FILE]"_s},
            .about = QCoreApplication::translate(
                "Export",
                "Writes the entries of the journal \"db.mdb\" in FOLDER (default: the folder this program lies in)\n"
                "to standard output or to FILE. The journal is only read.\n"
                "\n"
                "Formats:\n"
                "  csv     a header id,date,theme,note, then one row per entry (RFC 4180, UTF-8, CR LF)\n"
                "  jsonl   one JSON object per line: id, date, theme (name or null), theme_id, note\n"
                "  html    one page with the report and a chart of entries per theme, readable offline\n"
                "  xlsx    a workbook: one row per entry (a date cell, the note always as text, never run as a\n"
                "          formula), more sheets past 1,048,575 rows, and a sheet of entries per theme per month\n"
                "\n"
                "PERIOD and filters as for 'velmora-journal report' (default: the current week; --all: every\n"
                "entry); a folder named like a date is written ./2026-12.\n"),
            .options = ReadCommand::options(ReadKind::Export)});
}

} // namespace velmora::tool

// velmora-journal export: the journal as a file for a spreadsheet, a program or a browser.
#include "readcommand.h"

using namespace Qt::Literals::StringLiterals;

namespace velmora::tool {

namespace {

constexpr auto kUsage =
    u"Usage: velmora-journal export --format csv|jsonl|html [PERIOD] [--theme NAME] [--search TEXT]\n"
    "                              [-o FILE] [FOLDER]\n"
    "\n"
    "Writes the entries of the journal \"db.mdb\" in FOLDER (default: the folder this program lies in)\n"
    "to standard output or to FILE. The journal is only read.\n"
    "\n"
    "Formats:\n"
    "  csv     a header id,date,theme,note, then one row per entry (RFC 4180, UTF-8, CR LF)\n"
    "  jsonl   one JSON object per line: id, date, theme (name or null), theme_id, note\n"
    "  html    one page with the report and a chart of entries per theme, readable offline\n"
    "\n"
    "PERIOD and filters as for 'velmora-journal report' (default: the current week; --all: every entry).\n"
    "\n"
    "Options:\n"
    "  -o, --output FILE   write FILE (replaced only once it is complete)\n"
    "  -h, --help          show this text\n";

} // namespace

int runExport(const QStringList& args, Streams io) {
    return runRead(args, io, report::Command::Export, QString::fromUtf16(kUsage));
}

} // namespace velmora::tool

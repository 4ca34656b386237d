// velmora-journal report: the journal read back by day, as text that is also Markdown.
#include "readcommand.h"

using namespace Qt::Literals::StringLiterals;

namespace velmora::tool {

namespace {

constexpr auto kUsage =
    u"Usage: velmora-journal report [PERIOD] [--theme NAME] [--search TEXT] [--format text|markdown] [FOLDER]\n"
    "\n"
    "Shows the entries of the journal \"db.mdb\" in FOLDER (default: the folder this program lies in)\n"
    "by day, oldest first, with a count per theme for each day and totals for the period.\n"
    "The journal is only read: the window can go on adding entries meanwhile.\n"
    "\n"
    "PERIOD, one of (default: the current week):\n"
    "  --day DAY              that day (DAY is YYYY-MM-DD)\n"
    "  --week [DAY]           Monday to Sunday of the week holding DAY (default: today)\n"
    "  --month [YYYY-MM]      that month (default: this month)\n"
    "  --from DAY --to DAY    those days and the days between\n"
    "  --all                  every entry\n"
    "\n"
    "Options:\n"
    "  --theme NAME           only entries of the theme of exactly that name (\"Без темы\": without a theme)\n"
    "  --search TEXT          only entries whose note holds TEXT, letter case ignored\n"
    "  --format text          plain text that is also valid Markdown (default)\n"
    "  --format markdown      Markdown with every markup character of the notes escaped\n"
    "  -h, --help             show this text\n";

} // namespace

int runReport(const QStringList& args, Streams io) {
    return runRead(args, io, report::Command::Report, QString::fromUtf16(kUsage));
}

} // namespace velmora::tool

// velmora-journal: makes a new, empty journal. The program itself never creates one, so that a
// mistyped folder or a lost file shows up as an error instead of an empty log.
#include "common/errors.h"
#include "store/journalfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

using namespace Qt::Literals::StringLiterals;

namespace {

// The same text goes to stdout for help (exit 0) and to stderr for bad usage (exit 2).
constexpr auto kUsage = u"Usage: velmora-journal init [FOLDER]\n"
                        "\n"
                        "Creates an empty journal \"db.mdb\" in FOLDER (default: the folder this program\n"
                        "lies in, where velmora looks for its journal). An existing file is never\n"
                        "overwritten.\n"
                        "\n"
                        "Options:\n"
                        "  -h, --help  show this text\n";

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);

    // Help is looked for anywhere in the arguments, so "init --help" prints the usage and creates
    // nothing.
    if (args.contains(u"-h"_s) || args.contains(u"--help"_s)) {
        out << QString::fromUtf16(kUsage);
        return 0;
    }
    // Only "init", optionally followed by a single folder, is accepted.
    if (args.isEmpty() || args.first() != u"init"_s || args.size() > 2) {
        err << QString::fromUtf16(kUsage);
        return 2;
    }
    const QString folder = args.size() == 2 ? args.at(1) : QCoreApplication::applicationDirPath();
    // A path that is missing or is a file stops the run with exit 1, before any journal is made.
    if (!QFileInfo(folder).isDir()) {
        err << u"velmora-journal: '%1' is not a folder\n"_s.arg(folder);
        return 1;
    }
    const QString path = QDir(folder).absoluteFilePath(u"db.mdb"_s);
    try {
        // Any velmora::Error raised by createJournal is shown with its message and gives exit 1.
        velmora::store::createJournal(path);
    } catch (const velmora::Error& e) {
        err << u"velmora-journal: %1\n"_s.arg(e.message());
        return 1;
    }
    out << u"Created the journal %1\n"_s.arg(path);
    return 0;
}

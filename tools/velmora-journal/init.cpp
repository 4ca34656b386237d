// velmora-journal init: makes a new, empty journal. The program itself never creates one, so that
// a mistyped folder or a lost file shows up as an error instead of an empty log.
#include "commands.h"

#include "common/errors.h"
#include "store/journalfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace velmora::tool {

namespace {

constexpr auto kUsage = u"Usage: velmora-journal init [FOLDER]\n"
                        "\n"
                        "Creates an empty journal \"db.mdb\" in FOLDER (default: the folder this program\n"
                        "lies in, where velmora looks for its journal). An existing file is never\n"
                        "overwritten.\n"
                        "\n"
                        "Options:\n"
                        "  -h, --help  show this text\n";

} // namespace

QString ownFolder() {
    return QCoreApplication::applicationDirPath();
}

int runInit(const QStringList& args, Streams io) {
    if (args.contains(u"-h"_s) || args.contains(u"--help"_s)) {
        io.out << QString::fromUtf16(kUsage);
        return 0;
    }
    if (args.size() > 1 || (!args.isEmpty() && args.first().startsWith(u'-'))) {
        io.err << QString::fromUtf16(kUsage);
        return 2;
    }
    const QString folder = args.isEmpty() ? ownFolder() : args.first();
    if (!QFileInfo(folder).isDir()) {
        io.err << u"velmora-journal: '%1' is not a folder\n"_s.arg(folder);
        return 1;
    }
    const QString path = QDir(folder).absoluteFilePath(u"db.mdb"_s);
    try {
        store::createJournal(path);
    } catch (const Error& e) {
        io.err << u"velmora-journal: %1\n"_s.arg(e.message());
        return 1;
    }
    io.out << u"Created the journal %1\n"_s.arg(path);
    return 0;
}

} // namespace velmora::tool

// velmora-journal: everything around the journal that the window does not do. The window only
// adds; making, bringing in and reading journals lives here, one file per command.
#include "commands.h"

#include "common/localpath.h"

#include <QCoreApplication>

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Command {
    QStringView name;
    QStringView summary;
    int (*run)(const QStringList&, velmora::tool::Streams);
};

const std::array kCommands{
    Command{u"init", u"make a new, empty journal", &velmora::tool::runInit},
    Command{u"import", u"bring in a journal kept in the old Access format", &velmora::tool::runImport},
    Command{u"report", u"show the entries of a day, week or month with counts per theme", &velmora::tool::runReport},
    Command{u"export", u"write entries as CSV, JSON Lines or an HTML page", &velmora::tool::runExport},
};

QString usage() {
    QString text = u"Usage: velmora-journal COMMAND [ARGUMENTS]\n\nCommands:\n"_s;
    for (const Command& c : kCommands) {
        text += u"  %1  %2\n"_s.arg(c.name.toString().leftJustified(8), c.summary.toString());
    }
    text += u"\n'velmora-journal COMMAND --help' explains a command.\n"_s;
    return text;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // The words as bytes in text (see localpath.h): QCoreApplication::arguments() turns a byte
    // that is not valid UTF-8 into U+FFFD, and such a folder could then never be named.
    QStringList args;
    for (int i = 1; i < argc; ++i) {
        args << velmora::decodePath(QByteArrayView(argv[i]));
    }

    if (args.isEmpty()) {
        err << usage();
        return 2;
    }
    if (args.first() == u"-h"_s || args.first() == u"--help"_s) {
        out << usage();
        return 0;
    }
    for (const Command& c : kCommands) {
        if (args.first() == c.name) {
            return c.run(args.mid(1), {out, err});
        }
    }
    err << u"velmora-journal: unknown command '%1'\n\n"_s.arg(args.first()) << usage();
    return 2;
}

// velmora-journal: everything around the journal that the window does not do. The window only
// adds; making, bringing in and reading journals lives here, one file per command.
#include "commands.h"

#include "common/localpath.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // The words as bytes in text (see localpath.h): QCoreApplication::arguments() turns a byte
    // that is not valid UTF-8 into U+FFFD, and such a folder could then never be named.
    QStringList words;
    for (int i = 1; i < argc; ++i) {
        words << velmora::decodePath(QByteArrayView(argv[i]));
    }
    return velmora::tool::runTool(words, {out, err});
}

// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-journal: everything around the journal that the window does not do. The window only
// adds; making, bringing in and reading journals lives here, one file per command.
#include "commands.h"
#include "failuretext.h"
#include "translation.h"

#include "common/localpath.h"

#include <QCoreApplication>

#include <cstdio>
#include <new>

int main(int argc, char* argv[]) {
    // Each command catches what it did not foresee; this is for what fails around them (the
    // application object, the streams, the list of commands), in plain C so it needs no memory.
    try {
        QCoreApplication app(argc, argv);
        const auto translation = velmora::tool::installTranslation();
        velmora::tool::setExplainingInRussian(velmora::tool::speaksRussian());
        QTextStream out(stdout);
        QTextStream err(stderr);
        // The words as bytes in text (see localpath.h): QCoreApplication::arguments() turns a byte
        // that is not valid UTF-8 into U+FFFD, and such a folder could then never be named.
        QStringList words;
        for (int i = 1; i < argc; ++i) {
            words << velmora::decodePath(QByteArrayView(argv[i]));
        }
        return velmora::tool::runTool(words, {out, err});
    } catch (const std::bad_alloc&) {
        std::fputs("velmora-journal: Out of memory\n", stderr);
    } catch (...) {
        std::fputs("velmora-journal: Unexpected failure\n", stderr);
    }
    return 1;
}

#include "readcommand.h"

#include "report/formats.h"
#include "report/reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace velmora::tool {

int runRead(const QStringList& args, Streams io, report::Command command, const QString& usage) {
    report::ReadOptions options;
    try {
        options = report::parseReadArguments(args, command, QDate::currentDate());
    } catch (const report::UsageError& e) {
        io.err << u"velmora-journal: %1\nSee 'velmora-journal %2 --help'.\n"_s.arg(
            e.message(), command == report::Command::Report ? u"report"_s : u"export"_s);
        return 2;
    }
    if (options.help) {
        io.out << usage;
        return 0;
    }
    const QString folder = options.folder.isEmpty() ? ownFolder() : options.folder;
    const QString path = QDir(folder).absoluteFilePath(u"db.mdb"_s);
    try {
        report::JournalReader reader(path);
        if (options.selection.theme && !reader.hasThemeLabel(*options.selection.theme)) {
            io.err << u"velmora-journal: the journal has no theme \u00AB%1\u00BB; --theme takes a theme's exact name, "
                      u"or \u00AB%2\u00BB for entries without one\n"_s.arg(*options.selection.theme,
                                                                           QString::fromUtf16(report::kNoTheme));
            return 2;
        }
        qint64 replaced = 0;
        if (options.output.isEmpty()) {
            io.out.flush();
            std::fflush(stdout);
            // The descriptor, not stdio's FILE: a failed write (a full disk) must reach us, not stay in a buffer.
            QFile out;
            if (!out.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered)) {
                throw Error(u"Cannot write to standard output"_s);
            }
            replaced = report::writeSelection(reader, options, out);
        } else {
            const QFileInfo target(options.output);
            if (target.exists() && target.canonicalFilePath() == QFileInfo(path).canonicalFilePath()) {
                io.err << u"velmora-journal: '%1' is the journal itself; choose another file for -o\n"_s.arg(
                    options.output);
                return 2;
            }
            // Written beside the target and renamed over it at the end, so a failure leaves no half file.
            QSaveFile out(options.output);
            if (!out.open(QIODevice::WriteOnly)) {
                throw Error(u"Cannot write '%1': %2"_s.arg(options.output, out.errorString()));
            }
            replaced = report::writeSelection(reader, options, out);
            if (!out.commit()) {
                throw Error(u"Cannot write '%1': %2"_s.arg(options.output, out.errorString()));
            }
        }
        if (replaced > 0) {
            io.err << u"velmora-journal: warning: %1 unpaired surrogate code unit(s) cannot be written as UTF-8; "
                      u"each was written as U+FFFD\n"_s.arg(replaced);
        }
    } catch (const Error& e) {
        io.err << u"velmora-journal: %1\n"_s.arg(e.message());
        return 1;
    }
    return 0;
}

} // namespace velmora::tool

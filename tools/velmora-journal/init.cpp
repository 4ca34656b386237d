// velmora-journal init: makes a new, empty journal. The program itself never creates one, so that
// a mistyped folder or a lost file shows up as an error instead of an empty log.
#include "commands.h"

#include "common/errors.h"
#include "common/localpath.h"
#include "store/journalfile.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace velmora::tool {

namespace {

constexpr auto kUsage = u"Usage: velmora-journal init [FOLDER]\n"
                        "\n"
                        "Creates an empty journal \"db.mdb\" in FOLDER (default: the folder this program\n"
                        "lies in, where velmora looks for its journal). An existing file is never\n"
                        "overwritten, except an empty (0-byte) one, which holds nothing to lose.\n"
                        "\n"
                        "Options:\n"
                        "  -h, --help  show this text\n";

} // namespace

QString ownFolder() {
    const QString program = runningProgramPath();
    return program.left(program.lastIndexOf(u'/') + 1);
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
    // Paths stay bytes in text (see localpath.h) all the way to the file: a folder whose name is
    // not valid UTF-8 is still the folder the user named.
    QString folder = args.isEmpty() ? ownFolder() : args.first();
    struct stat st {};
    if (::stat(encodePath(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        io.err << u"velmora-journal: '%1' is not a folder\n"_s.arg(folder);
        return 1;
    }
    if (!folder.startsWith(u'/')) {
        QByteArray cwd(4096, '\0');
        if (::getcwd(cwd.data(), static_cast<std::size_t>(cwd.size())) == nullptr) {
            io.err << u"velmora-journal: cannot tell the current folder\n"_s;
            return 1;
        }
        folder = decodePath(QByteArrayView(cwd.constData())) + u'/' + folder;
    }
    const QString path = folder + (folder.endsWith(u'/') ? u""_s : u"/"_s) + u"db.mdb"_s;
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

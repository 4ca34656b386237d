// SPDX-License-Identifier: GPL-3.0-or-later
#include "folder.h"

#include "common/errors.h"
#include "common/folderpath.h"
#include "common/localpath.h"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>

using namespace Qt::Literals::StringLiterals;

namespace velmora::tool {

QString ownFolder() {
    return folderOf(runningProgramPath());
}

QString absolutePath(const QString& path) {
    if (path.startsWith(u'/')) {
        return path;
    }
    // Not QDir: it passes names through QFile::decodeName, which turns a byte that is not valid
    // UTF-8 into U+FFFD for good.
    QByteArray cwd(4096, '\0');
    while (::getcwd(cwd.data(), static_cast<std::size_t>(cwd.size())) == nullptr) {
        if (errno != ERANGE) {
            throw Error(QCoreApplication::translate("Tool", "Cannot tell the current folder"));
        }
        cwd.resize(cwd.size() * 2);
    }
    return decodePath(QByteArrayView(cwd.constData())) + u'/' + path;
}

QString journalIn(const QString& folder) {
    // A mistyped folder is said so: told that its journal is missing, a user would run init there,
    // which fails in turn.
    struct stat st {};
    if (::stat(encodePath(folder).constData(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            throw Error(
                QCoreApplication::translate("Tool", "There is no folder '%1'; check its name").arg(shownPath(folder)));
        }
    } else if (!S_ISDIR(st.st_mode)) {
        throw Error(QCoreApplication::translate(
                        "Tool", "'%1' is a file, not a folder; give the folder that holds the journal db.mdb")
                        .arg(shownPath(folder)));
    }
    const QString absolute = absolutePath(folder);
    return inFolder(absolute, u"db.mdb"_s);
}

} // namespace velmora::tool

// SPDX-License-Identifier: GPL-3.0-or-later
#include "folder.h"

#include "common/errors.h"
#include "common/localpath.h"

#include <cerrno>

#include <unistd.h>

#include <QCoreApplication>

using namespace Qt::Literals::StringLiterals;

namespace velmora::tool {

QString ownFolder() {
    const QString program = runningProgramPath();
    return program.left(program.lastIndexOf(u'/') + 1);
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
    const QString absolute = absolutePath(folder);
    return absolute + (absolute.endsWith(u'/') ? u""_s : u"/"_s) + u"db.mdb"_s;
}

} // namespace velmora::tool

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// A name joined to its folder, and the folder a path lies in. Cut and joined at "/" alone, on the
// text the program carries (common/localpath.h) or on the bytes the system takes, never through
// QDir or QFileInfo: they decode names lossily and tidy paths into another spelling than the one
// the user gave, which messages show back.
namespace velmora {

// The folder `path` lies in, with its final "/" ("/a/b" gives "/a/", "/b" gives "/"); empty when
// the path holds no "/" (a name in the current folder). The name put after it gives the path back.
inline QString folderOf(const QString& path) {
    return path.left(path.lastIndexOf(u'/') + 1);
}
inline QByteArray folderOf(const QByteArray& path) {
    return path.left(path.lastIndexOf('/') + 1);
}

// What follows the last "/" of `path`.
inline QString fileNameOf(const QString& path) {
    return path.mid(path.lastIndexOf(u'/') + 1);
}
inline QByteArray fileNameOf(const QByteArray& path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

// `name` in `folder`, one "/" between them whether or not the folder ends in one; `name` alone
// in the empty folder, the current one.
inline QString inFolder(const QString& folder, const QString& name) {
    return folder.isEmpty() || folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}
inline QByteArray inFolder(const QByteArray& folder, const QByteArray& name) {
    return folder.isEmpty() || folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// A folder as a message or a command names it: without its final "/", but "/" itself.
inline QString withoutFinalSlash(const QString& folder) {
    return folder.size() > 1 && folder.endsWith(u'/') ? folder.chopped(1) : folder;
}
inline QByteArray withoutFinalSlash(const QByteArray& folder) {
    return folder.size() > 1 && folder.endsWith('/') ? folder.chopped(1) : folder;
}

// The folder that holds `path`, named as the system takes it: without a final "/" (but "/"
// itself), and "." when the path holds no "/".
inline QString holdingFolder(const QString& path) {
    const QString folder = folderOf(path);
    return folder.isEmpty() ? QStringLiteral(".") : withoutFinalSlash(folder);
}
inline QByteArray holdingFolder(const QByteArray& path) {
    const QByteArray folder = folderOf(path);
    return folder.isEmpty() ? QByteArray(".") : withoutFinalSlash(folder);
}

} // namespace velmora

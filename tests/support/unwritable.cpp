// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/unwritable.h"

#include <QFileInfo>
#include <QProcess>

using namespace Qt::Literals::StringLiterals;

namespace velmora::test {

Unwritable::Unwritable(QString path) : path_(std::move(path)) {
    QProcess chattr;
    chattr.start(u"chattr"_s, {u"+i"_s, path_});
    immutable_ = chattr.waitForFinished() && chattr.exitStatus() == QProcess::NormalExit && chattr.exitCode() == 0;
    if (!immutable_) {
        permissions_ = QFile::permissions(path_);
        QFile::setPermissions(
            path_, permissions_ & ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther));
    }
}

Unwritable::~Unwritable() {
    if (immutable_) {
        QProcess::execute(u"chattr"_s, {u"-i"_s, path_});
    } else {
        QFile::setPermissions(path_, permissions_);
    }
}

bool Unwritable::effective() const {
    if (QFileInfo(path_).isDir()) {
        QFile probe(path_ + u"/probe"_s);
        if (probe.open(QIODevice::WriteOnly)) {
            probe.close();
            probe.remove();
            return false;
        }
        return true;
    }
    QFile file(path_);
    return !file.open(QIODevice::ReadWrite);
}

} // namespace velmora::test

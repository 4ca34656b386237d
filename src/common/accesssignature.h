// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/localpath.h"

#include <QByteArrayView>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

namespace velmora {

// Access databases (Jet and ACE) start with a 4-byte page header and then the engine's name.
// The window, the readers and the import all tell an old journal by this, so it is written once.
inline bool hasAccessSignature(QByteArrayView head) {
    return head.size() >= 19 && head.at(0) == 0 &&
           (head.sliced(4, 15) == QByteArrayView("Standard Jet DB") ||
            head.sliced(4, 15) == QByteArrayView("Standard ACE DB"));
}

// The same test on a file's first bytes. Opened without blocking, so a FIFO cannot hang the
// caller; false for anything that cannot be read.
inline bool fileHasAccessSignature(const QString& path) {
    const int fd = ::open(encodePath(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char head[19];
    const ssize_t got = ::read(fd, head, sizeof head);
    ::close(fd);
    return got == ssize_t(sizeof head) && hasAccessSignature(QByteArrayView(head, got));
}

} // namespace velmora

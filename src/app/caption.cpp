// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/caption.h"

#include "common/localpath.h"

#include <QByteArray>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace velmora::app {

namespace {

// The marker's first line, as bytes (a path need not be valid UTF-8); empty when there is none.
QByteArray markerLine(const QString& folder) {
    const QByteArray path = encodePath(folder + QString::fromUtf16(kSystemJournalMarker));
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return {};
    }
    QByteArray bytes(4096, '\0');
    const ssize_t size = ::read(fd, bytes.data(), static_cast<std::size_t>(bytes.size()));
    ::close(fd);
    bytes.truncate(size > 0 ? size : 0);
    const qsizetype end = bytes.indexOf('\n');
    return end < 0 ? bytes : bytes.left(end);
}

} // namespace

QString windowCaption(const QString& folder) {
    const QByteArray systemJournal = markerLine(folder);
    struct stat st {};
    // Looked at on each start: a package removed since the install leaves no journal to tell apart.
    if (!systemJournal.startsWith('/') || ::stat(systemJournal.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return u"Velmora"_s;
    }
    return u"Velmora — личный журнал"_s;
}

} // namespace velmora::app

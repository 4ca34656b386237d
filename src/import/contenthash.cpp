// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/contenthash.h"

#include "common/descriptor.h"
#include "common/errors.h"
#include "common/localpath.h"
#include "common/systemerror.h"
#include "import/stopsignals.h"

#include <QCoreApplication>
#include <QCryptographicHash>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace velmora::importing {

namespace {

// Computes a file's SHA-256 by reading it through a raw descriptor in 1 MiB chunks. It checks for
// a stop before each read and reports the bytes hashed against the size fstat gave at the start.
constexpr qsizetype kChunk = 1 << 20;

} // namespace

QString sha256Of(const QString& path, const HashProgress& progress) {
    const auto failed = [&path](int error) {
        return Error(QCoreApplication::translate("JournalImport", "'%1' cannot be read: %2")
                         .arg(shownPath(path), systemErrorText(error)));
    };
    // By its bytes, not through QFile, which cannot name a file whose path is not valid UTF-8.
    const Descriptor fd(::open(encodePath(path).constData(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    // A failed open leaves the descriptor at -1, so the errno shown comes from open or from fstat.
    // The Descriptor closes the file on every throw that follows.
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
        throw failed(errno);
    }
    // The size is taken once, before reading, so a file that changes meanwhile can end with done
    // above or below total.
    const qint64 total = st.st_size;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray chunk(kChunk, Qt::Uninitialized);
    qint64 done = 0;
    for (;;) {
        StopSignals::check();
        const ssize_t got = ::read(fd.get(), chunk.data(), static_cast<std::size_t>(chunk.size()));
        if (got < 0) {
            if (errno == EINTR) {
                continue; // a stop signal: checked at the top
            }
            throw failed(errno);
        }
        // A read of zero bytes marks the end of the file, so an empty file gives the digest of no
        // bytes.
        if (got == 0) {
            break;
        }
        hash.addData(QByteArrayView(chunk.constData(), got));
        done += got;
        if (progress) {
            progress(done, total);
        }
    }
    // The 32-byte digest becomes 64 lowercase hex characters.
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace velmora::importing

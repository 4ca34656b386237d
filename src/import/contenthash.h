// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

namespace velmora::importing {

// Told after each chunk read: how many bytes are done, out of how many.
using HashProgress = std::function<void(qint64 done, qint64 total)>;

// The SHA-256 of the file's content, in hex: how a journal knows a file it took in before,
// whatever its name. Reads in chunks and stops between them when a stop was asked for (see
// stopsignals.h), so a file of gigabytes cannot hold up Ctrl+C. Throws Error when the file
// cannot be read or the hash was stopped.
QString sha256Of(const QString& path, const HashProgress& progress = {});

} // namespace velmora::importing

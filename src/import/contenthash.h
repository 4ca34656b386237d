#pragma once

#include <QString>

namespace velmora::importing {

// The SHA-256 of the file's content, in hex: how a journal knows a file it took in before,
// whatever its name. Throws Error when the file cannot be read.
QString sha256Of(const QString& path);

} // namespace velmora::importing

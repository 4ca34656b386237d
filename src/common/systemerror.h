// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstring>

namespace velmora {

// The system's own words for errno `error`, in the locale's language where the system has them.
// A message puts them after the file it names: "Cannot write 'x': No space left on device".
inline QString systemErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace velmora

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

namespace velmora::store {

// Asks the system to back the whole memory pages inside [data, data + bytes) with large pages
// where it can, for a buffer about to be filled from end to end. A hint only: nothing changes
// but the cost of first touching the memory, and where large pages are not offered it does
// nothing. Worth it only for buffers of several MiB.
void adviseLargePages(const void* data, std::size_t bytes) noexcept;

} // namespace velmora::store

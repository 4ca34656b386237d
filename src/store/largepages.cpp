// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/largepages.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace velmora::store {

void adviseLargePages(const void* data, std::size_t bytes) noexcept {
#ifdef MADV_HUGEPAGE
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pageSize <= 0 || data == nullptr) {
        return;
    }
    const auto page = static_cast<std::uintptr_t>(pageSize);
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    // madvise takes whole pages: the first page boundary in the buffer to the last one.
    const std::uintptr_t first = (begin + page - 1) / page * page;
    const std::uintptr_t last = (begin + bytes) / page * page;
    if (last > first) {
        // A refusal (no large pages in this system) leaves the memory as it was.
        static_cast<void>(madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE));
    }
#else
    static_cast<void>(data);
    static_cast<void>(bytes);
#endif
}

} // namespace velmora::store

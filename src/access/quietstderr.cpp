// SPDX-License-Identifier: GPL-3.0-or-later
#include "access/quietstderr.h"

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace velmora::access {

// Pending output is flushed before fd 2 is swapped, so it still reaches the real stream. If dup
// fails, saved_ stays negative and nothing is redirected.
QuietStderr::QuietStderr(bool quiet) {
    if (!quiet) {
        return;
    }
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) {
        ::dup2(null, STDERR_FILENO);
    }
    if (null >= 0) {
        ::close(null);
    }
}

// Output written while quiet is flushed into /dev/null before fd 2 is restored.
QuietStderr::~QuietStderr() {
    if (saved_ >= 0) {
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
}

} // namespace velmora::access

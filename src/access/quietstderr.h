// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace velmora::access {

// Sends standard error to /dev/null while it lives: the library prints its own warnings there,
// and what they hint at reaches the caller as an EFileError anyway.
class QuietStderr {
public:
    explicit QuietStderr(bool quiet);
    ~QuietStderr();
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

} // namespace velmora::access

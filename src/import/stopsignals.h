// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <csignal>

namespace velmora::importing {

// While an import runs, Ctrl+C (SIGINT) and SIGTERM only ask it to stop, so that it can roll
// back and tidy up; the former handlers come back when it ends.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Throws Error("Interrupted") once a stop was asked for.
    static void check();

private:
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
};

} // namespace velmora::importing

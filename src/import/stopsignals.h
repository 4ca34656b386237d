// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/lockwaitstop.h"

#include <QString>

#include <csignal>

namespace velmora::importing {

// While an import runs, Ctrl+C (SIGINT) and SIGTERM only ask it to stop, so that it can roll
// back and tidy up; the former handlers come back when it ends. A wait for another program's lock
// on the journal ends too, as a busy failure, which the import then reports as the stop it is.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Throws Error("Interrupted") once a stop was asked for.
    static void check();
    // Whether a stop was asked for, and what the import says when it stops for it.
    static bool requested();
    static QString interrupted();

private:
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
    store::LockWaitStop lockWait_{&requested};
};

} // namespace velmora::importing

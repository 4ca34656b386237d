// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/stopsignals.h"

#include "common/errors.h"

#include <QCoreApplication>

using namespace Qt::Literals::StringLiterals;

namespace velmora::importing {

namespace {

// Set only by the handler and read by requested(); a volatile sig_atomic_t is what a handler may
// write.
volatile std::sig_atomic_t stopRequested = 0;

extern "C" void requestStop(int) {
    stopRequested = 1;
}

} // namespace

StopSignals::StopSignals() {
    // Cleared first, so a stop left over from an earlier import does not end this one at once.
    stopRequested = 0;
    struct sigaction action {};
    action.sa_handler = &requestStop;
    sigemptyset(&action.sa_mask);
    // The former handlers are kept so the destructor can put them back.
    sigaction(SIGINT, &action, &oldInt_);
    sigaction(SIGTERM, &action, &oldTerm_);
}

StopSignals::~StopSignals() {
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGTERM, &oldTerm_, nullptr);
}

void StopSignals::check() {
    if (requested()) {
        // Thrown as a plain Error, so importInto's catch turns it into the interrupted message
        // plus what became of the target.
        throw Error(interrupted());
    }
}

bool StopSignals::requested() {
    return stopRequested != 0;
}

QString StopSignals::interrupted() {
    return QCoreApplication::translate("JournalImport", "Interrupted");
}

} // namespace velmora::importing

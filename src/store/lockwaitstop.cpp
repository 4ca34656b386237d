// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/lockwaitstop.h"

namespace velmora::store {

namespace {

// A statement waits on the thread that runs it, so the question belongs to that thread.
thread_local bool (*stopAsked)() = nullptr;

} // namespace

LockWaitStop::LockWaitStop(bool (*stop)()) : previous_(stopAsked) {
    stopAsked = stop;
}

LockWaitStop::~LockWaitStop() {
    stopAsked = previous_;
}

bool lockWaitShouldStop() {
    return stopAsked != nullptr && stopAsked();
}

} // namespace velmora::store

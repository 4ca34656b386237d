// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace velmora::store {

// While one lives, a connection on this thread that waits for another program's lock on a journal
// asks `stop` between its short sleeps, and gives the wait up (the statement fails as busy) once
// it answers true: a caller that can be told to stop is not kept waiting out the whole timeout.
// The store knows nothing of why; the caller decides, and says so when the busy failure reaches it.
class LockWaitStop {
public:
    explicit LockWaitStop(bool (*stop)());
    ~LockWaitStop();
    LockWaitStop(const LockWaitStop&) = delete;
    LockWaitStop& operator=(const LockWaitStop&) = delete;

private:
    bool (*previous_)();
};

// Whether the innermost LockWaitStop of this thread asks a lock wait to end now.
bool lockWaitShouldStop();

} // namespace velmora::store

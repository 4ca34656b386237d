// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace velmora::tool {

// Shows a desktop notification through the session's freedesktop notification service. False
// when there is no session bus or no such service (a timer's run with nobody logged in to a
// desktop); the caller then has its message in the log only.
bool notifyDesktop(const QString& summary, const QString& body);

} // namespace velmora::tool

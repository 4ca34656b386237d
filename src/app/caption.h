// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace velmora::app {

// The marker a per-user install writes beside its program: one line naming the system-wide
// journal of the machine's package.
inline constexpr char16_t kSystemJournalMarker[] = u"system-journal";

// The window's caption for a program in `folder` (with its trailing "/"): "Velmora", or, for a
// per-user program on a machine whose system-wide journal exists, one that says its journal is the
// user's own, so that nobody takes it for the journal the team shares.
QString windowCaption(const QString& folder);

} // namespace velmora::app

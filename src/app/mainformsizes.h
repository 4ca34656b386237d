// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window's designed sizes, shared by its controls, its layouts and its height on screen.

#include <QPoint>

namespace velmora::app {

// The designed client area; every number on the window is a device-independent pixel, so
// Qt's high-DPI scaling keeps the proportions, the heights set later included.
inline constexpr int kClientWidth = 501;
inline constexpr int kClientHeight = 568;
inline constexpr QPoint kDesignedPosition{366, 150};
inline constexpr int kCompactHeight = 427;
inline constexpr int kExpandedHeight = 600;
inline constexpr int kExpandedCheckBoxTop = 532;
inline constexpr int kExpandedButtonTop = 528;
inline constexpr int kNoteGap = 30;
// On a screen too low for the expanded window, the note keeps at least a few lines.
inline constexpr int kMinNoteHeight = 60;

} // namespace velmora::app

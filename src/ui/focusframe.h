// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QPushButton;

namespace velmora::ui {

// Draws a dotted frame inside the button while it has the keyboard focus, in its text's colour.
// A default button is drawn highlighted whether it has the focus or not; the frame tells the two
// apart. The button owns what draws it.
void showFocusClearly(QPushButton* button);

} // namespace velmora::ui

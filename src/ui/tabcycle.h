// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <initializer_list>

namespace velmora::ui {

// Makes Tab visit `controls` in the order given, and Shift+Tab the other way, whatever order they
// were built in. Each control must take the focus itself or through a focus proxy among its
// children (a spin edit through its editor); Qt ignores a control whose policy is NoFocus. The
// cycle closes by wrapping around: the window's other widgets must not take the focus.
void setTabCycle(std::initializer_list<QWidget*> controls);

} // namespace velmora::ui

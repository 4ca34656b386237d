// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace velmora::ui {

// The sound of a refused key. Replaceable so tests can count beeps.
void beep();
// Sets the hook; an empty function restores the system bell.
void setBeepHook(std::function<void()> hook);

} // namespace velmora::ui

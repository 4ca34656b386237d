// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace velmora::ui {

// Makes our own widgets speak to assistive technology as the standard ones do: the calendar as a
// table of named day cells, the number fields as spin buttons with their values, the note's text
// as the user wrote it (one line, however many pieces hold it), the theme box named by its label.
// Call once, after the application object exists and before the first window is shown.
void installAccessibility();

} // namespace velmora::ui

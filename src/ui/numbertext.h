// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

#include <optional>

namespace velmora::ui {

// The number fields' text rule, apart from any widget. The whole text as a 32-bit signed integer:
// [+|-] then ASCII decimal digits, or [+|-] then "$", "0x" or "0X" and hexadecimal digits (the sign
// applies to the hexadecimal magnitude, so "$80000000" is out of range and "-$80000000" is the
// smallest int). Anything else, blanks and other scripts' digits included, gives nothing.
std::optional<int> numberFromText(QStringView text);

// What a number field reads from its text: the number, or `minValue` when the text is none.
// Not clamped.
int fieldValueFromText(QStringView text, int minValue);

} // namespace velmora::ui

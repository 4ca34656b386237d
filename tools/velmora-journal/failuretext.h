// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/errors.h"

#include <QString>

namespace velmora::tool {

// Whether the tool speaks Russian: set once by main, from the translation it installed.
void setExplainingInRussian(bool on);

// What the tool says of a failure: its message with the advice its remedy stands for and, when the tool speaks Russian
// and the failure is one of the journal's with a known cause, the store's explanation of it on the next line (the
// engine's own text is English). English output is the message alone, which already says it.
QString failureText(const Error& error);
// That explanation alone; empty when there is none to give.
QString failureExplanation(const Error& error);

} // namespace velmora::tool

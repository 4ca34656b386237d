// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/errors.h"

#include <QString>

// The words that lead a person to the command mending a failure (common/errors.h's Remedy).
namespace velmora::advice {

// The sentence that says what to run, and the command on a line of its own after it; empty for
// Remedy::Kind::None.
QString adviceFor(const Remedy& remedy);

// The error's message followed by the advice its remedy stands for: what a person reads.
QString advisedMessage(const Error& error);

// Makes the error's message the advised one, for a catcher that passes the error on to be shown.
void completeMessage(Error& error);

} // namespace velmora::advice

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "commands.h"

#include <QString>

#include <memory>

// The commands under `velmora-journal team`, one file each.
namespace velmora::tool {

std::unique_ptr<Command> makeTeamCreateCommand();
std::unique_ptr<Command> makeTeamJoinCommand();
std::unique_ptr<Command> makeTeamPushCommand();

// Pushes the journal in `folder` and reports it as `team push` does; returns the exit code.
int pushJournal(const QString& folder, Streams io);

// Throws UsageError unless `address` is a connection URI or string that can be kept: readable,
// and without a password. The address itself is never printed, since it may hold one.
void checkServerAddress(const QString& address);

} // namespace velmora::tool

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "commands.h"

#include "team/membership.h"

#include <QString>

#include <memory>

// The commands under `velmora-journal team`, one file each.
namespace velmora::tool {

std::unique_ptr<Command> makeTeamCreateCommand();
std::unique_ptr<Command> makeTeamJoinCommand();
std::unique_ptr<Command> makeTeamPushCommand();
std::unique_ptr<Command> makeTeamStatusCommand();

// Pushes the journal in `folder` and reports it as `team push` does; returns the exit code. The
// outcome is remembered in the journal. A timer's push (`timer`) is skipped while a refusal only a
// person can mend holds it, and tells the person on the desktop when pushes start failing and
// when they work again.
// `verify` compares the whole journal with the server (see team::push).
int pushJournal(const QString& folder, Streams io, bool timer = false, bool verify = false);

// Throws UsageError unless `address` is a connection URI or string that can be kept: readable,
// and without a password. The address itself is never printed, since it may hold one.
void checkServerAddress(const QString& address);

// The team the journal at `path` has joined; throws Error, saying how to join one, when it has none.
team::Membership joinedTeam(sqlite::Database& journal, const QString& path);

} // namespace velmora::tool

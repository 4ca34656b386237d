// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Commands a person copies from a message into a shell, quoted so that they run as they stand.
namespace velmora::advice {

// One word of a shell command, quoted so that bash hands the program exactly these bytes (names
// carried as in common/localpath.h included).
QString shellQuoted(const QString& word);

// velmora-journal as a command names it: `program`, quoted, or the bare name when it is empty.
QString toolWord(const QString& program);

// velmora-journal by its full path when it lies in `folder`, as it does beside an installed
// program; the bare name otherwise.
QString toolBeside(const QString& folder);

// `tool` (a toolWord) making a journal in `folder`. Ends with a quote, never a full stop.
QString initCommand(const QString& tool, const QString& folder);
// The same, naming velmora-journal as toolBeside(folder) does.
QString initCommand(const QString& folder);

// `tool` (a toolWord) bringing the old journal renamed to old.mdb in `folder` into a new
// journal there.
QString importCommand(const QString& tool, const QString& folder);

// Moves `file` aside to FILE.leftover, never over anything that is there.
QString moveAsideCommand(const QString& file);

} // namespace velmora::advice

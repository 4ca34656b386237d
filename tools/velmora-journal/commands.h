// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QTextStream>

#include <memory>
#include <vector>

// Every command of velmora-journal, in the order the tool's --help lists them. A new command is one
// file that defines make<Name>Command() on the frame in command.h, plus its name on one line here.
#define VELMORA_JOURNAL_COMMANDS(X)                                                                                    \
    X(Init)                                                                                                            \
    X(Import)                                                                                                          \
    X(Report)                                                                                                          \
    X(Export)                                                                                                          \
    X(Backup)                                                                                                          \
    X(Restore)                                                                                                         \
    X(Team)

namespace velmora::tool {

// Where a command writes: results to `out`, messages to `err`.
struct Streams {
    QTextStream& out;
    QTextStream& err;
};

class Command;

#define VELMORA_JOURNAL_DECLARE_COMMAND(Name) std::unique_ptr<Command> make##Name##Command();
VELMORA_JOURNAL_COMMANDS(VELMORA_JOURNAL_DECLARE_COMMAND)
#undef VELMORA_JOURNAL_DECLARE_COMMAND

std::vector<std::unique_ptr<Command>> allCommands();

// The whole tool: `words` are the words after the program's name, decoded with decodePath so a
// name that is not valid UTF-8 keeps its bytes. Returns the exit code: 0 success, 1 failure, 2 bad usage.
int runTool(const QStringList& words, Streams io);

} // namespace velmora::tool

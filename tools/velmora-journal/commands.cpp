// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands.h"

#include "command.h"
#include "version/version.h"

#include <QCoreApplication>

using namespace Qt::Literals::StringLiterals;

namespace velmora::tool {

namespace {

// Used for the bare tool and for --help. Names are padded to 8 characters so the summaries line
// up; a longer name pushes its own summary right.
QString toolUsage(const std::vector<std::unique_ptr<Command>>& commands) {
    QString text = QCoreApplication::translate("Command", "Usage:") + u" velmora-journal "_s +
                   QCoreApplication::translate("Tool", "COMMAND [ARGUMENTS]") + u"\n\n"_s +
                   QCoreApplication::translate("Tool", "Commands:") + u'\n';
    for (const auto& c : commands) {
        text += u"  %1  %2\n"_s.arg(c->name().leftJustified(8), c->summary());
    }
    text += u'\n' + QCoreApplication::translate("Tool", "'velmora-journal COMMAND --help' explains a command.") +
            u'\n' + QCoreApplication::translate("Tool", "'velmora-journal --version' shows the release.") + u'\n';
    return text;
}

} // namespace

std::vector<std::unique_ptr<Command>> allCommands() {
    std::vector<std::unique_ptr<Command>> commands;
// Expands to one push_back for each name in VELMORA_JOURNAL_COMMANDS (for example Backup calls
// makeBackupCommand), so that list fixes the order of the help text and of the name matching
// below.
#define VELMORA_JOURNAL_MAKE_COMMAND(Name) commands.push_back(make##Name##Command());
    VELMORA_JOURNAL_COMMANDS(VELMORA_JOURNAL_MAKE_COMMAND)
#undef VELMORA_JOURNAL_MAKE_COMMAND
    return commands;
}

int runTool(const QStringList& words, Streams io) {
    const auto commands = allCommands();
    // With no words at all, the usage goes to the error stream with exit code 2, as for bad usage.
    if (words.isEmpty()) {
        io.err << toolUsage(commands);
        return 2;
    }
    // Recognised only as the first word; "-h" after a command name goes to that command's own
    // parser.
    if (words.first() == u"-h"_s || words.first() == u"--help"_s) {
        io.out << toolUsage(commands);
        return 0;
    }
    if (words.first() == u"--version"_s) {
        io.out << u"velmora-journal "_s << QLatin1StringView(VELMORA_VERSION) << u'\n';
        return 0;
    }
    // The first command whose name equals the first word gets the rest of the words, without its
    // name.
    for (const auto& c : commands) {
        if (words.first() == c->name()) {
            return c->execute(words.mid(1), io);
        }
    }
    io.err << u"velmora-journal: "_s << QCoreApplication::translate("Tool", "unknown command '%1'").arg(words.first())
           << u"\n\n"_s << toolUsage(commands);
    return 2;
}

} // namespace velmora::tool

#include "commands.h"

#include "command.h"

using namespace Qt::Literals::StringLiterals;

namespace velmora::tool {

namespace {

QString toolUsage(const std::vector<std::unique_ptr<Command>>& commands) {
    QString text = u"Usage: velmora-journal COMMAND [ARGUMENTS]\n\nCommands:\n"_s;
    for (const auto& c : commands) {
        text += u"  %1  %2\n"_s.arg(c->name().leftJustified(8), c->summary());
    }
    text += u"\n'velmora-journal COMMAND --help' explains a command.\n"_s;
    return text;
}

} // namespace

std::vector<std::unique_ptr<Command>> allCommands() {
    std::vector<std::unique_ptr<Command>> commands;
#define VELMORA_JOURNAL_MAKE_COMMAND(Name) commands.push_back(make##Name##Command());
    VELMORA_JOURNAL_COMMANDS(VELMORA_JOURNAL_MAKE_COMMAND)
#undef VELMORA_JOURNAL_MAKE_COMMAND
    return commands;
}

int runTool(const QStringList& words, Streams io) {
    const auto commands = allCommands();
    if (words.isEmpty()) {
        io.err << toolUsage(commands);
        return 2;
    }
    if (words.first() == u"-h"_s || words.first() == u"--help"_s) {
        io.out << toolUsage(commands);
        return 0;
    }
    for (const auto& c : commands) {
        if (words.first() == c->name()) {
            return c->execute(words.mid(1), io);
        }
    }
    io.err << u"velmora-journal: unknown command '%1'\n\n"_s.arg(words.first()) << toolUsage(commands);
    return 2;
}

} // namespace velmora::tool

// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-journal team: each person's journal gathered on one PostgreSQL server. The window goes
// on writing the local journal only; these commands carry it to the server.
#include "command.h"
#include "teamcommands.h"

#include "team/membership.h"
#include "team/serveraddress.h"

#include <QCoreApplication>

using namespace Qt::Literals::StringLiterals;

namespace velmora::tool {

namespace {

// Holds the team subcommands and hands the words to one of them; takesFolder is false because each
// subcommand reads its own FOLDER.
class TeamCommand : public Command {
public:
    TeamCommand()
        : Command({.name = u"team"_s,
                   .summary =
                       QCoreApplication::translate("Team", "gather the journal with the team's on a PostgreSQL server"),
                   .takesFolder = false}),
          commands_() {
        // The order pushed here is the order in which usage lists the commands.
        commands_.push_back(makeTeamCreateCommand());
        commands_.push_back(makeTeamJoinCommand());
        commands_.push_back(makeTeamPushCommand());
        commands_.push_back(makeTeamStatusCommand());
    }

    // Overrides execute so the first word picks a subcommand before any option parsing; the
    // remaining words go whole to that subcommand's own execute.
    int execute(const QStringList& words, Streams io) override {
        // A bare "team" prints usage on the error stream with exit 2, while -h or --help prints it
        // on standard output with exit 0.
        if (words.isEmpty()) {
            io.err << usage();
            return 2;
        }
        if (words.first() == u"-h"_s || words.first() == u"--help"_s) {
            io.out << usage();
            return 0;
        }
        for (const auto& command : commands_) {
            // Subcommand names carry the "team " prefix, so the word "push" matches "team push";
            // an unknown word falls through to the message and exit 2 below.
            if (command->name() == u"team "_s + words.first()) {
                return command->execute(words.mid(1), io);
            }
        }
        io.err << u"velmora-journal: "_s
               << QCoreApplication::translate("Team", "unknown team command '%1'").arg(words.first()) << u"\n\n"_s
               << usage();
        return 2;
    }

protected:
    // Never reached through execute above, which dispatches every case; returns the bad-usage
    // code.
    int run(const Arguments&, Streams) override { return 2; }

private:
    QString usage() const {
        QString text = QCoreApplication::translate("Command", "Usage:") + u" velmora-journal team "_s +
                       QCoreApplication::translate("Tool", "COMMAND [ARGUMENTS]") + u"\n\n"_s +
                       QCoreApplication::translate(
                           "Team", "Each person keeps the journal beside velmora; these commands gather everyone's\n"
                                   "entries in one PostgreSQL database, where they are only ever added.\n") +
                       u'\n' + QCoreApplication::translate("Tool", "Commands:") + u'\n';
        for (const auto& command : commands_) {
            // mid(5) drops "team " and leftJustified(6) pads to six columns, so "push" becomes
            // "push  " and "status" fits exactly, keeping the summaries aligned.
            text += u"  %1  %2\n"_s.arg(command->name().mid(5).leftJustified(6), command->summary());
        }
        return text + u'\n' +
               QCoreApplication::translate("Team", "'velmora-journal team COMMAND --help' explains a command.") + u'\n';
    }

    std::vector<std::unique_ptr<Command>> commands_;
};

} // namespace

// Reads the membership from the open journal; `path` is used only in the message.
team::Membership joinedTeam(sqlite::Database& journal, const QString& path) {
    std::optional<team::Membership> membership = team::readMembership(journal);
    if (!membership) {
        throw Error(QCoreApplication::translate(
                        "Team", "the journal '%1' has joined no team: run 'velmora-journal team join URL FOLDER' first")
                        .arg(path));
    }
    // Moves the membership out of the optional instead of copying it.
    return *std::move(membership);
}

void checkServerAddress(const QString& address) {
    switch (team::checkAddress(address)) {
    case team::AddressCheck::Usable:
        // An address checkAddress calls usable may still be blank or all spaces; that is refused
        // here with its own message.
        if (address.trimmed().isEmpty()) {
            throw UsageError(QCoreApplication::translate("Team", "URL is empty"));
        }
        return;
    case team::AddressCheck::Unreadable:
        // Neither message includes the address, since a password could be in it.
        throw UsageError(QCoreApplication::translate(
            "Team", "URL is not a PostgreSQL connection URI (postgresql://USER@HOST/DATABASE)"));
    case team::AddressCheck::CarriesPassword:
        throw UsageError(
            QCoreApplication::translate("Team", "URL carries a password, which would be kept in the journal; give the "
                                                "password through ~/.pgpass, PGPASSWORD or a service file instead, "
                                                "and leave it out of URL"));
    }
}

std::unique_ptr<Command> makeTeamCommand() {
    return std::make_unique<TeamCommand>();
}

} // namespace velmora::tool

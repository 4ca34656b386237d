// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-journal team create: the team journal's tables, group role and rights on the server.
#include "command.h"
#include "teamcommands.h"

#include "team/pq.h"
#include "team/serverschema.h"

#include <QCoreApplication>

using namespace Qt::Literals::StringLiterals;

namespace velmora::tool {

namespace {

// Takes only URL and no folder: it works on the server alone and touches no local journal.
class TeamCreateCommand : public Command {
public:
    TeamCreateCommand()
        : Command(
              {.name = u"team create"_s,
               .summary = QCoreApplication::translate(
                   "TeamCreate", "make the team journal on the server (once, by the database's owner)"),
               .positionals = {u"URL"_s},
               .about = QCoreApplication::translate(
                   "TeamCreate",
                   "Makes the team journal in the PostgreSQL database URL names (a connection URI such as\n"
                   "postgresql://owner@server/team): its tables in the schema velmora, and the group role\n"
                   "velmora_team whose members may add entries to their own journals under their own name\n"
                   "and read everyone's. The tables belong to the role velmora_keeper, which nobody logs in\n"
                   "as: changing or deleting an entry takes the server's superuser or a role with the right\n"
                   "to create roles. Only the team's members may connect to the database. Run it as the\n"
                   "database's owner, with the right to create roles; running it again changes nothing, and\n"
                   "on a team made by an earlier release it upgrades the tables, keeping every entry. Then\n"
                   "add each person:\n"
                   "    CREATE ROLE name LOGIN PASSWORD '...'; GRANT velmora_team TO name;\n"
                   "The password comes from ~/.pgpass, PGPASSWORD or a service file, never from URL.\n"),
               .epilogue = QCoreApplication::translate("TeamCreate", "Exit codes: 0 made, 1 failed, 2 bad usage.\n"),
               .takesFolder = false}) {}

protected:
    int run(const Arguments& args, Streams io) override {
        const QString address = args.positionals().constFirst();
        // The address is checked before any connection, so a URL carrying a password is refused
        // before anything is sent to the server.
        checkServerAddress(address);
        // Failures in connecting or making the schema leave run by exception, so the ready message
        // is written only after both have returned.
        team::PgConnection server(address);
        team::createServerSchema(server);
        // team::kTeamRole is the group role each person must be granted, named so the GRANT can be
        // copied.
        io.out << QCoreApplication::translate(
                      "TeamCreate", "The team journal is ready on the server; add people with GRANT %1 TO name")
                      .arg(team::kTeamRole)
               << u'\n';
        return 0;
    }
};

} // namespace

// Each call makes a new create command; it keeps no state between runs.
std::unique_ptr<Command> makeTeamCreateCommand() {
    return std::make_unique<TeamCreateCommand>();
}

} // namespace velmora::tool

// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-journal team join: the journal learns its team server and gets an id of its own there.
#include "command.h"
#include "folder.h"
#include "teamcommands.h"

#include "team/membership.h"
#include "team/pq.h"
#include "team/serverschema.h"

#include <QCoreApplication>

using namespace Qt::Literals::StringLiterals;

namespace velmora::tool {

namespace {

// Whether `address` logs in without PGPASSWORD, as a timer's push must: a variable set in an
// interactive shell never reaches the user's service manager, while ~/.pgpass or a service file
// does. True when PGPASSWORD is not set, since the password then came from those.
bool passwordWithoutEnvironment(const QString& address) {
    if (!qEnvironmentVariableIsSet("PGPASSWORD")) {
        return true;
    }
    const QByteArray password = qgetenv("PGPASSWORD");
    qunsetenv("PGPASSWORD");
    bool ok = true;
    try {
        team::PgConnection server(address);
    } catch (const team::ETeamError& e) {
        ok = e.kind() != team::ETeamError::Kind::Authentication;
    }
    qputenv("PGPASSWORD", password);
    return ok;
}

class TeamJoinCommand : public Command {
public:
    TeamJoinCommand()
        : Command(
              {.name = u"team join"_s,
               .summary =
                   QCoreApplication::translate("TeamJoin", "make the journal push to a team server, and push it once"),
               .synopsis = {u"[--new-id]"_s},
               .positionals = {u"URL"_s},
               .about = QCoreApplication::translate(
                   "TeamJoin", "Records the team server URL (a PostgreSQL connection URI such as\n"
                               "postgresql://name@server/team; the person is the role it logs in as) in the journal\n"
                               "\"db.mdb\" in FOLDER (default: the folder this program lies in), gives the journal an\n"
                               "id of its own if it has none, then pushes it as 'team push' does. Nothing is recorded\n"
                               "until the server has taken the person and the journal. URL must hold no password: it\n"
                               "is kept in the journal. The password comes from ~/.pgpass or a service file (which\n"
                               "the timer's pushes see), or PGPASSWORD (which they do not).\n"),
               .options = {{.names = {u"new-id"_s},
                            .description = QCoreApplication::translate(
                                "TeamJoin", "give the journal a new id: for a copy of another journal, whose "
                                            "entries would otherwise meet the original's on the server")}},
               .epilogue = QCoreApplication::translate(
                   "TeamJoin", "Exit codes: 0 joined and pushed, 1 failed (see the message), 2 bad usage.\n")}) {}

protected:
    int run(const Arguments& args, Streams io) override {
        const QString address = args.positionals().constFirst();
        checkServerAddress(address);
        // Recorded only once the server has taken this member and its journal: a join that
        // fails leaves the journal as it was, and no timer pushes to a server that refused.
        const QString path = journalIn(args.folder());
        const QString id = team::joiningId(path, args.isSet(u"new-id"_s));
        bool timerLacksPassword = false;
        {
            team::PgConnection server(address);
            team::checkServerSchema(server);
            team::claimJournal(server, id);
            timerLacksPassword = server.usedPassword() && !passwordWithoutEnvironment(address);
        }
        team::recordMembership(path, address, id);
        if (timerLacksPassword) {
            io.err << u"velmora-journal: "_s
                   << QCoreApplication::translate(
                          "TeamJoin",
                          "the password came from PGPASSWORD, which the timer that pushes the journal never "
                          "sees, so its pushes would fail: put the password in ~/.pgpass (a line "
                          "host:port:database:user:password, the file readable by you only) or in a service file")
                   << u'\n';
        }
        return pushJournal(args.folder(), io);
    }
};

} // namespace

std::unique_ptr<Command> makeTeamJoinCommand() {
    return std::make_unique<TeamJoinCommand>();
}

} // namespace velmora::tool

// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-journal team status: the journal's team, its last push, and what is not yet on the server.
#include "command.h"
#include "folder.h"
#include "teamcommands.h"

#include "report/reportwords.h"
#include "store/journalfile.h"
#include "store/schema.h"
#include "team/membership.h"
#include "team/pushrecord.h"

#include <QCoreApplication>

using namespace Qt::Literals::StringLiterals;

namespace velmora::tool {

namespace {

// The command reads only the local journal (its membership and push record) and counts the events
// the server does not have yet.
class TeamStatusCommand : public Command {
public:
    TeamStatusCommand()
        : Command(
              {.name = u"team status"_s,
               .summary = QCoreApplication::translate("TeamStatus", "show the last push and what is not yet pushed"),
               .about = QCoreApplication::translate(
                   "TeamStatus",
                   "Shows, for the journal \"db.mdb\" in FOLDER (default: the folder this program lies in),\n"
                   "its team server, when it was last pushed and how that went, whether the timer pushes,\n"
                   "and how many entries are not yet on the server. Asks no server.\n"),
               .epilogue = QCoreApplication::translate(
                   "TeamStatus", "Exit codes: 0 the last push succeeded, 1 it failed, none was made or the "
                                 "journal has joined no team, 2 bad usage.\n")}) {}

protected:
    // The exit code follows the push record alone: 1 when no push has been made or the last one
    // failed, 0 otherwise, however many entries are waiting.
    int run(const Arguments& args, Streams io) override {
        const QString path = journalIn(args.folder());
        auto journal = store::openJournalForReading(path);
        const team::Membership membership = joinedTeam(journal, path);
        const team::PushRecord record = team::readPushRecord(journal);
        // If the count query yields no row, waiting stays 0.
        qint64 waiting = 0;
        {
            using store::schema::Events;
            // Events with an id above pushedThrough are the unpushed ones: with pushedThrough 40
            // and events 41 to 45 in the table, the count is 5.
            sqlite::Statement count(journal, u"SELECT count(*) FROM %1 WHERE %2 > ?1"_s.arg(Events::table, Events::id));
            count.bindInteger(1, record.pushedThrough);
            if (count.step()) {
                waiting = count.int64(0);
            }
        }
        io.out << QCoreApplication::translate("TeamStatus", "Team server: %1").arg(membership.address) << u'\n'
               << QCoreApplication::translate("TeamStatus", "Journal id: %1").arg(membership.journalId) << u'\n';
        // An empty lastAt means no push yet; otherwise an empty lastFailure means success, and a
        // non-empty one carries the failure's message.
        if (record.lastAt.isEmpty()) {
            io.out << QCoreApplication::translate("TeamStatus", "Last push: none yet") << u'\n';
        } else if (record.lastFailure.isEmpty()) {
            io.out << QCoreApplication::translate("TeamStatus", "Last push: %1, succeeded")
                          .arg(report::shownUtcTime(record.lastAt))
                   << u'\n';
        } else {
            io.out << QCoreApplication::translate("TeamStatus", "Last push: %1, failed: %2")
                          .arg(report::shownUtcTime(record.lastAt), record.lastFailure)
                   << u'\n';
        }
        // A non-empty held value is shown as the timer being stopped until a push run by hand
        // succeeds.
        if (!record.held.isEmpty()) {
            io.out << QCoreApplication::translate("TeamStatus",
                                                  "Timer: stopped until 'velmora-journal team push' run by hand "
                                                  "succeeds")
                   << u'\n';
        }
        io.out << QCoreApplication::translate("TeamStatus", "Entries not yet on the server: %1").arg(waiting) << u'\n';
        // Matches the epilogue: "none yet" and "failed" both give 1.
        return record.lastAt.isEmpty() || !record.lastFailure.isEmpty() ? 1 : 0;
    }
};

} // namespace

// Hands out a new command object each time it is called.
std::unique_ptr<Command> makeTeamStatusCommand() {
    return std::make_unique<TeamStatusCommand>();
}

} // namespace velmora::tool

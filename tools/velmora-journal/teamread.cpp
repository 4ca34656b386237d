// SPDX-License-Identifier: GPL-3.0-or-later
// report and export --team: the team's entries, read back from its server in the report formats.
#include "folder.h"
#include "outputfile.h"
#include "readcommand.h"
#include "teamcommands.h"

#include "report/formats.h"
#include "store/journalfile.h"
#include "store/schema.h"
#include "team/membership.h"
#include "team/teamreader.h"

#include <QCoreApplication>

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace velmora::tool {

// Returns 2, having written nothing, when the output would replace the journal or when the server
// lacks the asked-for theme or person, and 0 once the report has been written; the local journal
// supplies only the membership, and every entry comes from the server.
int readTeamJournal(const ReadRequest& request, const QString& folder, Streams io) {
    const report::ReadOptions& options = request.options;
    const QString path = journalIn(folder);
    // The team's entries never replace the journal they were read through.
    if (writesOverJournal(request, path, io)) {
        return 2;
    }
    // Closed again before the server is asked.
    const team::Membership membership = [&path] {
        auto journal = store::openJournalForReading(path);
        return joinedTeam(journal, path);
    }();
    // The connection goes to the address the journal's membership records, so which server is read
    // follows from the journal in FOLDER.
    team::PgConnection server(membership.address);
    const auto& theme = options.selection.theme;
    // Theme ids differ from one journal to the next, so a team's themes are told by name, exactly.
    if (theme && *theme != QString::fromUtf16(store::schema::kNoTheme) && !team::teamHasTheme(server, *theme)) {
        io.err << u"velmora-journal: "_s
               << QCoreApplication::translate("TeamRead", "the team journal has no theme «%1»; with --team, --theme "
                                                          "takes a theme's exact name, or «%2» for entries without one")
                      .arg(*theme, QString::fromUtf16(store::schema::kNoTheme))
               << u'\n';
        return 2;
    }
    // The person is checked only when one was given; an unknown name is bad usage (exit 2), not an
    // empty report.
    if (request.person && !team::teamHasPerson(server, *request.person)) {
        io.err << u"velmora-journal: "_s
               << QCoreApplication::translate("TeamRead",
                                              "the team journal has no person «%1»; --person takes the exact "
                                              "name of a member's login role")
                      .arg(*request.person)
               << u'\n';
        return 2;
    }
    // Terms are folded once here, so each entry costs one fold of its note instead of one per
    // term.
    QStringList terms;
    for (const QString& term : options.selection.search) {
        terms << report::searchFold(term);
    }
    // Dates, the undated flag and the person go to the server's query; theme and search text are
    // filtered below, entry by entry.
    const team::TeamSelection selection{options.selection.from, options.selection.to, options.selection.undated,
                                        request.person};
    // writeEntries calls this with its own sink, and each call runs the server query again from
    // the start.
    const auto read = [&](const std::function<void(const report::Entry&)>& sink) {
        team::readTeam(server, selection, [&](const team::TeamEntry& t) {
            report::Entry e;
            e.id = t.localId;
            e.themeId = t.themeId;
            e.themeName = t.themeName;
            e.date = t.day;
            e.note = t.note;
            e.person = t.person;
            e.journal = t.journalId;
            e.changedAt = t.changedAt;
            // The match is on the theme's label, not its id, since ids differ between journals.
            if (theme && e.themeLabel() != *theme) {
                return;
            }
            const QString folded = terms.isEmpty() ? QString() : report::searchFold(e.note);
            // Every term must occur in the note: with terms "tax" and "may", a note holding only
            // "tax" is dropped.
            for (const QString& term : std::as_const(terms)) {
                if (!folded.contains(term)) {
                    return;
                }
            }
            sink(e);
        });
    };
    // Anything already queued on io.out goes out before the report starts writing.
    io.out.flush();
    OutputFile out(request.output);
    // The returned count is the number of replaced surrogates, and the warning is given only after
    // the file has been committed.
    const qint64 replaced = report::writeEntries(read, options, out.device());
    out.commit();
    warnReplacedSurrogates(replaced, io);
    return 0;
}

} // namespace velmora::tool

// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-journal team push: sends what the team server lacks of the journal.
#include "command.h"
#include "folder.h"
#include "teamcommands.h"

#include "import/stopsignals.h"
#include "team/push.h"

#include <QCoreApplication>

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace velmora::tool {

namespace {

// A count as %n takes it; none of these comes near the limit, but a wrong number is never shown.
int plural(qint64 count) {
    return static_cast<int>(std::min<qint64>(count, std::numeric_limits<int>::max()));
}

int plural(std::size_t count) {
    return static_cast<int>(std::min(count, static_cast<std::size_t>(std::numeric_limits<int>::max())));
}

// Ids as the message shows them: the first few, then how many more.
QString idList(const std::vector<qint64>& ids) {
    constexpr std::size_t kShown = 20;
    QStringList shown;
    for (std::size_t i = 0; i < ids.size() && i < kShown; ++i) {
        shown << QString::number(ids[i]);
    }
    QString text = shown.join(u", "_s);
    if (ids.size() > kShown) {
        text += u' ' + QCoreApplication::translate("TeamPush", "and %n more", "", plural(ids.size() - kShown));
    }
    return text;
}

QString counts(const team::PushResult& result) {
    // Three counts, each with its own plural form in a translation, in one line.
    return QCoreApplication::translate("TeamPush", "%1, %2; %3", "pushed entries, pushed themes, entries already there")
        .arg(QCoreApplication::translate("TeamPush", "Pushed %n entries", "", plural(result.entries)),
             QCoreApplication::translate("TeamPush", "%n themes", "", plural(result.themes)),
             QCoreApplication::translate("TeamPush", "%n already there", "entries", plural(result.alreadyThere)));
}

class TeamPushCommand : public Command {
public:
    TeamPushCommand()
        : Command(
              {.name = u"team push"_s,
               .summary = QCoreApplication::translate("TeamPush", "send the entries and themes the team server lacks"),
               .about = QCoreApplication::translate(
                   "TeamPush",
                   "Sends every entry and theme of the journal \"db.mdb\" in FOLDER (default: the folder\n"
                   "this program lies in) that the team server lacks; the journal must have joined a team\n"
                   "('team join'). The journal is only read, and velmora may go on adding meanwhile.\n"
                   "A push stopped at any point and run again sends each entry once. An entry changed\n"
                   "after its push goes as a new version, and the server keeps every version. Entries made\n"
                   "after a restore from an older backup are kept apart from the older ones they share ids\n"
                   "with. 'team join --new-id' is for a journal copied to a second machine.\n"),
               .epilogue = QCoreApplication::translate(
                   "TeamPush", "Exit codes: 0 pushed, 1 failed or some entries not sent (see the message), "
                               "2 bad usage.\n")}) {}

protected:
    int run(const Arguments& args, Streams io) override { return pushJournal(args.folder(), io); }
};

} // namespace

int pushJournal(const QString& folder, Streams io) {
    team::PushResult result;
    try {
        const importing::StopSignals stopSignals;
        team::push(journalIn(folder), result, [] { importing::StopSignals::check(); });
    } catch (const Error& e) {
        io.err << u"velmora-journal: %1\n"_s.arg(e.message());
        if (result.entries + result.themes + result.alreadyThere > 0) {
            io.err << u"velmora-journal: "_s
                   << QCoreApplication::translate(
                          "TeamPush",
                          "%1 before it stopped; the journal is unchanged, and the next push sends the rest")
                          .arg(counts(result))
                   << u'\n';
        }
        return 1;
    }
    io.out << counts(result) << u'\n';
    if (result.versions > 0) {
        // Changed here after their push, as a person may; were they never changed here, another
        // journal pushes under this one's id: a copy made on a second machine.
        io.out << QCoreApplication::translate(
                      "TeamPush",
                      "%n entries changed since their push went as new versions; the server keeps every version. "
                      "If they were not changed in this journal, it is a copy of another journal pushing under the "
                      "same id: give the copy an id of its own with 'velmora-journal team join --new-id URL FOLDER'",
                      "", plural(result.versions))
               << u'\n';
    }
    int code = 0;
    if (!result.unstorable.empty()) {
        io.err << u"velmora-journal: "_s
               << QCoreApplication::translate("TeamPush",
                                              "%n entries were not pushed: the server cannot keep them as they are (a "
                                              "NUL character, a broken character or a day before the year 1) (local "
                                              "ids %1)",
                                              "", plural(result.unstorable.size()))
                      .arg(idList(result.unstorable))
               << u'\n';
        code = 1;
    }
    if (!result.unstorableThemes.empty()) {
        io.err << u"velmora-journal: "_s
               << QCoreApplication::translate("TeamPush",
                                              "%n themes were not pushed: the server cannot keep their names as they "
                                              "are (a NUL character or a broken character)",
                                              "", plural(result.unstorableThemes.size()))
               << u'\n';
        code = 1;
    }
    return code;
}

std::unique_ptr<Command> makeTeamPushCommand() {
    return std::make_unique<TeamPushCommand>();
}

} // namespace velmora::tool

// velmora-journal team push: sends what the team server lacks of the journal.
#include "command.h"
#include "folder.h"
#include "teamcommands.h"

#include "import/stopsignals.h"
#include "team/push.h"

using namespace Qt::Literals::StringLiterals;

namespace velmora::tool {

namespace {

// Ids as the message shows them: the first few, then how many more.
QString idList(const std::vector<qint64>& ids) {
    constexpr std::size_t kShown = 20;
    QStringList shown;
    for (std::size_t i = 0; i < ids.size() && i < kShown; ++i) {
        shown << QString::number(ids[i]);
    }
    QString text = shown.join(u", "_s);
    if (ids.size() > kShown) {
        text += u" and %1 more"_s.arg(ids.size() - kShown);
    }
    return text;
}

QString counts(const team::PushResult& result) {
    return u"Pushed %1 entries, %2 themes; %3 already there"_s.arg(result.entries)
        .arg(result.themes)
        .arg(result.alreadyThere);
}

class TeamPushCommand : public Command {
public:
    TeamPushCommand()
        : Command({.name = u"team push"_s,
                   .summary = u"send the entries and themes the team server lacks"_s,
                   .about = u"Sends every entry and theme of the journal \"db.mdb\" in FOLDER (default: the folder\n"
                            "this program lies in) that the team server lacks; the journal must have joined a team\n"
                            "('team join'). The journal is only read, and velmora may go on adding meanwhile.\n"
                            "A push stopped at any point and run again sends each entry once. An entry whose place\n"
                            "on the server holds another entry (a copied or restored journal) is not sent and is\n"
                            "reported; 'team join --new-id' gives such a journal an id of its own.\n"_s,
                   .epilogue = u"Exit codes: 0 pushed, 1 failed or some entries not sent (see the message), "
                               u"2 bad usage.\n"_s}) {}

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
            io.err << u"velmora-journal: %1 before it stopped; the journal is unchanged, and the next push sends "
                      u"the rest\n"_s.arg(counts(result));
        }
        return 1;
    }
    io.out << counts(result) << u'\n';
    int code = 0;
    if (!result.conflicts.empty()) {
        io.err << u"velmora-journal: %1 entries were not pushed: the server holds other entries under their "
                  u"keys, so this journal is a copy of another or was restored from an older copy (local ids "
                  u"%2). Give it an id of its own with 'velmora-journal team join --new-id URL FOLDER'\n"_s
                      .arg(result.conflicts.size())
                      .arg(idList(result.conflicts));
        code = 1;
    }
    if (!result.unstorable.empty()) {
        io.err << u"velmora-journal: %1 entries were not pushed: the server cannot keep them as they are (a NUL "
                  u"character, a broken character or a day before the year 1) (local ids %2)\n"_s
                      .arg(result.unstorable.size())
                      .arg(idList(result.unstorable));
        code = 1;
    }
    if (!result.unstorableThemes.empty()) {
        io.err << u"velmora-journal: %1 themes were not pushed: the server cannot keep their names as they are "
                  u"(a NUL character or a broken character)\n"_s.arg(result.unstorableThemes.size());
        code = 1;
    }
    return code;
}

std::unique_ptr<Command> makeTeamPushCommand() {
    return std::make_unique<TeamPushCommand>();
}

} // namespace velmora::tool

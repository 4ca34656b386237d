// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-journal team push: sends what the team server lacks of the journal.
#include "command.h"
#include "folder.h"
#include "teamcommands.h"

#include "import/stopsignals.h"
#include "notification.h"
#include "store/journalfile.h"
#include "team/pq.h"
#include "team/push.h"
#include "team/pushrecord.h"

#include <QCoreApplication>
#include <QDateTime>

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace velmora::tool {

namespace {

// A count as %n takes it; none of these comes near the limit, but a wrong number is never shown.
int plural(qint64 count) {
    // Counts above int's maximum are cut to it: 3000000000 is shown as 2147483647, never as a
    // wrapped negative number.
    return static_cast<int>(std::min<qint64>(count, std::numeric_limits<int>::max()));
}

// The same cut for vector sizes, which are std::size_t.
int plural(std::size_t count) {
    return static_cast<int>(std::min(count, static_cast<std::size_t>(std::numeric_limits<int>::max())));
}

// Ids as the message shows them: the first few, then how many more.
QString idList(const std::vector<qint64>& ids) {
    // At most twenty ids are written out: for 25 ids, the first 20 joined by ", " and then " and 5
    // more".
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

// Versions are not among these three counts; a push that only sent new versions shows its entries
// as 0.
QString counts(const team::PushResult& result) {
    // Three counts, each with its own plural form in a translation, in one line.
    return QCoreApplication::translate("TeamPush", "%1, %2; %3", "pushed entries, pushed themes, entries already there")
        .arg(QCoreApplication::translate("TeamPush", "Pushed %n entries", "", plural(result.entries)),
             QCoreApplication::translate("TeamPush", "%n themes", "", plural(result.themes)),
             QCoreApplication::translate("TeamPush", "%n already there", "entries", plural(result.alreadyThere)));
}

// The push command passes --timer and --verify straight to pushJournal, where all the work is.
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
                   "('team join'); velmora may go on adding meanwhile. The journal keeps only what the\n"
                   "push did, for 'team status'. A push stopped at any point and run again sends each entry\n"
                   "once. An entry changed after its push goes as a new version, and the server keeps every\n"
                   "version. Entries made after a restore from an older backup are kept apart from the older\n"
                   "ones they share ids with. 'team join --new-id' is for a journal copied to a second\n"
                   "machine. An entry the server cannot keep is reported once, then skipped.\n"),
               .options = {{.names = {u"timer"_s},
                            .description = QCoreApplication::translate(
                                "TeamPush", "run as the timer does: not at all after a refusal only a person can "
                                            "mend (a password, membership, a journal id of another's) until a push "
                                            "by hand succeeds, and tell the desktop when pushes fail and when they "
                                            "work again")},
                           {.names = {u"verify"_s},
                            .description = QCoreApplication::translate(
                                "TeamPush", "compare the whole journal with the server, which finds notes changed "
                                            "after their push (done by itself once a day)")}},
               .epilogue = QCoreApplication::translate(
                   "TeamPush", "Exit codes: 0 pushed, 1 failed or some entries not sent (see the message), "
                               "2 bad usage.\n")}) {}

protected:
    int run(const Arguments& args, Streams io) override {
        return pushJournal(args.folder(), io, args.isSet(u"timer"_s), args.isSet(u"verify"_s));
    }
};

} // namespace

namespace {

// The current time in UTC as ISO 8601, with a trailing Z, as kept in the push record.
QString nowText() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

// Remembers the outcome; a journal that cannot take it (locked, read-only) is said, and the
// push's own result stands.
void keep(const QString& path, const team::PushRecord& record, Streams io) {
    // Only Error is caught and reported; keep then returns normally, so the exit code stays the
    // one the push earned.
    try {
        team::writePushRecord(path, record);
    } catch (const Error& e) {
        io.err << u"velmora-journal: "_s
               << QCoreApplication::translate("TeamPush", "the push's outcome could not be kept in the journal: %1")
                      .arg(e.message())
               << u'\n';
    }
}

} // namespace

// Reads the last outcome from the journal, pushes, then writes an updated outcome back through
// keep in both the failing and the succeeding path; the timer's refusal check, the desktop notices
// and the once-only reports all rest on that record.
int pushJournal(const QString& folder, Streams io, bool timer, bool verify) {
    team::PushResult result;
    const QString path = journalIn(folder);
    // Closed again before the push opens the journal its own way.
    team::PushRecord record = [&path] {
        auto journal = store::openJournalForReading(path);
        return team::readPushRecord(journal);
    }();
    // A held refusal stops only timer pushes, and with exit 0, so the timer does not fail on every
    // run; a push by hand goes on and can clear it.
    if (timer && !record.held.isEmpty()) {
        io.err << u"velmora-journal: "_s
               << QCoreApplication::translate("TeamPush",
                                              "the timer does not push until 'velmora-journal team push' run by hand "
                                              "succeeds, since: %1")
                      .arg(record.held)
               << u'\n';
        return 0;
    }
    try {
        // The StopSignals object lives for the whole push, and its check is the callback
        // team::push is given.
        const importing::StopSignals stopSignals;
        team::push(
            path, result, [] { importing::StopSignals::check(); }, verify);
    } catch (const Error& e) {
        io.err << u"velmora-journal: %1\n"_s.arg(e.message());
        // result is filled as the push goes, so a push that stops midway can still say what it had
        // sent; nothing is said when the sum is 0.
        if (result.entries + result.versions + result.themes + result.alreadyThere > 0) {
            io.err << u"velmora-journal: "_s
                   << QCoreApplication::translate(
                          "TeamPush",
                          "%1 before it stopped; the journal is unchanged, and the next push sends the rest")
                          .arg(counts(result))
                   << u'\n';
        }
        // Only a team error of a kind other than Passing holds the timer; any other Error leaves
        // held as it was before this push.
        const auto* teamError = dynamic_cast<const team::ETeamError*>(&e);
        if (teamError != nullptr && teamError->kind() != team::ETeamError::Kind::Passing) {
            record.held = e.message();
        }
        record.lastAt = nowText();
        record.lastFailure = e.message();
        // The desktop is told at most once per spell of failures: failureNotified stays set until
        // a success clears it, and is set only when notifyDesktop reports the notice was shown.
        if (timer && !record.failureNotified) {
            record.failureNotified = notifyDesktop(
                QCoreApplication::translate("TeamPush", "The journal is not reaching the team server"),
                record.held.isEmpty()
                    ? e.message()
                    : e.message() + u"\n\n"_s +
                          QCoreApplication::translate("TeamPush", "Pushes stop until 'velmora-journal team push' "
                                                                  "run by hand succeeds."));
        }
        // The failure is kept even though the push failed; the exit code is 1 whatever keep
        // manages.
        keep(path, record, io);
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
    // From here on the push itself succeeded; code becomes 1 only for entries or themes the server
    // refused.
    int code = 0;
    // An entry the server cannot keep is said once; later pushes skip it without a word, so a
    // timer's push does not fail on it for ever.
    std::vector<qint64> unstorable;
    // unstorableReported holds every id already reported, so only ids new to that set are printed.
    for (const qint64 id : result.unstorable) {
        if (!record.unstorableReported.contains(id)) {
            unstorable.push_back(id);
            record.unstorableReported.insert(id);
        }
    }
    if (!unstorable.empty()) {
        io.err << u"velmora-journal: "_s
               << QCoreApplication::translate("TeamPush",
                                              "%n entries were not pushed: the server cannot keep them as they are (a "
                                              "NUL character, a broken character or a day before the year 1) (local "
                                              "ids %1)",
                                              "", plural(unstorable.size()))
                      .arg(idList(unstorable))
               << u'\n';
        code = 1;
    }
    // Themes are told by how many there are: their names cannot be kept as they are.
    const auto themes = static_cast<qint64>(result.unstorableThemes.size());
    // Only the count is kept: with 2 reported and now 3, the message tells of 3 and exits 1; a
    // later push with 3 again says nothing, and a drop to 1 lowers the kept count to 1.
    if (themes > record.unstorableThemesReported) {
        io.err << u"velmora-journal: "_s
               << QCoreApplication::translate("TeamPush",
                                              "%n themes were not pushed: the server cannot keep their names as they "
                                              "are (a NUL character or a broken character)",
                                              "", plural(result.unstorableThemes.size()))
               << u'\n';
        code = 1;
    }
    record.unstorableThemesReported = themes;
    // After a failure that was notified, the recovery is notified too; failureNotified stays set
    // if that notice is not shown, so the next success tries again.
    if (record.failureNotified) {
        record.failureNotified = !notifyDesktop(
            QCoreApplication::translate("TeamPush", "The journal reaches the team server again"), counts(result));
    }
    record.lastAt = nowText();
    record.lastFailure.clear();
    record.pushedThrough = result.lastId;
    record.pushedJournal = result.journalId;
    // Every entry the server now holds from this journal: those already there, new ones and new
    // versions.
    record.pushedCount = result.alreadyThere + result.entries + result.versions;
    record.themesDigest = result.themesDigest;
    // verifiedAt moves only when the push compared the whole journal; a plain push leaves the last
    // check's time as it was.
    if (result.compared) {
        record.verifiedAt = nowText();
    }
    // A push by hand that succeeds lets the timer go on.
    record.held.clear();
    // Written after held is cleared so the timer runs again; a failure of this write is only
    // reported, and the exit code set above stands.
    keep(path, record, io);
    return code;
}

std::unique_ptr<Command> makeTeamPushCommand() {
    return std::make_unique<TeamPushCommand>();
}

} // namespace velmora::tool

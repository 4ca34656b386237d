// SPDX-License-Identifier: GPL-3.0-or-later
#include "readcommand.h"
#include "failuretext.h"

#include "common/localpath.h"

#include "folder.h"
#include "outputfile.h"
#include "readperiod.h"

#include "common/mutant.h"
#include "report/formats.h"
#include "report/reader.h"
#include "report/reportwords.h"
#include "store/schema.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace velmora::tool {

namespace {

// requireFormat falls back to "text", which only this list holds; an export without --format is
// refused before that fallback is reached.
const QStringList kReportFormats{u"text"_s, u"markdown"_s};
const QStringList kExportFormats{u"csv"_s, u"jsonl"_s, u"html"_s, u"xlsx"_s};

// --lang defaults to ru; any other spelling, such as "EN" or "de", is a usage error, since the
// comparison keeps letter case.
report::Language requireLanguage(const Arguments& args) {
    const QString lang = args.value(u"lang"_s).value_or(u"ru"_s);
    if (lang != u"ru"_s && lang != u"en"_s) {
        throw UsageError(QCoreApplication::translate("ReadCommand", "--lang: '%1' is not one of ru, en").arg(lang));
    }
    return lang == u"en"_s ? report::Language::English : report::Language::Russian;
}

// Each --search narrows further; an empty term matches every note, so it narrows nothing.
QStringList searchTerms(const Arguments& args) {
    QStringList terms = args.values(u"search"_s);
    // Removes every empty term, so `--search ""` leaves the list as if no --search had been given.
    terms.removeAll(QString());
    return terms;
}

// --format, one of the kind's formats; export has no default.
QString requireFormat(const Arguments& args, ReadKind kind) {
    // Each kind is checked against its own list; for example, a report given --format csv is
    // refused with "text, markdown" as the choices.
    const QStringList& formats = kind == ReadKind::Report ? kReportFormats : kExportFormats;
    const auto format = args.value(u"format"_s);
    if (!format && kind == ReadKind::Export) {
        throw UsageError(QCoreApplication::translate("ReadCommand", "--format is needed: csv, jsonl, html or xlsx"));
    }
    const QString chosen = format.value_or(u"text"_s);
    if (!formats.contains(chosen)) {
        throw UsageError(QCoreApplication::translate("ReadCommand", "--format: '%1' is not one of %2")
                             .arg(chosen, formats.join(u", "_s)));
    }
    return chosen;
}

} // namespace

// Only a request with -o is checked: an empty output means standard output, which cannot be the
// journal. On true the message is already on io.err, and the caller returns 2 without opening
// anything.
bool writesOverJournal(const ReadRequest& request, const QString& journalPath, Streams io) {
    if (request.output.isEmpty() || !isJournalOrItsFile(request.output, journalPath)) {
        return false;
    }
    io.err << u"velmora-journal: "_s
           << QCoreApplication::translate("ReadCommand", "'%1' is the journal itself; choose another file for -o")
                  .arg(shownPath(request.output))
           << u'\n';
    return true;
}

ReadCommand::ReadCommand(ReadKind kind, Definition definition) : Command(std::move(definition)), kind_(kind) {}

// Both kinds share the period, filter, team and --lang options; only the format's choices differ,
// and only Export offers -o/--output.
std::vector<Option> ReadCommand::options(ReadKind kind) {
    std::vector<Option> list{
        {.names = {u"day"_s},
         .valueName = u"DAY"_s,
         .description = QCoreApplication::translate("ReadCommand", "that day (DAY is YYYY-MM-DD)")},
        {.names = {u"week"_s},
         .valueName = u"DAY"_s,
         .description =
             QCoreApplication::translate("ReadCommand", "Monday to Sunday of the week holding DAY (default: today)"),
         .valueShape = &periodShape},
        {.names = {u"month"_s},
         .valueName = u"YYYY-MM"_s,
         .description = QCoreApplication::translate("ReadCommand", "that month (default: this month)"),
         .valueShape = &periodShape},
        {.names = {u"from"_s},
         .valueName = u"DAY"_s,
         .description = QCoreApplication::translate("ReadCommand", "with --to: those days and the days between")},
        {.names = {u"to"_s},
         .valueName = u"DAY"_s,
         .description = QCoreApplication::translate("ReadCommand", "the last day of --from")},
        {.names = {u"all"_s},
         .description = QCoreApplication::translate("ReadCommand", "every entry, those without a date last")},
        {.names = {u"theme"_s},
         .valueName = u"NAME"_s,
         .description = QCoreApplication::translate(
             "ReadCommand", "only entries of the theme of that name, letter case ignored (\"Без темы\": without a "
                            "theme; \"#17\": theme id 17, which names no stored theme)")},
        {.names = {u"search"_s},
         .valueName = u"TEXT"_s,
         .description = QCoreApplication::translate(
             "ReadCommand", "only entries whose note holds TEXT, letter case ignored, е and ё alike; given again, "
                            "notes holding every TEXT"),
         .repeats = true},
        {.names = {u"team"_s},
         .description = QCoreApplication::translate(
             "ReadCommand", "the team's entries, read from the team server the journal in FOLDER has joined, with each "
                            "entry's person; --theme then takes a theme's exact name")},
        {.names = {u"person"_s},
         .valueName = u"NAME"_s,
         .description = QCoreApplication::translate("ReadCommand", "with --team: only that person's entries")},
        {.names = {u"lang"_s},
         .valueName = u"ru|en"_s,
         .description =
             QCoreApplication::translate("ReadCommand", "the language of headings, dates and counts (default: ru)")},
    };
    if (kind == ReadKind::Report) {
        list.push_back({.names = {u"format"_s},
                        .valueName = u"text|markdown"_s,
                        .description = QCoreApplication::translate(
                            "ReadCommand", "text (default): plain text that is also valid Markdown; markdown: Markdown "
                                           "with every markup character of the notes escaped")});
    } else {
        list.push_back({.names = {u"format"_s},
                        .valueName = u"csv|jsonl|html|xlsx"_s,
                        .description = QCoreApplication::translate("ReadCommand", "the format, see above")});
        list.push_back({.names = {u"o"_s, u"output"_s},
                        .valueName = u"FILE"_s,
                        .description = QCoreApplication::translate(
                            "ReadCommand", "write FILE (a file is replaced only once it is complete; a FIFO or a "
                                           "device is written, never replaced; - is standard output)")});
    }
    return list;
}

// `today` is passed in so that readPeriod resolves the defaults of --week and --month (this week,
// this month) against it. The period becomes text bounds and the undated flag of the selection,
// and its kind and dates become the title in the chosen language.
ReadRequest ReadCommand::request(const Arguments& args, QDate today) const {
    ReadRequest request;
    report::ReadOptions& options = request.options;
    options.language = requireLanguage(args);
    const Period period = readPeriod(args, today);
    options.title = report::periodTitle(options.language, period.kind, period.from.date(), period.to.date());
    options.selection.from = period.from.text();
    options.selection.to = period.to.text();
    options.selection.undated = period.undated;
    options.selection.theme = args.value(u"theme"_s);
    options.selection.search = searchTerms(args);
    options.format = requireFormat(args, kind_);
    // --person filters only the team's entries, so it is refused without --team.
    if (args.isSet(u"person"_s) && !args.isSet(u"team"_s) && !VELMORA_MUTANT("tool.person-alone")) {
        throw UsageError(QCoreApplication::translate("ReadCommand", "--person goes with --team"));
    }
    options.team = args.isSet(u"team"_s);
    request.person = args.value(u"person"_s);
    // An absent --output leaves request.output empty, which OutputFile then writes as standard
    // output; a given but empty one is refused.
    if (const auto output = args.value(u"output"_s)) {
        if (output->isEmpty()) {
            throw UsageError(QCoreApplication::translate("ReadCommand", "--output needs a file name"));
        }
        request.output = *output;
    }
    return request;
}

int ReadCommand::run(const Arguments& args, Streams io) {
    const ReadRequest request = this->request(args, QDate::currentDate());
    // A workbook's bytes on a terminal are noise that can leave it in a strange state; a pipe or a
    // file takes them.
    if (request.options.format == u"xlsx"_s && (request.output.isEmpty() || request.output == u"-"_s) &&
        ::isatty(STDOUT_FILENO) == 1) {
        throw UsageError(QCoreApplication::translate(
            "ReadCommand", "--format xlsx writes a workbook, which a terminal cannot show; write it to a file with "
                           "-o FILE, or pipe it on"));
    }
    // A team read takes the request as it is, before any local journal is opened, so the theme
    // lookup below applies only to the local journal.
    if (request.options.team) {
        return readTeamJournal(request, args.folder(), io);
    }
    // A copy, because the request is const and the theme given by the user is replaced below by
    // the one stored label it matches.
    report::ReadOptions options = request.options;
    const QString path = journalIn(args.folder());
    report::JournalReader reader(path);
    if (options.selection.theme) {
        // The user's theme is resolved to stored labels: none gives exit code 2 with a hint naming
        // the no-theme word, and several give exit code 2 with the candidates listed as «a», «b».
        const QStringList labels = reader.themeLabelsFor(*options.selection.theme);
        if (labels.isEmpty()) {
            io.err << u"velmora-journal: "_s
                   << QCoreApplication::translate("ReadCommand",
                                                  "the journal has no theme «%1»; --theme takes a theme's name, "
                                                  "or «%2» for entries without one")
                          .arg(*options.selection.theme, QString::fromUtf16(store::schema::kNoTheme))
                   << u'\n';
            return 2;
        }
        if (labels.size() > 1) {
            io.err << u"velmora-journal: "_s
                   << QCoreApplication::translate("ReadCommand",
                                                  "--theme «%1» names several themes; give one exactly: «%2»")
                          .arg(*options.selection.theme, labels.join(u"\u00BB, \u00AB"_s))
                   << u'\n';
            return 2;
        }
        // With exactly one match, the selection uses the stored label itself from here on.
        options.selection.theme = labels.first();
    }
    // Checked before OutputFile is made, so a -o naming the journal or one of its -journal, -wal
    // or -shm files never gets a temporary file or a rename over it.
    if (writesOverJournal(request, path, io)) {
        return 2;
    }
    // OutputFile writes standard output through the unbuffered descriptor, so anything still
    // buffered in io.out would otherwise land after the selection.
    io.out.flush();
    OutputFile out(request.output);
    // If writeSelection throws, commit is skipped and the OutputFile destructor removes the
    // temporary file, leaving any old FILE untouched.
    const qint64 replaced = report::writeSelection(reader, options, out.device());
    out.commit();
    // Warned only after commit, so the warning comes only for output that is in place.
    warnReplacedSurrogates(replaced, io);
    return 0;
}

void warnReplacedSurrogates(qint64 replaced, Streams io) {
    // Zero or a negative count prints nothing.
    if (replaced <= 0) {
        return;
    }
    // translate's %n takes an int, so a larger count is capped: 3000000000 replaced units are
    // reported as 2147483647.
    const int count = static_cast<int>(std::min<qint64>(replaced, std::numeric_limits<int>::max()));
    io.err << u"velmora-journal: "_s
           << QCoreApplication::translate("ReadCommand",
                                          "warning: %n unpaired surrogate code unit(s) cannot be written as UTF-8; "
                                          "each was written as U+FFFD",
                                          "", count)
           << u'\n';
}

} // namespace velmora::tool

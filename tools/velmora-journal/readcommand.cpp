// SPDX-License-Identifier: GPL-3.0-or-later
#include "readcommand.h"
#include "failuretext.h"

#include "common/localpath.h"

#include "folder.h"
#include "outputfile.h"

#include "common/day.h"
#include "common/mutant.h"
#include "report/formats.h"
#include "report/reader.h"
#include "report/reportwords.h"
#include "store/schema.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace velmora::tool {

namespace {

const QDate kFirstDay(1, 1, 1);
const QDate kLastDay(9999, 12, 31);

QString dayText(QDate day) {
    return day.toString(u"yyyy-MM-dd"_s);
}

// The word after --week or --month is theirs when it looks like a period at all, valid or not: a
// mistyped 2026-2, 12.2026 or a month's name is then refused as a period instead of being taken
// for a folder of that name.
bool periodShape(const QString& word) {
    static const QRegularExpression shape(u"^[0-9]{1,4}([-./][0-9]{1,4}){1,2}$"_s);
    if (shape.match(word).hasMatch()) {
        return true;
    }
    if (word.size() < 3) {
        return false;
    }
    // "дек", "декабрь", "декабря", "Dec", "december": the start of a month's name, any case.
    for (const QLocale& locale : {QLocale(QLocale::Russian), QLocale(QLocale::English)}) {
        for (int month = 1; month <= 12; ++month) {
            for (const QString& name : {locale.monthName(month), locale.standaloneMonthName(month)}) {
                if (name.startsWith(word, Qt::CaseInsensitive)) {
                    return true;
                }
            }
        }
    }
    return false;
}

// A day of the right form that the calendar does not have: says which part is wrong.
[[noreturn]] void noSuchDay(const QString& option, const QString& text, int year, int month) {
    if (year == 0) {
        throw UsageError(
            QCoreApplication::translate("ReadCommand", "%1: there is no year 0000; years run from 0001 to 9999")
                .arg(option));
    }
    if (month < 1 || month > 12) {
        throw UsageError(QCoreApplication::translate("ReadCommand", "%1: %2 has no month %3; months run from 01 to 12")
                             .arg(option, text, text.mid(5, 2)));
    }
    const int days = QDate(year, month, 1).daysInMonth();
    throw UsageError(
        QCoreApplication::translate("ReadCommand", "%1: there is no day %2: %3 has %n day(s)", nullptr, days)
            .arg(option, text, text.left(7)));
}

QDate requireDay(const QString& option, const QString& text) {
    if (const auto day = Day::parse(text)) {
        return day->date();
    }
    if (const auto digits = DayDigits::read(text)) {
        noSuchDay(option, text, digits->year, digits->month);
    }
    throw UsageError(QCoreApplication::translate(
                         "ReadCommand", "%1: '%2' is not a day; write it as YYYY-MM-DD, for example 2026-03-31")
                         .arg(option, text));
}

QDate requireMonth(const QString& text) {
    static const QRegularExpression shape(u"^([0-9]{4})-([0-9]{2})$"_s);
    const auto match = shape.match(text);
    if (match.hasMatch()) {
        const int month = match.captured(2).toInt();
        if (match.captured(1).toInt() == 0 || month < 1 || month > 12) {
            noSuchDay(u"--month"_s, text, match.captured(1).toInt(), month);
        }
        return QDate(match.captured(1).toInt(), month, 1);
    }
    throw UsageError(QCoreApplication::translate(
                         "ReadCommand", "--month: '%1' is not a month; write it as YYYY-MM, for example 2026-03")
                         .arg(text));
}

const QStringList kPeriods{u"day"_s, u"week"_s, u"month"_s, u"all"_s};

} // namespace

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

ReadRequest ReadCommand::request(const Arguments& args, QDate today) const {
    ReadRequest request;
    report::ReadOptions& options = request.options;
    const QString lang = args.value(u"lang"_s).value_or(u"ru"_s);
    if (lang != u"ru"_s && lang != u"en"_s) {
        throw UsageError(QCoreApplication::translate("ReadCommand", "--lang: '%1' is not one of ru, en").arg(lang));
    }
    options.language = lang == u"en"_s ? report::Language::English : report::Language::Russian;
    QDate from;
    QDate to;
    report::PeriodKind kind = report::PeriodKind::Week;
    std::optional<QString> period;
    for (const QString& key : args.order()) {
        if (!kPeriods.contains(key)) {
            continue;
        }
        if (period) {
            throw UsageError(QCoreApplication::translate("ReadCommand", "%1 and %2: choose one period")
                                 .arg(Arguments::shown(*period), Arguments::shown(key)));
        }
        period = key;
        const QString value = args.value(key).value_or(QString());
        if (key == u"day"_s) {
            from = to = requireDay(u"--day"_s, value);
            kind = report::PeriodKind::Day;
        } else if (key == u"week"_s) {
            const QDate day = value.isEmpty() ? today : requireDay(u"--week"_s, value);
            from = std::max(day.addDays(1 - day.dayOfWeek()), kFirstDay);
            to = std::min(day.addDays(7 - day.dayOfWeek()), kLastDay);
            kind = report::PeriodKind::Week;
        } else if (key == u"month"_s) {
            from = value.isEmpty() ? QDate(today.year(), today.month(), 1) : requireMonth(value);
            to = from.addMonths(1).addDays(-1);
            kind = report::PeriodKind::Month;
        } else {
            from = kFirstDay;
            to = kLastDay;
            options.selection.undated = true;
            kind = report::PeriodKind::All;
        }
    }
    const auto rangeFrom = args.value(u"from"_s);
    const auto rangeTo = args.value(u"to"_s);
    if (rangeFrom || rangeTo) {
        const QDate first = rangeFrom ? requireDay(u"--from"_s, *rangeFrom) : QDate();
        const QDate last = rangeTo ? requireDay(u"--to"_s, *rangeTo) : QDate();
        if (!rangeFrom || !rangeTo) {
            throw UsageError(QCoreApplication::translate("ReadCommand", "--from and --to go together"));
        }
        if (period) {
            throw UsageError(QCoreApplication::translate("ReadCommand", "%1 and --from/--to: choose one period")
                                 .arg(Arguments::shown(*period)));
        }
        if (first > last) {
            throw UsageError(QCoreApplication::translate("ReadCommand", "--from %1 is after --to %2")
                                 .arg(dayText(first), dayText(last)));
        }
        period = u"from"_s;
        from = first;
        to = last;
        kind = report::PeriodKind::Range;
    }
    if (!period) {
        from = today.addDays(1 - today.dayOfWeek());
        to = today.addDays(7 - today.dayOfWeek());
    }
    options.title = report::periodTitle(options.language, kind, from, to);
    options.selection.from = dayText(from);
    options.selection.to = dayText(to);
    options.selection.theme = args.value(u"theme"_s);
    for (const QString& term : args.values(u"search"_s)) {
        // An empty term matches every note: it narrows nothing.
        if (!term.isEmpty()) {
            options.selection.search << term;
        }
    }

    const QStringList formats = kind_ == ReadKind::Report ? QStringList{u"text"_s, u"markdown"_s}
                                                          : QStringList{u"csv"_s, u"jsonl"_s, u"html"_s, u"xlsx"_s};
    const auto format = args.value(u"format"_s);
    if (!format && kind_ == ReadKind::Export) {
        throw UsageError(QCoreApplication::translate("ReadCommand", "--format is needed: csv, jsonl, html or xlsx"));
    }
    options.format = format.value_or(u"text"_s);
    if (!formats.contains(options.format)) {
        throw UsageError(QCoreApplication::translate("ReadCommand", "--format: '%1' is not one of %2")
                             .arg(options.format, formats.join(u", "_s)));
    }
    if (args.isSet(u"person"_s) && !args.isSet(u"team"_s) && !VELMORA_MUTANT("tool.person-alone")) {
        throw UsageError(QCoreApplication::translate("ReadCommand", "--person goes with --team"));
    }
    options.team = args.isSet(u"team"_s);
    request.person = args.value(u"person"_s);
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
    if (request.options.team) {
        return readTeamJournal(request, args.folder(), io);
    }
    report::ReadOptions options = request.options;
    const QString path = journalIn(args.folder());
    report::JournalReader reader(path);
    if (options.selection.theme) {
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
        options.selection.theme = labels.first();
    }
    if (writesOverJournal(request, path, io)) {
        return 2;
    }
    io.out.flush();
    OutputFile out(request.output);
    const qint64 replaced = report::writeSelection(reader, options, out.device());
    out.commit();
    warnReplacedSurrogates(replaced, io);
    return 0;
}

void warnReplacedSurrogates(qint64 replaced, Streams io) {
    if (replaced <= 0) {
        return;
    }
    const int count = static_cast<int>(std::min<qint64>(replaced, std::numeric_limits<int>::max()));
    io.err << u"velmora-journal: "_s
           << QCoreApplication::translate("ReadCommand",
                                          "warning: %n unpaired surrogate code unit(s) cannot be written as UTF-8; "
                                          "each was written as U+FFFD",
                                          "", count)
           << u'\n';
}

} // namespace velmora::tool

// SPDX-License-Identifier: GPL-3.0-or-later
// The command frame and the period read from the command line, in-process: no journal needed.
#include "command.h"
#include "folder.h"
#include "readcommand.h"
#include "teamcommands.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

using velmora::tool::Arguments;
using velmora::tool::Command;
using velmora::tool::ReadCommand;
using velmora::tool::UsageError;

// Finds a command by the name used on the command line. "team create" is built by its own factory
// before the list is searched; any other name is moved out of the list that allCommands() returns.
// An unknown name gives a null pointer, which each caller checks before use.
std::unique_ptr<Command> command(const QString& name) {
    if (name == u"team create"_s) {
        return velmora::tool::makeTeamCreateCommand();
    }
    for (auto& c : velmora::tool::allCommands()) {
        if (c->name() == name) {
            return std::move(c);
        }
    }
    return {};
}

// A Wednesday.
const QDate kToday(2026, 12, 16);

} // namespace

// QtTest runs each private slot as a test. A slot ending in _data fills the rows that its namesake
// reads with QFETCH, one run per row.
class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    // How the frame splits words into options, values and FOLDER, the same for every command.
    void frame_data() {
        // The command's name as command() looks it up; "team create" has two words.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>(
            "parsed"); // key=value in order, positionals, " | " and FOLDER (empty: the default); or the error
        // The day after --week is taken as its value. The row below shows that a plain word such
        // as "f" is left to be FOLDER instead.
        QTest::newRow("week takes a day")
            << u"report"_s << QStringList{u"--week"_s, u"2026-12-01"_s, u"f"_s} << u"week=2026-12-01 | f"_s;
        QTest::newRow("week leaves a folder") << u"report"_s << QStringList{u"--week"_s, u"f"_s} << u"week= | f"_s;
        // Malformed dates are still taken as the value, so the period check can later say "is not
        // a day" instead of treating them as a folder.
        QTest::newRow("week takes a malformed day")
            << u"report"_s << QStringList{u"--week"_s, u"26-1-1"_s} << u"week=26-1-1 | "_s;
        QTest::newRow("month takes a malformed month")
            << u"report"_s << QStringList{u"--month"_s, u"2026-2"_s} << u"month=2026-2 | "_s;
        // A leading "./" keeps a date-like folder name from being taken as a month, and so do
        // digits with no dash (next row).
        QTest::newRow("a date-like folder written ./")
            << u"report"_s << QStringList{u"--month"_s, u"./2026-2"_s} << u"month= | ./2026-2"_s;
        QTest::newRow("digits alone are a folder")
            << u"report"_s << QStringList{u"--month"_s, u"2026"_s} << u"month= | 2026"_s;
        QTest::newRow("week last") << u"report"_s << QStringList{u"f"_s, u"--week"_s} << u"week= | f"_s;
        // An attached value splits at the first '=' only, so "--theme=a=b" gives the theme "a=b".
        QTest::newRow("attached value") << u"report"_s << QStringList{u"--month=2026-03"_s, u"--theme=a=b"_s}
                                        << u"month=2026-03 theme=a=b | "_s;
        // An option that needs a value takes the next word even when it starts with "--".
        QTest::newRow("value that looks like an option")
            << u"report"_s << QStringList{u"--search"_s, u"--all"_s} << u"search=--all | "_s;
        // The short and long spellings fill one key, named by the long form "output".
        QTest::newRow("short option, both names")
            << u"export"_s << QStringList{u"-o"_s, u"x.csv"_s} << u"output=x.csv | "_s;
        QTest::newRow("- is a word") << u"export"_s << QStringList{u"--output"_s, u"-"_s, u"f"_s} << u"output=- | f"_s;
        // After "--" every word is positional, so "--all" becomes FOLDER. The earlier "--all" is a
        // flag and shows with an empty value.
        QTest::newRow("after --, a folder named like an option")
            << u"report"_s << QStringList{u"--all"_s, u"--"_s, u"--all"_s} << u"all= | --all"_s;
        QTest::newRow("options after FOLDER") << u"report"_s << QStringList{u"f"_s, u"--all"_s} << u"all= | f"_s;
        // The parsed string lists option keys first, then positionals, so "again=" comes before
        // "old.mdb" although the file was written first.
        QTest::newRow("import's file, then FOLDER")
            << u"import"_s << QStringList{u"old.mdb"_s, u"f"_s, u"--again"_s} << u"again= old.mdb | f"_s;

        // From here on the expected column holds a piece of the error message, never " | ", which
        // is how frame() tells error rows apart.
        QTest::newRow("unknown option") << u"report"_s << QStringList{u"--weak"_s} << u"unknown option '--weak'"_s;
        QTest::newRow("unknown short option") << u"init"_s << QStringList{u"-x"_s} << u"unknown option '-x'"_s;
        QTest::newRow("value missing at the end")
            << u"report"_s << QStringList{u"f"_s, u"--theme"_s} << u"--theme needs a value"_s;
        QTest::newRow("short option missing its value") << u"export"_s << QStringList{u"-o"_s} << u"-o needs a value"_s;
        // Only "--all" is expected in the message, so any wording that names the flag passes.
        QTest::newRow("flag with a value") << u"report"_s << QStringList{u"--all=yes"_s} << u"--all"_s;
        // A repeat under the other spelling still counts as twice, and the message uses the long
        // name.
        QTest::newRow("given twice, two names")
            << u"export"_s << QStringList{u"-o"_s, u"a"_s, u"--output"_s, u"b"_s} << u"--output is given twice"_s;
        QTest::newRow("theme twice") << u"report"_s << QStringList{u"--theme"_s, u"a"_s, u"--theme"_s, u"b"_s}
                                     << u"--theme is given twice"_s;
        QTest::newRow("two folders") << u"init"_s << QStringList{u"a"_s, u"b"_s} << u"one folder only: 'a' and 'b'"_s;
        QTest::newRow("import, three words")
            << u"import"_s << QStringList{u"old.mdb"_s, u"a"_s, u"b"_s} << u"one folder only: 'a' and 'b'"_s;
        QTest::newRow("import without its file") << u"import"_s << QStringList{u"--again"_s} << u"OLD.mdb is needed"_s;
        // A command that works on no journal takes no FOLDER either.
        QTest::newRow("team create, a word too many")
            << u"team create"_s << QStringList{u"postgresql://localhost/t"_s, u"extra"_s}
            << u"unexpected word 'extra'"_s;
    }
    // Parses the row's words with the named command. It then rebuilds the "key=value … positionals
    // | FOLDER" string, or checks the UsageError text.
    void frame() {
        QFETCH(QString, command);
        QFETCH(QStringList, words);
        QFETCH(QString, parsed);
        const auto c = ::command(command);
        QVERIFY(c);
        try {
            const Arguments args = c->parse(words);
            QStringList got;
            for (const QString& key : args.order()) {
                // Flags have no value, so value_or gives the empty text that the rows expect after
                // '='.
                got << key + u'=' + args.value(key).value_or(QString());
            }
            got << args.positionals();
            // When no folder was given, the default folder is shown as empty, as the column
            // comment says.
            const QString folder = args.folder() == velmora::tool::ownFolder() ? QString() : args.folder();
            QCOMPARE(got.join(u' ') + u" | "_s + folder, parsed);
        } catch (const UsageError& e) {
            // A success row whose parse throws fails here, because its expected text holds " | ".
            // An error row that parses without throwing fails at the QCOMPARE, because the built
            // string cannot equal a message.
            QVERIFY2(!parsed.contains(u" | "_s), qPrintable(e.message()));
            QVERIFY2(e.message().contains(parsed), qPrintable(e.message()));
        }
    }

    // --help wins over everything else on the line; an error names the command's usage.
    void helpAndErrors() {
        const auto report = command(u"report"_s);
        // "-h" sits between an unknown option and "--day" with no value. Help is still reported,
        // so neither error is raised first.
        QVERIFY(report->parse({u"--weak"_s, u"-h"_s, u"--day"_s}).helpRequested());
        // Help opens with the same usage line that error messages repeat.
        QVERIFY(report->help().startsWith(report->usageLine() + u'\n'));
        QVERIFY(report->help().contains(u"  --month [YYYY-MM]  "_s));
        for (const QString& line : report->help().split(u'\n')) {
            // Every help line must be at most 100 characters; the failing line is printed.
            QVERIFY2(line.size() <= 100, qPrintable(line));
        }

        QString out;
        QString err;
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        // "--day 2026-12x14" parses but is refused as a period. execute() turns that UsageError
        // into exit code 2 and text on the error stream.
        QCOMPARE(report->execute({u"--day"_s, u"2026-12x14"_s}, {outStream, errStream}), 2);
        // QTextStream buffers, so err is empty until the stream is flushed.
        errStream.flush();
        // A usage error gives the tool's prefix and message, then the usage line, then a pointer
        // to the command's --help.
        QCOMPARE(err, u"velmora-journal: --day: '2026-12x14' is not a day; write it as YYYY-MM-DD, for example "
                      "2026-03-31\n"_s +
                          report->usageLine() + u"See 'velmora-journal report --help'.\n"_s);
        QVERIFY(report->usageLine().startsWith(u"Usage: velmora-journal report [PERIOD]"_s));
        // An error writes nothing to standard output.
        QVERIFY(out.isEmpty());
    }

    // The days each period covers, with today a Wednesday; or why it is refused.
    void period_data() {
        QTest::addColumn<QStringList>("words");
        // "first last title": the selection's first and last day and the report title, joined by
        // spaces.
        QTest::addColumn<QString>("days"); // "first last title", or the error
        // kToday is Wednesday 2026-12-16, so its week runs Monday 14 to Sunday 20. A missing
        // period and a bare --week both mean that week.
        QTest::newRow("no period: this week")
            << QStringList{} << u"2026-12-14 2026-12-20 week 2026-12-14 to 2026-12-20"_s;
        QTest::newRow("week, no value") << QStringList{u"--week"_s}
                                        << u"2026-12-14 2026-12-20 week 2026-12-14 to 2026-12-20"_s;
        // A Sunday belongs to the week that began the Monday before, here across a year boundary.
        QTest::newRow("week of a Sunday")
            << QStringList{u"--week"_s, u"2027-01-03"_s} << u"2026-12-28 2027-01-03 week 2026-12-28 to 2027-01-03"_s;
        QTest::newRow("first week ever") << QStringList{u"--week=0001-01-01"_s}
                                         << u"0001-01-01 0001-01-07 week 0001-01-01 to 0001-01-07"_s;
        // 9999-12-31 is a Friday; its week from Monday the 27th is cut at the last day the
        // calendar has.
        QTest::newRow("last week ever") << QStringList{u"--week"_s, u"9999-12-31"_s}
                                        << u"9999-12-27 9999-12-31 week 9999-12-27 to 9999-12-31"_s;
        QTest::newRow("month, no value") << QStringList{u"--month"_s} << u"2026-12-01 2026-12-31 2026-12"_s;
        QTest::newRow("30-day month") << QStringList{u"--month"_s, u"2026-04"_s} << u"2026-04-01 2026-04-30 2026-04"_s;
        QTest::newRow("30-day month, November")
            << QStringList{u"--month=2026-11"_s} << u"2026-11-01 2026-11-30 2026-11"_s;
        QTest::newRow("leap February") << QStringList{u"--month"_s, u"2024-02"_s} << u"2024-02-01 2024-02-29 2024-02"_s;
        // 2100 is divisible by 100 but not 400, so its February has 28 days. 2000 is divisible by
        // 400 and gets 29.
        QTest::newRow("February of 2100")
            << QStringList{u"--month"_s, u"2100-02"_s} << u"2100-02-01 2100-02-28 2100-02"_s;
        QTest::newRow("February of 2000")
            << QStringList{u"--month"_s, u"2000-02"_s} << u"2000-02-01 2000-02-29 2000-02"_s;
        QTest::newRow("last month ever") << QStringList{u"--month"_s, u"9999-12"_s}
                                         << u"9999-12-01 9999-12-31 9999-12"_s;
        // A one-day range is titled by that day alone, while a longer range reads "first to last".
        QTest::newRow("one day from and to") << QStringList{u"--from"_s, u"2026-12-14"_s, u"--to"_s, u"2026-12-14"_s}
                                             << u"2026-12-14 2026-12-14 2026-12-14"_s;
        // --to may come before --from; the range still runs from --from.
        QTest::newRow("across a year") << QStringList{u"--to"_s, u"2027-01-02"_s, u"--from"_s, u"2026-12-31"_s}
                                       << u"2026-12-31 2027-01-02 2026-12-31 to 2027-01-02"_s;
        QTest::newRow("day") << QStringList{u"--day"_s, u"2024-02-29"_s} << u"2024-02-29 2024-02-29 2024-02-29"_s;
        // --all spans the whole calendar, 0001-01-01 to 9999-12-31.
        QTest::newRow("all") << QStringList{u"--all"_s} << u"0001-01-01 9999-12-31 all entries"_s;

        QTest::newRow("day, x for a dash")
            << QStringList{u"--day"_s, u"2026-12x14"_s} << u"'2026-12x14' is not a day"_s;
        QTest::newRow("day 29 February of 2100")
            << QStringList{u"--day"_s, u"2100-02-29"_s} << u"there is no day 2100-02-29"_s;
        // Year 0 does not exist, so it is refused with its own message, not as a bad day.
        QTest::newRow("day in year 0") << QStringList{u"--day"_s, u"0000-12-31"_s} << u"there is no year 0000"_s;
        QTest::newRow("week, short year")
            << QStringList{u"--week"_s, u"26-1-1"_s} << u"--week: '26-1-1' is not a day"_s;
        QTest::newRow("week given a month")
            << QStringList{u"--week"_s, u"2026-12"_s} << u"--week: '2026-12' is not a day"_s;
        QTest::newRow("month, one digit")
            << QStringList{u"--month"_s, u"2026-2"_s} << u"--month: '2026-2' is not a month"_s;
        QTest::newRow("month given a day")
            << QStringList{u"--month"_s, u"2026-12-01"_s} << u"--month: '2026-12-01' is not a month"_s;
        QTest::newRow("month 13") << QStringList{u"--month=2026-13"_s} << u"2026-13 has no month 13"_s;
        QTest::newRow("month 00") << QStringList{u"--month"_s, u"2026-00"_s} << u"2026-00 has no month 00"_s;
        QTest::newRow("from after to") << QStringList{u"--from"_s, u"2026-12-15"_s, u"--to"_s, u"2026-12-14"_s}
                                       << u"--from 2026-12-15 is after --to 2026-12-14"_s;
        QTest::newRow("to alone") << QStringList{u"--to"_s, u"2026-12-14"_s} << u"--from and --to go together"_s;
        // A malformed --to is reported before the missing --from.
        QTest::newRow("to alone, not a day") << QStringList{u"--to"_s, u"x"_s} << u"--to: 'x' is not a day"_s;
        QTest::newRow("two periods") << QStringList{u"--day"_s, u"2026-12-14"_s, u"--all"_s}
                                     << u"--day and --all: choose one period"_s;
        QTest::newRow("a period and a range")
            << QStringList{u"--from"_s, u"2026-12-01"_s, u"--to"_s, u"2026-12-02"_s, u"--week"_s}
            << u"--week and --from/--to: choose one period"_s;
        QTest::newRow("person without team")
            << QStringList{u"--person"_s, u"alice"_s} << u"--person goes with --team"_s;
        // The report command refuses "csv"; its allowed formats are text and markdown.
        QTest::newRow("report format") << QStringList{u"--format"_s, u"csv"_s}
                                       << u"--format: 'csv' is not one of text, markdown"_s;
    }
    // Runs the report command's request building with kToday as today, and compares the chosen
    // days and title. Error rows are matched by contained text.
    void period() {
        QFETCH(QStringList, words);
        QFETCH(QString, days);
        const auto c = command(u"report"_s);
        // A reference dynamic_cast throws std::bad_cast if "report" were not a ReadCommand, which
        // ends the test.
        auto& read = dynamic_cast<ReadCommand&>(*c);
        try {
            // The titles' English, as before; the Russian ones are the report words' own test.
            const auto request = read.request(c->parse(words + QStringList{u"--lang"_s, u"en"_s}), kToday);
            const auto& o = request.options;
            QCOMPARE(o.selection.from + u' ' + o.selection.to + u' ' + o.title, days);
            // With no --format, a report defaults to text.
            QCOMPARE(o.format, u"text"_s);
        } catch (const UsageError& e) {
            // An error row that builds a request without throwing fails at the QCOMPARE above,
            // because the text cannot match.
            QVERIFY2(e.message().contains(days), qPrintable(e.message()));
        }
    }

    // Without a period, and with --week alone, the week is today's, cut where the calendar ends.
    void todaysWeek_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("days");
        QTest::newRow("a Wednesday") << kToday << u"2026-12-14 2026-12-20 week 2026-12-14 to 2026-12-20"_s;
        QTest::newRow("first day ever") << QDate(1, 1, 1) << u"0001-01-01 0001-01-07 week 0001-01-01 to 0001-01-07"_s;
        QTest::newRow("last day ever") << QDate(9999, 12, 31)
                                       << u"9999-12-27 9999-12-31 week 9999-12-27 to 9999-12-31"_s;
    }
    // Checks both a missing period and a bare --week against each given today, including the
    // calendar's first and last days.
    void todaysWeek() {
        QFETCH(QDate, today);
        QFETCH(QString, days);
        const auto c = command(u"report"_s);
        auto& read = dynamic_cast<ReadCommand&>(*c);
        for (const QStringList& words : {QStringList{}, QStringList{u"--week"_s}}) {
            const auto o = read.request(c->parse(words + QStringList{u"--lang"_s, u"en"_s}), today).options;
            QCOMPARE(o.selection.from + u' ' + o.selection.to + u' ' + o.title, days);
        }
    }

    // Export needs a format and a file name that is not empty; report and export share the rest.
    void exportRequest() {
        const auto c = command(u"export"_s);
        auto& read = dynamic_cast<ReadCommand&>(*c);
        // Export without --format is refused.
        QVERIFY_THROWS_EXCEPTION(UsageError, read.request(c->parse({u"--all"_s}), kToday));
        // An empty name after -o is refused even with a valid format.
        QVERIFY_THROWS_EXCEPTION(UsageError, read.request(c->parse({u"--format=csv"_s, u"-o"_s, u""_s}), kToday));
        // "text" is a report format, not an export one.
        QVERIFY_THROWS_EXCEPTION(UsageError, read.request(c->parse({u"--format"_s, u"text"_s}), kToday));
        // --search may repeat, unlike --theme, and its values stay in order. The empty --search at
        // the end is dropped, so the search list is x then y.
        const auto request =
            read.request(c->parse({u"--format"_s, u"jsonl"_s, u"--theme"_s, u"Без темы"_s, u"--search"_s, u"x"_s,
                                   u"-o"_s, u"-"_s, u"--search=y"_s, u"--search"_s, u""_s}),
                         kToday);
        QCOMPARE(request.options.format, u"jsonl"_s);
        QCOMPARE(request.options.selection.theme, std::optional<QString>(u"Без темы"_s));
        // Each --search narrows further; an empty one narrows nothing.
        QCOMPARE(request.options.selection.search, (QStringList{u"x"_s, u"y"_s}));
        QCOMPARE(request.output, u"-"_s);
    }
};

// The main builds a QCoreApplication, with no GUI, and runs every slot of TestCommandLine.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-journal report and export as a user runs them, on a journal made in the test.
#include "reportfixture.h"
#include "support/bytenamedfolder.h"
#include "support/processrun.h"

#include "common/errors.h"
#include "store/sqlite.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Result of one run of the tool: the exit code, standard output as raw bytes because a workbook
// export is binary, and standard error as text for the messages.
struct Run {
    int code;
    QByteArray out;
    QString err;
};

// Narrows the shared runner's result to this file's Run, keeping the bytes of standard output and
// the decoded standard error; callers compare err with an empty QString to prove the tool said
// nothing.
Run runTool(const QStringList& arguments) {
    const velmora::test::Run run = velmora::test::runTool(arguments);
    return {run.code, run.outBytes, run.err};
}

// Runs a Python program with `input` on its standard input; its output, or a failure.
QByteArray runPython(const QString& program, const QByteArray& input) {
    // A missing interpreter gives an empty result with a warning, so the caller's check for a
    // non-empty answer fails the test instead of crashing it.
    const QString python = QStandardPaths::findExecutable(u"python3"_s);
    if (python.isEmpty()) {
        qWarning("python3 is missing");
        return {};
    }
    QProcess process;
    process.start(python, {u"-c"_s, program});
    // All the input is written and the write channel closed before waiting, so the program reaches
    // end of input after the last byte; the round-trip script reads one line, the balance checker
    // the whole page.
    process.write(input);
    process.closeWriteChannel();
    // A timeout after 30 s or a non-zero exit both give an empty array, with the program's
    // standard error as the warning; the csv module raising under strict=True on bad quoting ends
    // this way.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        qWarning("%s", process.readAllStandardError().constData());
        return {};
    }
    return process.readAllStandardOutput();
}

// The Monday-to-Sunday week holding `day`, in the report header's words. Qt numbers Monday 1 to
// Sunday 7, so for Wednesday 2026-12-16 (day 3) it adds 1-3 = -2 days to reach 2026-12-14 and 7-3
// = 4 days to reach 2026-12-20.
QString weekOf(QDate day) {
    return u"week %1 to %2"_s.arg(day.addDays(1 - day.dayOfWeek()).toString(u"yyyy-MM-dd"_s),
                                  day.addDays(7 - day.dayOfWeek()).toString(u"yyyy-MM-dd"_s));
}

// Runs `script` in /bin/sh from `folder` with the tool as $0, so words can hold any bytes (printf '\\377').
Run runInShell(const QString& folder, const QString& script) {
    QProcess process;
    process.setWorkingDirectory(folder);
    // With sh -c, the word after the script becomes $0, so the script can exec "$0" and name the
    // tool without quoting its path inside the script text.
    process.start(u"/bin/sh"_s, {u"-c"_s, script, QString::fromUtf8(VELMORA_JOURNAL_TOOL)});
    // Code -1 stays when the shell does not finish within 30 s; whatever it printed by then is
    // still collected below, so a failing comparison shows it.
    Run run{-1, {}, {}};
    if (process.waitForFinished(30000)) {
        run.code = process.exitCode();
    }
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QByteArray readBytes(const QByteArray& path) {
    QByteArray bytes;
    // POSIX calls take the path as bytes, so a name that is not valid UTF-8 reaches the file
    // system unchanged; a file that cannot be opened reads as empty.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return bytes;
    }
    char buffer[4096];
    ssize_t n = 0;
    // Loops until read returns 0 at end of file; a negative return also ends the loop, leaving the
    // bytes gathered so far.
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
        bytes.append(buffer, n);
    }
    ::close(fd);
    return bytes;
}

// The message the window shows for the same file, so the tool can be held to it.
QString programMessage(const QString& folder) {
    // Opens the folder the way the window does; the error it raises carries the text the user
    // would see, and that text is what unusableJournal expects on the tool's standard error.
    velmora::test::JournalComponents components(folder);
    try {
        components.open();
    } catch (const velmora::Error& e) {
        return e.message();
    }
    // An empty string means the window opened the journal, which unusableJournal treats as a
    // failed setup.
    return {};
}

} // namespace

// Runs the built tool as a separate process against journals made here and checks its exact
// output, exit codes and files; most slots share journal_, filled once, and the slots that write
// to it roll their change back.
class TestReportCommand : public QObject {
    Q_OBJECT
private slots:
    // QTest calls initTestCase before any test or data function, so the fixture's nine entries are
    // in place for every expected list and text below.
    void initTestCase() { fillFixture(journal_); }

    // The report as it reads, exact to the character.
    void reportText_data() {
        // Each row is the arguments after "report" and the whole expected output; reportText
        // appends the folder last.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        // 2026-12-16 is a Wednesday, so the week runs from Monday the 14th to Sunday the 20th and
        // holds two days with entries. With equal counts the day's summary lists #99, No theme,
        // then the Cyrillic names; the blank line inside the 20th's note is kept, indented two
        // spaces under its item.
        QTest::newRow("week, text") << QStringList{u"--lang"_s, u"en"_s, u"--week"_s, u"2026-12-16"_s}
                                    << u"# Journal: week 2026-12-14 to 2026-12-20\n"
                                       "\n"
                                       "## 2026-12-14, Monday\n"
                                       "\n"
                                       "- Проект: Отчёт за неделю\n"
                                       "- No theme: Ёлка 😀 на складе\n"
                                       "- #99: Тема пропала\n"
                                       "\n"
                                       "3 entries: #99 (1), No theme (1), Проект (1)\n"
                                       "\n"
                                       "## 2026-12-20, Sunday\n"
                                       "\n"
                                       "- Склад <b>&</b>: CSV, \"кавычки\"\n"
                                       "\n"
                                       "  после пустой строки\n"
                                       "\n"
                                       "1 entry: Склад <b>&</b> (1)\n"
                                       "\n"
                                       "## Totals\n"
                                       "\n"
                                       "4 entries on 2 days.\n"
                                       "\n"
                                       "- #99: 1\n"
                                       "- No theme: 1\n"
                                       "- Проект: 1\n"
                                       "- Склад <b>&</b>: 1\n"_s;
        // The same week reached from its Sunday. Markdown bolds each theme and puts a backslash
        // before '#', '<', '>' and '&' so they stay text, while the plain text format prints them
        // as they are.
        QTest::newRow("week, markdown") << QStringList{u"--lang"_s,   u"en"_s,     u"--format"_s,
                                                       u"markdown"_s, u"--week"_s, u"2026-12-20"_s}
                                        << u"# Journal: week 2026-12-14 to 2026-12-20\n"
                                           "\n"
                                           "## 2026-12-14, Monday\n"
                                           "\n"
                                           "- **Проект**: Отчёт за неделю\n"
                                           "- **No theme**: Ёлка 😀 на складе\n"
                                           "- **\\#99**: Тема пропала\n"
                                           "\n"
                                           "3 entries: \\#99 (1), No theme (1), Проект (1)\n"
                                           "\n"
                                           "## 2026-12-20, Sunday\n"
                                           "\n"
                                           "- **Склад \\<b\\>\\&\\</b\\>**: CSV, \"кавычки\"\n"
                                           "\n"
                                           "  после пустой строки\n"
                                           "\n"
                                           "1 entry: Склад \\<b\\>\\&\\</b\\> (1)\n"
                                           "\n"
                                           "## Totals\n"
                                           "\n"
                                           "4 entries on 2 days.\n"
                                           "\n"
                                           "- \\#99: 1\n"
                                           "- No theme: 1\n"
                                           "- Проект: 1\n"
                                           "- Склад \\<b\\>\\&\\</b\\>: 1\n"_s;
        // A note written with CR LF becomes a Markdown hard line break: a backslash ends the first
        // line and the second follows indented two spaces, so the note stays one list item.
        QTest::newRow("day, CR LF note, markdown line break")
            << QStringList{u"--lang"_s, u"en"_s, u"--day"_s, u"2026-12-01"_s, u"--format"_s, u"markdown"_s}
            << u"# Journal: 2026-12-01\n"
               "\n"
               "## 2026-12-01, Tuesday\n"
               "\n"
               "- **Клиент**: Строка 1\\\n"
               "  Строка 2\n"
               "- **No theme**: Задним числом\n"
               "\n"
               "2 entries: No theme (1), Клиент (1)\n"
               "\n"
               "## Totals\n"
               "\n"
               "2 entries on 1 day.\n"
               "\n"
               "- No theme: 1\n"
               "- Клиент: 1\n"_s;
        // The filters are named under the title. НЕДЕЛ matches неделю and неделя whatever the
        // letter case, and only Проект entries count, so two days of one entry each remain.
        QTest::newRow("theme and search filters")
            << QStringList{u"--lang"_s,     u"en"_s,      u"--from"_s, u"2026-11-01"_s, u"--to"_s,
                           u"2027-12-31"_s, u"--theme"_s, u"Проект"_s, u"--search"_s,   u"НЕДЕЛ"_s}
            << u"# Journal: 2026-11-01 to 2027-12-31\n"
               "\n"
               "Only theme “Проект” and notes holding “НЕДЕЛ”.\n"
               "\n"
               "## 2026-12-14, Monday\n"
               "\n"
               "- Проект: Отчёт за неделю\n"
               "\n"
               "1 entry: Проект (1)\n"
               "\n"
               "## 2026-12-21, Monday\n"
               "\n"
               "- Проект: Следующая неделя\n"
               "\n"
               "1 entry: Проект (1)\n"
               "\n"
               "## Totals\n"
               "\n"
               "2 entries on 2 days.\n"
               "\n"
               "- Проект: 2\n"_s;
        // A month with no entries still prints the title, a "No entries." line and zero totals,
        // with nothing between them.
        QTest::newRow("empty month") << QStringList{u"--lang"_s, u"en"_s, u"--month"_s, u"2026-10"_s}
                                     << u"# Journal: 2026-10\n"
                                        "\n"
                                        "No entries.\n"
                                        "\n"
                                        "## Totals\n"
                                        "\n"
                                        "0 entries on 0 days.\n"_s;
        // Without --lang the report comes out in Russian: the week becomes a range of day numbers
        // with an en dash, the weekday comes before the date, and counts take the Russian plural
        // forms, 1 запись and 3 записи.
        QTest::newRow("week, Russian text") << QStringList{u"--week"_s, u"2026-12-16"_s}
                                            << u"# Журнал: неделя 14–20 декабря 2026\n"
                                               "\n"
                                               "## Понедельник, 14 декабря 2026\n"
                                               "\n"
                                               "- Проект: Отчёт за неделю\n"
                                               "- Без темы: Ёлка 😀 на складе\n"
                                               "- #99: Тема пропала\n"
                                               "\n"
                                               "3 записи: #99 (1), Без темы (1), Проект (1)\n"
                                               "\n"
                                               "## Воскресенье, 20 декабря 2026\n"
                                               "\n"
                                               "- Склад <b>&</b>: CSV, \"кавычки\"\n"
                                               "\n"
                                               "  после пустой строки\n"
                                               "\n"
                                               "1 запись: Склад <b>&</b> (1)\n"
                                               "\n"
                                               "## Итого\n"
                                               "\n"
                                               "4 записи за 2 дня.\n"
                                               "\n"
                                               "- #99: 1\n"
                                               "- Без темы: 1\n"
                                               "- Проект: 1\n"
                                               "- Склад <b>&</b>: 1\n"_s;
        // The Russian Markdown form names both filters on one line in guillemets; theme names are
        // bold in the items but not in the per-day summaries or totals.
        QTest::newRow("month, Russian Markdown with filters")
            << QStringList{u"--month"_s, u"2026-12"_s, u"--format"_s, u"markdown"_s,
                           u"--theme"_s, u"Проект"_s,  u"--search"_s, u"НЕДЕЛ"_s}
            << u"# Журнал: декабрь 2026\n"
               "\n"
               "Только: тема «Проект», в заметке «НЕДЕЛ».\n"
               "\n"
               "## Понедельник, 14 декабря 2026\n"
               "\n"
               "- **Проект**: Отчёт за неделю\n"
               "\n"
               "1 запись: Проект (1)\n"
               "\n"
               "## Понедельник, 21 декабря 2026\n"
               "\n"
               "- **Проект**: Следующая неделя\n"
               "\n"
               "1 запись: Проект (1)\n"
               "\n"
               "## Итого\n"
               "\n"
               "2 записи за 2 дня.\n"
               "\n"
               "- Проект: 2\n"_s;
        // Zero takes the genitive plural in Russian: 0 записей, 0 дней.
        QTest::newRow("empty month, Russian") << QStringList{u"--month"_s, u"2026-10"_s}
                                              << u"# Журнал: октябрь 2026\n"
                                                 "\n"
                                                 "Записей нет.\n"
                                                 "\n"
                                                 "## Итого\n"
                                                 "\n"
                                                 "0 записей за 0 дней.\n"_s;
    }

    void reportText() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        // The folder comes after every option; err is compared first, so a failing run shows its
        // message before the exit code does.
        const Run run = runTool(QStringList{u"report"_s} + arguments + QStringList{journal_.folder()});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.code, 0);
        QCOMPARE(QString::fromUtf8(run.out), expected);
    }

    // Without a period, the week holding today.
    void defaultIsThisWeek() {
        // The second run uses --lang=en and a bare --week with no day, so it also shows that
        // --week without a value means the current week, giving the same bytes as giving no
        // period.
        const Run plain = runTool({u"report"_s, u"--lang"_s, u"en"_s, journal_.folder()});
        const Run week = runTool({u"report"_s, u"--week"_s, u"--lang=en"_s, journal_.folder()});
        QCOMPARE(plain.code, 0);
        // Built from QDate::currentDate in the test, so the tool's idea of today must agree with
        // the test's clock.
        QVERIFY(plain.out.startsWith(u"# Journal: %1\n"_s.arg(weekOf(QDate::currentDate())).toUtf8()));
        QCOMPARE(plain.out, week.out);
    }

    // Which entries each period and filter selects, in order (by day, then id).
    void selection_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QList<qint64>>("ids");
        // Entries 3, 4 and 5 are the three on Monday 2026-12-14; entries are ordered by day, then
        // id, which is why 9 follows 2 on 2026-12-01 in the rows below.
        QTest::newRow("day") << QStringList{u"--day"_s, u"2026-12-14"_s} << QList<qint64>{3, 4, 5};
        // A Monday starts its own week, 2026-11-30 to 2026-12-06: entry 1 on the 30th, then 2 and
        // 9 on 2026-12-01.
        QTest::newRow("week of a Monday") << QStringList{u"--week"_s, u"2026-11-30"_s} << QList<qint64>{1, 2, 9};
        // A Sunday ends its week, so 2026-12-20 reaches back to Monday the 14th: 3, 4 and 5, then
        // 6 on the 20th.
        QTest::newRow("week of a Sunday") << QStringList{u"--week"_s, u"2026-12-20"_s} << QList<qint64>{3, 4, 5, 6};
        QTest::newRow("month") << QStringList{u"--month"_s, u"2026-12"_s} << QList<qint64>{2, 9, 3, 4, 5, 6, 7};
        QTest::newRow("month=") << QStringList{u"--month=2027-01"_s} << QList<qint64>{8};
        QTest::newRow("from to") << QStringList{u"--from"_s, u"2026-11-30"_s, u"--to"_s, u"2026-12-01"_s}
                                 << QList<qint64>{1, 2, 9};
        // All nine fixture entries in day order; 8 comes last, the only one in 2027.
        QTest::newRow("all") << QStringList{u"--all"_s} << QList<qint64>{1, 2, 9, 3, 4, 5, 6, 7, 8};
        QTest::newRow("theme") << QStringList{u"--all"_s, u"--theme"_s, u"Клиент"_s} << QList<qint64>{2, 8};
        QTest::newRow("no theme") << QStringList{u"--all"_s, u"--theme"_s, u"Без темы"_s} << QList<qint64>{9, 4};
        QTest::newRow("theme with markup")
            << QStringList{u"--all"_s, u"--theme"_s, u"Склад <b>&</b>"_s} << QList<qint64>{6};
        // Letter case is ignored for Cyrillic too: ёЛКА finds the note Ёлка 😀 на складе, entry 4.
        QTest::newRow("search, Cyrillic case") << QStringList{u"--all"_s, u"--search"_s, u"ёЛКА"_s} << QList<qint64>{4};
        QTest::newRow("search, emoji") << QStringList{u"--all"_s, u"--search"_s, u"😀"_s} << QList<qint64>{4};
        // The search text may itself hold CR LF and then matches across the note's line break, in
        // entry 2.
        QTest::newRow("search, across a line break")
            << QStringList{u"--all"_s, u"--search"_s, u"строка 1\r\nстрока"_s} << QList<qint64>{2};
        // Quote, percent sign and SQL words are looked for as plain text in notes; no note holds
        // them, so nothing is selected.
        QTest::newRow("search, SQL is text")
            << QStringList{u"--all"_s, u"--search"_s, u"%' OR 1=1 --"_s} << QList<qint64>{};
        // е in the search also matches ё in a note: елк finds Ёлка, entry 4.
        QTest::newRow("search, е for ё") << QStringList{u"--all"_s, u"--search"_s, u"елк"_s} << QList<qint64>{4};
        QTest::newRow("search, ё for е") << QStringList{u"--all"_s, u"--search"_s, u"ОТЧЁТ ЗА"_s} << QList<qint64>{3};
        // Two --search options, one written with =, must both match the same note: only entry 2
        // holds both строка and 2.
        QTest::newRow("two searches") << QStringList{u"--all"_s, u"--search"_s, u"строка"_s, u"--search=2"_s}
                                      << QList<qint64>{2};
        // Every search must match, so a second one that no note shares with the first leaves
        // nothing.
        QTest::newRow("two searches, one unmatched")
            << QStringList{u"--all"_s, u"--search"_s, u"строка"_s, u"--search"_s, u"ёлка"_s} << QList<qint64>{};
        QTest::newRow("theme, letter case")
            << QStringList{u"--all"_s, u"--theme"_s, u"кЛИЕНТ"_s} << QList<qint64>{2, 8};
        QTest::newRow("theme, no theme in lower case")
            << QStringList{u"--all"_s, u"--theme"_s, u"без темы"_s} << QList<qint64>{9, 4};
        // #99 is a theme id that an entry uses but the Themes table lacks, so it selects entry 5;
        // a stored id such as #1 is refused in exitCodes.
        QTest::newRow("theme id that names no theme")
            << QStringList{u"--all"_s, u"--theme"_s, u"#99"_s} << QList<qint64>{5};
        // Period, theme and search combine: of December's Проект entries only entry 7 holds
        // следующая.
        QTest::newRow("theme and search")
            << QStringList{u"--month"_s, u"2026-12"_s, u"--theme"_s, u"Проект"_s, u"--search"_s, u"следующая"_s}
            << QList<qint64>{7};
    }
    void selection() {
        QFETCH(QStringList, arguments);
        QFETCH(QList<qint64>, ids);
        // JSON Lines give each entry's id on its own line, an easier read of the selection than
        // the report text; the period options come after the folder, so options are accepted there
        // too.
        const Run run = runTool(QStringList{u"export"_s, u"--format"_s, u"jsonl"_s, journal_.folder()} + arguments);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.code, 0);
        QList<qint64> read;
        // Splitting on '\n' leaves an empty last piece after the final newline, which is skipped;
        // an empty selection gives no lines at all.
        for (const QByteArray& line : run.out.split('\n')) {
            if (!line.isEmpty()) {
                read << QJsonDocument::fromJson(line).object().value(u"id"_s).toInteger();
            }
        }
        QCOMPARE(read, ids);
    }

    // Each line is one JSON object with exactly the entry's values.
    void jsonLines() {
        const Run run = runTool({u"export"_s, u"--format"_s, u"jsonl"_s, u"--all"_s, journal_.folder()});
        QCOMPARE(run.code, 0);
        QList<QByteArray> lines = run.out.split('\n');
        // The output must end in a newline: the piece after the last one is empty, and the other
        // nine are the entries.
        QCOMPARE(lines.takeLast(), QByteArray());
        QCOMPARE(lines.size(), 9);
        for (const QByteArray& line : lines) {
            QJsonParseError error{};
            const QJsonObject o = QJsonDocument::fromJson(line, &error).object();
            QCOMPARE(error.error, QJsonParseError::NoError);
            // QJsonObject::keys returns the keys sorted, so this checks which five keys appear,
            // not the order they are written in; undatedEntries compares a whole line and so pins
            // that order.
            QCOMPARE(o.keys(), (QStringList{u"date"_s, u"id"_s, u"note"_s, u"theme"_s, u"theme_id"_s}));
            // Fixture ids run from 1 to 9, so id - 1 indexes fixtureEntries; an id outside them
            // would throw from at() and fail the test.
            const auto& e =
                velmora::test::fixtureEntries().at(static_cast<std::size_t>(o.value(u"id"_s).toInteger() - 1));
            QCOMPARE(o.value(u"date"_s).toString(), e.date);
            QCOMPARE(o.value(u"note"_s).toString(), e.note);
            if (e.theme) {
                QCOMPARE(o.value(u"theme_id"_s).toInteger(), *e.theme);
            } else {
                QVERIFY(o.value(u"theme_id"_s).isNull());
            }
            // Only theme ids 1 to 3 are stored, so only they carry a name; entry 5's id 99 gives a
            // null theme beside theme_id 99, and no theme gives null in both.
            if (e.theme && *e.theme <= 3) {
                QCOMPARE(o.value(u"theme"_s).toString(),
                         velmora::test::fixtureThemes().at(static_cast<std::size_t>(*e.theme - 1)));
            } else {
                QVERIFY2(o.value(u"theme"_s).isNull(), line.constData());
            }
        }
    }

    // The file that Python's csv module reads back gives every value exactly, CR LF included.
    void csvRoundTrip() {
        QTemporaryDir out;
        const QString file = out.filePath(u"entries.csv"_s);
        // With -o the file gets everything and standard output stays empty.
        const Run run = runTool({u"export"_s, u"--format"_s, u"csv"_s, u"--all"_s, u"-o"_s, file, journal_.folder()});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.code, 0);
        QVERIFY(run.out.isEmpty());
        // The path travels on standard input, not on the command line; newline='' lets the csv
        // module keep CR LF inside quoted fields, and strict=True turns any malformed quoting into
        // an error and so an empty answer.
        const QByteArray parsed =
            runPython(u"import csv, json, sys\n"
                      "with open(sys.stdin.readline().strip(), newline='', encoding='utf-8') as f:\n"
                      "    print(json.dumps(list(csv.reader(f, strict=True))))\n"_s,
                      file.toUtf8() + '\n');
        QVERIFY(!parsed.isEmpty());
        const QJsonArray rows = QJsonDocument::fromJson(parsed).array();
        // A header row and the nine entries.
        QCOMPARE(rows.size(), 10);
        QCOMPARE(rows.at(0).toArray().toVariantList(), (QVariantList{u"id"_s, u"date"_s, u"theme"_s, u"note"_s}));
        const QList<qint64> order{1, 2, 9, 3, 4, 5, 6, 7, 8};
        for (qsizetype i = 0; i < order.size(); ++i) {
            const auto& e = velmora::test::fixtureEntries().at(static_cast<std::size_t>(order[i] - 1));
            // The CSV theme column is empty for no theme, the stored name for ids 1 to 3, and "#"
            // with the number otherwise, as in the report, where JSON writes null.
            const QString theme = !e.theme ? QString()
                                  : *e.theme <= 3
                                      ? velmora::test::fixtureThemes().at(static_cast<std::size_t>(*e.theme - 1))
                                      : u"#%1"_s.arg(*e.theme);
            QCOMPARE(rows.at(i + 1).toArray().toVariantList(),
                     (QVariantList{QString::number(e.id), e.date, theme, e.note}));
        }
        QFile bytes(file);
        QVERIFY(bytes.open(QIODevice::ReadOnly));
        // The raw bytes show what the parser hides: the header and rows end in CR LF, and the
        // first data row is entry 1 of 2026-11-30.
        QVERIFY(bytes.readAll().startsWith("id,date,theme,note\r\n1,2026-11-30,"));
    }

    // One page that needs nothing from outside: no scripts, no links, no fetches; the markup is balanced
    // and the journal's text is escaped.
    void htmlPage() {
        const Run run = runTool({u"export"_s, u"--format"_s, u"html"_s, u"--month"_s, u"2026-12"_s, journal_.folder()});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.code, 0);
        const QString page = QString::fromUtf8(run.out);
        QVERIFY(page.startsWith(u"<!DOCTYPE html>\n"_s));
        QVERIFY(page.contains(u"<svg xmlns=\"http://www.w3.org/2000/svg\""_s));
        // The only "://" allowed is the SVG namespace URI, which names the namespace and is not
        // fetched; any link, font or image address would raise the count.
        QCOMPARE(page.count(u"://"_s), 1); // the SVG namespace names, never fetches
        for (const QString& outside : {u"<script"_s, u"src="_s, u"<link"_s, u"url("_s, u"@import"_s}) {
            QVERIFY2(!page.contains(outside, Qt::CaseInsensitive), qPrintable(outside));
        }
        // The theme's markup arrives as text, so '<', '>' and '&' are entities and no literal <b>
        // appears anywhere in the page.
        QVERIFY(page.contains(u"Склад &lt;b&gt;&amp;&lt;/b&gt;"_s));
        QVERIFY(!page.contains(u"<b>"_s));
        // Quotes in notes become &quot;, and the note's blank line stays as two newlines in the
        // page.
        QVERIFY(page.contains(u"CSV, &quot;кавычки&quot;\n\nпосле пустой строки"_s));
        // December has entries on the 1st, 14th, 20th and 21st, one section each.
        QCOMPARE(page.count(u"<section class=\"day\">"_s), 4);
        // Without --lang the page is Russian, in its lang attribute as well as in the caption and
        // table headings.
        QVERIFY(page.contains(u"<html lang=\"ru\">"_s));
        QVERIFY(page.contains(u"<figcaption>Записи по темам, по дням</figcaption>"_s));
        QVERIFY(page.contains(u"<tr><th>Тема</th><th class=\"n\">Записей</th></tr>"_s));
        // One bar per day and theme: 7 entries on 4 days, no two of a theme on one day.
        QCOMPARE(page.count(u"<rect "_s), 7);
        // The checker keeps a stack of open tags. Elements that never close, the HTML void ones
        // and SVG line and rect, stay off it; a closing tag must match the top of the stack, and
        // the page passes when nothing is left open and no closing tag mismatched.
        const QByteArray check =
            runPython(u"import sys\n"
                      "from html.parser import HTMLParser\n"
                      "void = {'meta', 'br', 'img', 'input', 'link', 'hr', 'line', 'rect'}\n"
                      "class P(HTMLParser):\n"
                      "    def __init__(self):\n"
                      "        super().__init__(); self.stack = []; self.bad = []\n"
                      "    def handle_starttag(self, tag, attrs):\n"
                      "        if tag not in void: self.stack.append(tag)\n"
                      "    def handle_startendtag(self, tag, attrs): pass\n"
                      "    def handle_endtag(self, tag):\n"
                      "        if tag in void: return\n"
                      "        if not self.stack or self.stack[-1] != tag: self.bad.append(tag)\n"
                      "        else: self.stack.pop()\n"
                      "p = P(); p.feed(sys.stdin.read()); p.close()\n"
                      "print('ok' if not p.stack and not p.bad else 'unbalanced %r %r' % (p.stack, p.bad))\n"_s,
                      run.out);
        // The script prints ok or the open and mismatched tags, so a failure names them in the
        // comparison.
        QCOMPARE(check.trimmed(), QByteArray("ok"));

        // An empty period says so once, without an empty chart.
        const QString empty = QString::fromUtf8(
            runTool({u"export"_s, u"--format"_s, u"html"_s, u"--month"_s, u"2026-10"_s, journal_.folder()}).out);
        // Counting ignores case, so the phrase must appear once whether or not it starts a
        // sentence, and no figure element is written for an empty chart.
        QCOMPARE(empty.count(u"записей нет"_s, Qt::CaseInsensitive), 1);
        QVERIFY(!empty.contains(u"<figure"_s));

        // A week's chart keeps its empty days; the chart of every entry spans only the days that hold one.
        const QString week = QString::fromUtf8(
            runTool({u"export"_s, u"--format"_s, u"html"_s, u"--week"_s, u"2026-12-02"_s, journal_.folder()}).out);
        // The week of Wednesday 2026-12-02 runs from Monday 2026-11-30 to Sunday 2026-12-06; seven
        // centred labels mean each of its days has one, the five without entries included.
        QCOMPARE(week.count(u"text-anchor=\"middle\""_s), 7);
        const QString all =
            QString::fromUtf8(runTool({u"export"_s, u"--format"_s, u"html"_s, u"--all"_s, journal_.folder()}).out);
        // --all spans 2026-11-30 to 2027-01, two years, so each axis label carries its year, as
        // dd.MM.yyyy in Russian.
        QVERIFY(all.contains(u"Записи по темам, по дням"_s));
        // Each bar's title gives the day, the theme and its count.
        QVERIFY(all.contains(u"<title>30 ноября 2026: Проект, 1</title>"_s));
        // Years in the labels once the period spans two.
        QVERIFY(all.contains(u">30.11.2026</text>"_s));
        const QString english = QString::fromUtf8(
            runTool({u"export"_s, u"--format"_s, u"html"_s, u"--lang"_s, u"en"_s, u"--all"_s, journal_.folder()}).out);
        // English writes ISO dates in bar titles and axis labels alike, and English captions.
        QVERIFY(english.contains(u"<html lang=\"en\">"_s));
        QVERIFY(english.contains(u"<figcaption>Entries per theme per day</figcaption>"_s));
        QVERIFY(english.contains(u"<title>2026-11-30: Проект, 1</title>"_s));
        QVERIFY(english.contains(u">2026-11-30</text>"_s));
    }

    // Entries without a day are part of every entry, after the dated ones, and of no period.
    void undatedEntries() {
        // A journal of its own with three entries written by hand, two undated and one dated, so
        // the shared fixture keeps its counts.
        velmora::test::JournalFixture journal;
        journal.exec(u"INSERT INTO Themes (id, Name) VALUES (1, 'Проект');"
                     u"INSERT INTO Events (id, Theme, Date, Note) VALUES (1, NULL, NULL, 'без дня'),"
                     u"(2, 1, '2026-12-14', 'a'), (3, 1, NULL, 'c')"_s);
        // A failing run only warns, so the comparison that follows shows the output itself.
        const auto run = [&journal](const QStringList& arguments) {
            const Run r = runTool(arguments + QStringList{journal.folder()});
            if (r.code != 0 || !r.err.isEmpty()) {
                qWarning("%s", qPrintable(r.err));
            }
            return QString::fromUtf8(r.out);
        };
        // Undated entries come after every dated day under "No date"; they count as entries but
        // not as days, 3 entries on 1 day, and the totals put Проект with 2 before No theme with
        // 1.
        QCOMPARE(run({u"report"_s, u"--all"_s, u"--lang"_s, u"en"_s}), u"# Journal: all entries\n"
                                                                       "\n"
                                                                       "## 2026-12-14, Monday\n"
                                                                       "\n"
                                                                       "- Проект: a\n"
                                                                       "\n"
                                                                       "1 entry: Проект (1)\n"
                                                                       "\n"
                                                                       "## No date\n"
                                                                       "\n"
                                                                       "- No theme: без дня\n"
                                                                       "- Проект: c\n"
                                                                       "\n"
                                                                       "2 entries: No theme (1), Проект (1)\n"
                                                                       "\n"
                                                                       "## Totals\n"
                                                                       "\n"
                                                                       "3 entries on 1 day.\n"
                                                                       "\n"
                                                                       "- Проект: 2\n"
                                                                       "- No theme: 1\n"_s);
        // In CSV an undated entry leaves the date field empty and no theme leaves the theme field
        // empty; dated entry 2 comes first though its id is higher.
        QCOMPARE(run({u"export"_s, u"--format"_s, u"csv"_s, u"--all"_s}),
                 u"id,date,theme,note\r\n2,2026-12-14,Проект,a\r\n1,,,без дня\r\n3,,Проект,c\r\n"_s);
        // Search reaches undated entries too; JSON writes a missing date, theme and theme id as
        // null, with the keys in the order id, date, theme, theme_id, note.
        QCOMPARE(run({u"export"_s, u"--format"_s, u"jsonl"_s, u"--all"_s, u"--search"_s, u"ДНЯ"_s}),
                 u"{\"id\":1,\"date\":null,\"theme\":null,\"theme_id\":null,\"note\":\"без дня\"}\n"_s);
        const QString page = run({u"export"_s, u"--format"_s, u"html"_s, u"--all"_s});
        QCOMPARE(page.count(u"<section class=\"day\">"_s), 2);
        const qsizetype dated = page.indexOf(u"<h2>Понедельник, 14 декабря 2026</h2>"_s);
        // The dated day's heading must come before the Russian "no date" heading; dated > 0 also
        // shows that it was found.
        QVERIFY(dated > 0 && dated < page.indexOf(u"<h2>Без даты</h2>"_s));
        QCOMPARE(page.count(u"<rect "_s), 1); // the chart draws days only
        // A period never holds them.
        QCOMPARE(run({u"export"_s, u"--format"_s, u"csv"_s, u"--from"_s, u"0001-01-01"_s, u"--to"_s, u"9999-12-31"_s}),
                 u"id,date,theme,note\r\n2,2026-12-14,Проект,a\r\n"_s);
    }

    // UTF-8 cannot carry an unpaired surrogate: it comes out as U+FFFD and the user is told how many.
    void unpairedSurrogate() {
        // A fresh journal holding one entry with two lone surrogates between ordinary letters and
        // a proper pair.
        velmora::test::JournalFixture journal;
        {
            auto db = velmora::sqlite::Database::open(journal.path(), velmora::sqlite::OpenMode::ReadWrite);
            // The high surrogate is followed by 'b' and the low one preceded by 'b', so neither
            // has a partner: two are unpaired, while the emoji at the end is a proper pair and
            // must come through.
            velmora::test::addEntry(db, std::nullopt, u"2026-12-14"_s,
                                    u"a"_s + QChar(0xD83D) + u"b"_s + QChar(0xDE00) + u"😀"_s);
        }
        for (const QString& format : {u"csv"_s, u"jsonl"_s, u"html"_s}) {
            const Run run = runTool({u"export"_s, u"--format"_s, format, u"--all"_s, journal.folder()});
            QCOMPARE(run.code, 0);
            QVERIFY2(run.err.contains(u"warning: 2 unpaired surrogate"_s), qPrintable(run.err));
            // Each lone surrogate becomes U+FFFD in place; the letters around them and the emoji
            // stay whole.
            QVERIFY(QString::fromUtf8(run.out).contains(u"a\uFFFDb\uFFFD😀"_s));
        }
        // The workbook is zipped, so only the warning is checked for it.
        const Run xlsx = runTool({u"export"_s, u"--format"_s, u"xlsx"_s, u"--all"_s, journal.folder()});
        QCOMPARE(xlsx.code, 0);
        QVERIFY2(xlsx.err.contains(u"warning: 2 unpaired surrogate"_s), qPrintable(xlsx.err));
        // The shared fixture has no unpaired surrogate, so no warning may appear when there is
        // nothing to report.
        const Run clean = runTool({u"export"_s, u"--format"_s, u"csv"_s, u"--all"_s, journal_.folder()});
        QCOMPARE(clean.err, QString());
    }

    // A workbook goes to standard output (a pipe) as to -o FILE: the same entries, in the report's order.
    void xlsxToAPipeOrAFile() {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"out.xlsx"_s);
        const QStringList words{u"export"_s, u"--format"_s, u"xlsx"_s, u"--all"_s, journal_.folder()};
        // Without -o the workbook goes to standard output, which the runner reads through a pipe,
        // so it is written and not refused as on a terminal.
        const Run piped = runTool(words);
        QCOMPARE(piped.code, 0);
        QCOMPARE(piped.err, QString());
        QFile pipedFile(dir.filePath(u"piped.xlsx"_s));
        QVERIFY(pipedFile.open(QIODevice::WriteOnly));
        pipedFile.write(piped.out);
        pipedFile.close();
        const Run written = runTool(words + QStringList{u"-o"_s, file});
        QCOMPARE(written.code, 0);
        QVERIFY(written.out.isEmpty());
        for (const QString& path : {pipedFile.fileName(), file}) {
            QProcess unzip;
            // unzip -p prints the one worksheet member to its output without extracting anything,
            // the same member for both workbooks.
            unzip.start(u"unzip"_s, {u"-p"_s, path, u"xl/worksheets/sheet1.xml"_s});
            QVERIFY(unzip.waitForFinished(30000));
            QCOMPARE(unzip.exitCode(), 0);
            const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
            QList<qint64> ids;
            // Collects numeric values of column A cells in document order; the expected list holds
            // only the nine ids, so the header cell must not match this pattern.
            static const QRegularExpression idCell(u"<c r=\"A[0-9]+\"[^>]*><v>([0-9]+)</v>"_s);
            for (const auto& match : idCell.globalMatch(sheet)) {
                ids << match.captured(1).toLongLong();
            }
            QCOMPARE(ids, (QList<qint64>{1, 2, 9, 3, 4, 5, 6, 7, 8}));
            // The note with Cyrillic and an emoji is in the sheet XML as UTF-8 text.
            QVERIFY(sheet.contains(u"Ёлка 😀 на складе"_s));
        }
    }

    // A --theme that fits several themes but none exactly is refused with the names to choose from.
    void themeNamesSeveral() {
        velmora::test::JournalFixture journal;
        // Ёлки and Елки both equal елки once case is ignored and е is taken for ё; ЕЛКИ! does not,
        // because of the '!', so the message names just two themes.
        journal.exec(u"INSERT INTO Themes (Name) VALUES ('Ёлки'), ('Елки'), ('ЕЛКИ!')"_s);
        const Run run = runTool({u"report"_s, u"--all"_s, u"--theme"_s, u"елки"_s, journal.folder()});
        // Refused as bad usage, exit code 2, before any report is written.
        QCOMPARE(run.code, 2);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.contains(u"names several themes"_s) && run.err.contains(u"«Ёлки», «Елки»"_s),
                 qPrintable(run.err));
        // An exact label wins over the folded ones, so Елки selects its own theme and the run
        // succeeds.
        const Run exact = runTool({u"report"_s, u"--all"_s, u"--theme"_s, u"Елки"_s, journal.folder()});
        QCOMPARE(exact.code, 0);
    }

    // A report runs while another program holds a write transaction, and leaves its row alone.
    void besideAWriter() {
        // Opens the shared journal for writing and starts an immediate transaction with one
        // pending row on 2026-12-14.
        auto writer = velmora::sqlite::Database::open(journal_.path(), velmora::sqlite::OpenMode::ReadWrite);
        writer.exec(u"BEGIN IMMEDIATE; INSERT INTO Events (Date, Note) VALUES ('2026-12-14', 'pending')"_s);
        const Run run = runTool({u"report"_s, u"--day"_s, u"2026-12-14"_s, journal_.folder()});
        // The rollback comes before the checks: QCOMPARE returns from the slot on failure, and an
        // open transaction would be left on the shared journal for the slots after it.
        writer.exec(u"ROLLBACK"_s);
        QCOMPARE(run.code, 0);
        // The day's three fixture entries, counted in Russian; the pending fourth is not among
        // them.
        QVERIFY(QString::fromUtf8(run.out).contains(u"3 записи"_s));
        QVERIFY(!QString::fromUtf8(run.out).contains(u"pending"_s));
    }

    // Each row holds the arguments, the exit code, and text that must appear on standard output or
    // standard error. Usage mistakes exit with 2; a folder or output file that cannot be used
    // exits with 1.
    void exitCodes_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");
        const QString folder = journal_.folder();
        // Help exits with 0; exitCodes looks for its text on either stream.
        QTest::newRow("report help") << QStringList{u"report"_s, u"--help"_s} << 0
                                     << u"Usage: velmora-journal report"_s;
        QTest::newRow("export help") << QStringList{u"export"_s, u"-h"_s} << 0 << u"Usage: velmora-journal export"_s;
        // A day of the right form the calendar lacks is blamed on the day, not on how it is written.
        QTest::newRow("no such day") << QStringList{u"report"_s, u"--day"_s, u"2026-02-31"_s, folder} << 2
                                     << u"--day: there is no day 2026-02-31: 2026-02 has 28 days"_s;
        // 2024 is a leap year, so February has 29 days; the same check applies to the value of
        // --week.
        QTest::newRow("no such day in a leap year")
            << QStringList{u"report"_s, u"--week"_s, u"2024-02-30"_s, folder} << 2
            << u"--week: there is no day 2024-02-30: 2024-02 has 29 days"_s;
        QTest::newRow("no such month in a day")
            << QStringList{u"report"_s, u"--from"_s, u"2026-13-01"_s, u"--to"_s, u"2026-12-01"_s, folder} << 2
            << u"--from: 2026-13-01 has no month 13"_s;
        QTest::newRow("no year 0") << QStringList{u"report"_s, u"--day"_s, u"0000-01-01"_s, folder} << 2
                                   << u"--day: there is no year 0000"_s;
        QTest::newRow("not a day") << QStringList{u"report"_s, u"--day"_s, u"31.12.2026"_s, folder} << 2
                                   << u"--day: '31.12.2026' is not a day; write it as YYYY-MM-DD"_s;
        QTest::newRow("malformed week, no folder")
            << QStringList{u"report"_s, u"--week"_s, u"26-1-1"_s, folder} << 2 << u"--week: '26-1-1' is not a day"_s;
        QTest::newRow("malformed month, no folder") << QStringList{u"report"_s, u"--month"_s, u"2026-2"_s, folder} << 2
                                                    << u"--month: '2026-2' is not a month"_s;
        QTest::newRow("unknown language")
            << QStringList{u"report"_s, u"--lang"_s, u"de"_s, folder} << 2 << u"--lang: 'de' is not one of ru, en"_s;
        // The option is the last word, so it has no value at all.
        QTest::newRow("day without value") << QStringList{u"report"_s, u"--day"_s} << 2 << u"--day needs a value"_s;
        QTest::newRow("no such month") << QStringList{u"report"_s, u"--month=2026-13"_s, folder} << 2
                                       << u"--month: 2026-13 has no month 13"_s;
        // What looks like a period after --week or --month is its value, refused as a period, not
        // taken for a second folder.
        QTest::newRow("month by name") << QStringList{u"report"_s, u"--month"_s, u"декабрь"_s, folder} << 2
                                       << u"--month: 'декабрь' is not a month; write it as YYYY-MM"_s;
        QTest::newRow("month by short English name")
            << QStringList{u"export"_s, u"--month"_s, u"Dec"_s, folder} << 2 << u"--month: 'Dec' is not a month"_s;
        QTest::newRow("month with a dot") << QStringList{u"report"_s, u"--month"_s, u"12.2026"_s, folder} << 2
                                          << u"--month: '12.2026' is not a month"_s;
        QTest::newRow("week of a dotted day") << QStringList{u"report"_s, u"--week"_s, u"14.12.2026"_s, folder} << 2
                                              << u"--week: '14.12.2026' is not a day"_s;
        // A mistyped folder is named as such, not sent to init.
        QTest::newRow("no such folder") << QStringList{u"report"_s, folder + u"-typo"_s} << 1
                                        << u"There is no folder '%1-typo'; check its name"_s.arg(folder);
        // The journal file itself given where the folder is expected.
        QTest::newRow("a file for the folder")
            << QStringList{u"export"_s, u"--format"_s, u"csv"_s, journal_.path()} << 1 << u"is a file, not a folder"_s;
        QTest::newRow("from after to") << QStringList{u"report"_s, u"--from"_s,     u"2026-12-20"_s,
                                                      u"--to"_s,   u"2026-12-01"_s, folder}
                                       << 2 << u"--from 2026-12-20 is after --to 2026-12-01"_s;
        QTest::newRow("from alone") << QStringList{u"report"_s, u"--from"_s, u"2026-12-20"_s, folder} << 2
                                    << u"--from and --to go together"_s;
        QTest::newRow("two periods") << QStringList{u"report"_s, u"--week"_s, u"--month"_s, folder} << 2
                                     << u"choose one period"_s;
        QTest::newRow("unknown theme") << QStringList{u"report"_s, u"--theme"_s, u"проекты"_s, folder} << 2
                                       << u"the journal has no theme «проекты»"_s;
        // A stored theme must be named by its name; "#N" is only for ids no stored theme has.
        QTest::newRow("a stored theme's id")
            << QStringList{u"report"_s, u"--theme"_s, u"#1"_s, folder} << 2 << u"the journal has no theme «#1»"_s;
        QTest::newRow("unknown option") << QStringList{u"report"_s, u"--weak"_s, folder} << 2
                                        << u"unknown option '--weak'"_s;
        // The same folder twice still counts as two folders.
        QTest::newRow("two folders") << QStringList{u"report"_s, folder, folder} << 2 << u"one folder only"_s;
        QTest::newRow("report format") << QStringList{u"report"_s, u"--format"_s, u"csv"_s, folder} << 2
                                       << u"'csv' is not one of text, markdown"_s;
        QTest::newRow("export without format") << QStringList{u"export"_s, folder} << 2 << u"--format is needed"_s;
        // -o naming the journal file is refused as usage before anything is written.
        QTest::newRow("export over the journal")
            << QStringList{u"export"_s, u"--format"_s, u"csv"_s, u"-o"_s, journal_.path(), folder} << 2
            << u"is the journal itself"_s;
        // A target whose parent folder does not exist fails when writing, code 1, not as usage.
        QTest::newRow("export into a missing folder")
            << QStringList{u"export"_s, u"--format"_s, u"csv"_s, u"-o"_s, u"/no/such/folder/x.csv"_s, folder} << 1
            << u"Cannot write '/no/such/folder/x.csv'"_s;
    }
    void exitCodes() {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, says);
        const Run run = runTool(arguments);
        // Help goes to standard output and errors to standard error, so the text is looked for in
        // both; standard error is printed when it is absent.
        QVERIFY2((QString::fromUtf8(run.out) + run.err).contains(says), qPrintable(run.err));
        QCOMPARE(run.code, code);
        if (code != 0) {
            // A refused run must print nothing on standard output, so no partial report reaches a
            // pipe.
            QVERIFY(run.out.isEmpty());
        }
        // None of these runs changes the journal, the refused ones included: the shared fixture
        // still holds its nine entries.
        QCOMPARE(journal_.count(u"Events"_s), 9);
    }

    // A workbook is never poured onto a terminal: refused as bad usage, with the way out; a pipe
    // still gets it, and text formats still go to a terminal.
    void binaryToTerminal_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("starts"); // what standard output starts with
        const QStringList xlsx{u"export"_s, u"--format"_s, u"xlsx"_s, u"--all"_s};
        // On a terminal the tool's message is what the terminal shows, so standard output here
        // starts with it, and the code is 2.
        QTest::newRow("workbook to a terminal") << xlsx << true << 2 << QByteArray("velmora-journal: --format xlsx");
        // "-o -" names standard output, so it is refused on a terminal the same way.
        QTest::newRow("workbook to - on a terminal")
            << xlsx + QStringList{u"-o"_s, u"-"_s} << true << 2 << QByteArray("velmora-journal: --format xlsx");
        // Through a pipe the workbook is written as is; it starts with the ZIP signature, as an
        // xlsx file does.
        QTest::newRow("workbook to a pipe") << xlsx << false << 0 << QByteArray("PK\x03\x04");
        QTest::newRow("CSV to a terminal") << QStringList{u"export"_s, u"--format"_s, u"csv"_s, u"--all"_s} << true << 0
                                           << QByteArray("id,date,theme,note");
    }
    void binaryToTerminal() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, terminal);
        QFETCH(int, code);
        QFETCH(QByteArray, starts);
        arguments << journal_.folder();
        Run run{-1, {}, {}};
        if (terminal) {
            // script comes with util-linux; without it the terminal rows are skipped rather than
            // failed.
            if (QStandardPaths::findExecutable(u"script"_s).isEmpty()) {
                QSKIP("script (util-linux) is needed for a terminal");
            }
            // script runs the command on a pseudo-terminal, and copies what it shows to its own output.
            QStringList words{QString::fromUtf8(VELMORA_JOURNAL_TOOL)};
            for (const QString& word : arguments) {
                // Each argument is wrapped in single quotes for the shell that script starts; none
                // of these arguments holds a quote itself.
                words << u"'"_s + word + u"'"_s;
            }
            // -q drops script's own banner, -e returns the command's exit code, -c gives the
            // command line, and /dev/null takes the typescript, so only the copied terminal output
            // remains.
            const velmora::test::Run shown =
                velmora::test::run(u"script"_s, {u"-qec"_s, words.join(u' '), u"/dev/null"_s});
            run = {shown.code, shown.outBytes, shown.err};
        } else {
            run = runTool(arguments);
        }
        QVERIFY2(run.out.startsWith(starts), run.out.left(200).constData());
        QCOMPARE(run.code, code);
        if (code == 2) {
            // The refusal must show the way out, writing with -o FILE.
            QVERIFY(run.out.contains("-o FILE"));
        }
    }

    // A folder whose name is not valid UTF-8, named absolute or relative: the journal in exactly that
    // folder is read, and -o writes exactly the file named.
    void folderNamedWithAnyBytes_data() {
        QTest::addColumn<QString>("script");
        // printf makes the byte inside the shell, so no QString has to carry it; the relative name
        // resolves against the working folder that runInShell sets.
        QTest::newRow("report, relative")
            << u"exec \"$0\" report --lang en --day 2026-12-14 \"$(printf 'bad\\377dir')\""_s;
        // $PWD makes the same name absolute.
        QTest::newRow("report, absolute")
            << u"exec \"$0\" report --lang en --day 2026-12-14 \"$PWD/$(printf 'bad\\377dir')\""_s;
        QTest::newRow("export to stdout")
            << u"exec \"$0\" export --format jsonl --day 2026-12-14 \"$(printf 'bad\\377dir')\""_s;
        // -o names a file inside the byte-named folder, so the output path holds the same byte.
        QTest::newRow("export -o into it")
            << u"d=\"$(printf 'bad\\377dir')\"; exec \"$0\" export --format jsonl --day 2026-12-14 -o \"$d/out\" \"$d\""_s;
    }
    void folderNamedWithAnyBytes() {
        QFETCH(QString, script);
        // Made fresh for each row; made() tells whether the file system accepted such a name.
        const velmora::test::ByteNamedFolder byteNamed;
        QVERIFY(byteNamed.made());
        const QByteArray& folder = byteNamed.path();
        // The shared journal's bytes are copied as db.mdb into the new folder, read through raw
        // calls so no path needs decoding.
        const QByteArray journal = readBytes(QFile::encodeName(journal_.path()));
        QVERIFY(!journal.isEmpty());
        // O_EXCL makes the copy fail if a file is already there, and the single write must take
        // every byte.
        const int fd = ::open((folder + "/db.mdb").constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, journal.constData(), static_cast<std::size_t>(journal.size())), journal.size());
        QCOMPARE(::close(fd), 0);

        // Runs from the folder above the byte-named one, where the relative rows find it.
        const Run run = runInShell(byteNamed.top(), script);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.code, 0);
        // With -o the result is read from the file the script named, out inside the folder;
        // otherwise it is what the tool printed.
        const QByteArray written = script.contains(u"-o"_s) ? readBytes(folder + "/out") : run.out;
        // 2026-12-14 holds three entries, so the report and the three JSON lines both give at
        // least three newlines; finding the date shows the journal in that folder was read.
        QVERIFY2(written.contains("2026-12-14") && written.count('\n') >= 3, written.constData());
        if (script.contains(u"-o"_s)) {
            QVERIFY(run.out.isEmpty());
        }
    }

    // -o writes a FIFO and a character device in place and never replaces them; a regular file is
    // replaced whole (through a link, the file linked to), and - is standard output.
    void outputTargets_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("code");
        QTest::newRow("FIFO") << u"fifo"_s << 0;
        QTest::newRow("a null device") << u"null"_s << 0;
        QTest::newRow("a full device") << u"full"_s << 1;
        QTest::newRow("-") << u"-"_s << 0;
        QTest::newRow("a link to a file") << u"link"_s << 0;
    }
    void outputTargets() {
        QFETCH(QString, kind);
        QFETCH(int, code);
        const QStringList words{u"export"_s, u"--format"_s, u"csv"_s, u"--all"_s, journal_.folder()};
        // The same export on standard output is what every target must receive.
        const QByteArray expected = runTool(words).out;
        QVERIFY(expected.startsWith("id,date,theme,note\r\n"));

        QTemporaryDir dir;
        // "-" is passed as it stands; every other kind gets a path named target in a temporary
        // folder.
        const QString target = kind == u"-"_s ? kind : dir.filePath(u"target"_s);
        const QByteArray path = QFile::encodeName(target);
        int reader = -1;
        if (kind == u"fifo"_s) {
            QCOMPARE(::mkfifo(path.constData(), 0600), 0);
            // A reader first, so the tool's open does not wait; the output fits the pipe's buffer.
            reader = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            QVERIFY(reader >= 0);
        } else if (kind == u"null"_s || kind == u"full"_s) {
            // A node of its own in the temporary folder: the machine's /dev is never touched.
            const dev_t device = ::makedev(1, kind == u"null"_s ? 3 : 7);
            // Making a device node needs privilege; where that fails the test is skipped with the
            // reason.
            if (::mknod(path.constData(), S_IFCHR | 0600, device) != 0) {
                QSKIP(qPrintable(
                    u"cannot make a device node here: %1"_s.arg(QString::fromLocal8Bit(std::strerror(errno)))));
            }
            // A temporary folder mounted without device support lets the node exist but refuses to
            // open it, so this is probed before the tool runs.
            const int probe = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
            if (probe < 0) {
                QSKIP("device nodes cannot be opened in the temporary folder (mounted nodev)");
            }
            ::close(probe);
        } else if (kind == u"link"_s) {
            QFile old(dir.filePath(u"old.csv"_s));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old\n");
            old.close();
            // The file linked to gets mode 0640, owner read and write plus group read, so the test
            // can see later that the tool kept it.
            QVERIFY(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
            // The link's target is relative, old.csv in the same folder, so the tool must follow
            // it to the file beside it.
            QVERIFY(QFile::link(u"old.csv"_s, target));
        }
        struct stat before {};
        // lstat looks at the path itself, the link for the link row, not at what it points to; "-"
        // has no path to look at.
        QVERIFY(kind == u"-"_s || ::lstat(path.constData(), &before) == 0);

        // mid(0, 4) keeps export --format csv --all and drops the folder, so -o target comes
        // before the folder.
        const Run run = runTool(words.mid(0, 4) + QStringList{u"-o"_s, target, journal_.folder()});
        QCOMPARE(run.code, code);
        if (code != 0) {
            QVERIFY2(run.err.contains(u"Cannot write"_s), qPrintable(run.err));
        } else {
            QCOMPARE(run.err, QString());
        }
        if (kind == u"-"_s) {
            QCOMPARE(run.out, expected);
            return;
        }
        QVERIFY(run.out.isEmpty());
        struct stat after {};
        QCOMPARE(::lstat(path.constData(), &after), 0);
        // Same type, inode and device number after the run: the path was written in place, never
        // removed and made again.
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_rdev, before.st_rdev);
        if (kind == u"fifo"_s) {
            // One byte more than expected is asked for, so a single read shows whether the tool
            // wrote anything beyond the export.
            QByteArray read(expected.size() + 1, '\0');
            const ssize_t n = ::read(reader, read.data(), static_cast<std::size_t>(read.size()));
            ::close(reader);
            QCOMPARE(read.left(n), expected);
        } else if (kind == u"link"_s) {
            QCOMPARE(readBytes(QFile::encodeName(dir.filePath(u"old.csv"_s))), expected);
            struct stat file {};
            QCOMPARE(::stat(QFile::encodeName(dir.filePath(u"old.csv"_s)).constData(), &file), 0);
            // Writing through the link keeps the mode of the file it reaches, 0640.
            QCOMPARE(file.st_mode & 07777, 0640u);
            // Only the old file and the link remain, so nothing else is left behind in the folder.
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                     (QStringList{u"old.csv"_s, u"target"_s}));
        }
    }

    // A failed write is a failure: a full disk gives exit code 1 and says so.
    void fullDisk() {
        QProcess tool;
        // Every write to /dev/full fails for lack of space, so the tool cannot put out any of its
        // output.
        tool.setStandardOutputFile(u"/dev/full"_s);
        tool.start(QString::fromUtf8(VELMORA_JOURNAL_TOOL),
                   {u"export"_s, u"--format"_s, u"jsonl"_s, u"--all"_s, journal_.folder()});
        QVERIFY(tool.waitForFinished(30000));
        // Exit code 1 and a message, not a silent success.
        QCOMPARE(tool.exitCode(), 1);
        QVERIFY(QString::fromUtf8(tool.readAllStandardError()).contains(u"Cannot write the output"_s));
    }

    // A journal the window cannot open gets the window's own message here, with exit code 1.
    void unusableJournal_data() {
        // Each kind builds a different journal that the window refuses; the tool must repeat the
        // window's message.
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << u"missing"_s;
        QTest::newRow("a folder") << u"folder"_s;
        QTest::newRow("not a database") << u"garbage"_s;
        QTest::newRow("truncated") << u"truncated"_s;
        QTest::newRow("no Events table") << u"no events"_s;
        QTest::newRow("an Access journal") << u"access"_s;
    }
    void unusableJournal() {
        QFETCH(QString, kind);
        // The flag is true only for the truncated and no events kinds, the two built from a
        // working journal.
        velmora::test::JournalFixture journal(kind == u"truncated"_s || kind == u"no events"_s);
        const QString path = journal.path();
        // The folder kind puts a folder where the journal file is expected; the missing kind
        // creates nothing at all.
        if (kind == u"folder"_s) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == u"garbage"_s) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // 4096 bytes of 'x' where the database file should be.
            file.write(QByteArray(4096, 'x'));
        } else if (kind == u"truncated"_s) {
            fillFixture(journal);
            // The filled journal cut down to its first 3000 bytes.
            QVERIFY(QFile::resize(path, 3000));
        } else if (kind == u"no events"_s) {
            journal.exec(u"DROP TABLE Events"_s);
        } else if (kind == u"access"_s) {
            // VELMORA_FIXTURES is the shared fixtures folder; the file is linked into place, not
            // copied.
            const QString fixture = QString::fromUtf8(VELMORA_FIXTURES) + u"/access-journal.mdb"_s;
            if (!QFile::exists(fixture)) {
                QSKIP("the shared fixture access-journal.mdb is absent (expected in ../shared/fixtures beside the "
                      "clone)");
            }
            QVERIFY(QFile::link(fixture, path));
        }
        // The expected text comes from the window's own open, so it follows any change to that
        // message.
        const QString message = programMessage(journal.folder());
        QVERIFY(!message.isEmpty());
        const Run run = runTool({u"report"_s, journal.folder()});
        // An unusable journal makes the run fail with code 1, not a usage error.
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err + u" | "_s + message));
        QVERIFY(run.out.isEmpty());
    }

private:
    // The shared journal with the fixture's entries, filled by initTestCase; slots that need other
    // contents make their own.
    velmora::test::JournalFixture journal_;
};

QTEST_GUILESS_MAIN(TestReportCommand)
#include "tst_reportcommand.moc"

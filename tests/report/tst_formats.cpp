// SPDX-License-Identifier: GPL-3.0-or-later
// The outputs' escaping, entry by entry: what a strict reader of each format gets back is the note as typed.
#include "report/formats.h"
#include "report/reportwords.h"
#include "report/svgchart.h"
#include "store/schema.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using velmora::report::Entry;

Q_DECLARE_METATYPE(velmora::report::Language)

namespace {

// The whole output of one format for one entry filed under "Проект" on 2026-12-14.
QByteArray writeOne(const QString& format, const QString& note) {
    velmora::report::ReadOptions options;
    options.title = u"2026-12-14"_s;
    options.format = format;
    options.language = velmora::report::Language::English;
    options.selection.from = options.selection.to = u"2026-12-14"_s;
    const QDate day(2026, 12, 14);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    velmora::report::Utf8Writer out(buffer);
    const auto writer = velmora::report::makeWriter(format, out, options, day, day);
    writer->begin();
    writer->entry(Entry{.id = 1, .themeId = 1, .themeName = u"Проект"_s, .date = u"2026-12-14"_s, .note = note});
    writer->end();
    out.flush();
    return buffer.data();
}

// The entry's item in a report: from its "- " to the blank line before the day's counts.
QString reportItem(const QString& format, const QString& note) {
    const QString report = QString::fromUtf8(writeOne(format, note));
    const qsizetype start = report.indexOf(u"Monday\n\n"_s);
    const qsizetype end = report.indexOf(u"\n1 entry"_s);
    return start < 0 || end < start ? report : report.mid(start + 8, end - start - 8);
}

// The whole output of one format for `entries`, all on 2026-12-14, in `language`.
QString writeAll(const QString& format, velmora::report::Language language, const std::vector<Entry>& entries,
                 const std::optional<QString>& theme = std::nullopt) {
    velmora::report::ReadOptions options;
    options.title = u"2026-12-14"_s;
    options.format = format;
    options.language = language;
    options.selection.from = options.selection.to = u"2026-12-14"_s;
    options.selection.theme = theme;
    const QDate day(2026, 12, 14);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    velmora::report::Utf8Writer out(buffer);
    const auto writer = velmora::report::makeWriter(format, out, options, day, day);
    writer->begin();
    for (const Entry& e : entries) {
        writer->entry(e);
    }
    writer->end();
    out.flush();
    return QString::fromUtf8(buffer.data());
}

Entry filed(qint64 id, const std::optional<QString>& theme, const QString& note = u"n"_s) {
    return Entry{.id = id,
                 .themeId = theme ? std::optional<qint64>(id) : std::nullopt,
                 .themeName = theme,
                 .date = u"2026-12-14"_s,
                 .note = note};
}

} // namespace

class TestFormats : public QObject {
    Q_OBJECT
private slots:
    // A CR or LF alone is a line break to a CSV reader too, and a semicolon or a TAB a separator to
    // some: the field must be quoted to keep it whole.
    void csvLineBreaks_data() {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QByteArray>("row");
        QTest::newRow("lone CR") << u"a\rb"_s << QByteArray("1,2026-12-14,Проект,\"a\rb\"\r\n");
        QTest::newRow("CR at the end") << u"ab\r"_s << QByteArray("1,2026-12-14,Проект,\"ab\r\"\r\n");
        QTest::newRow("lone LF") << u"a\nb"_s << QByteArray("1,2026-12-14,Проект,\"a\nb\"\r\n");
        // A spreadsheet's import takes these for separators too, by default.
        QTest::newRow("semicolon") << u"=СУММ(1;2)"_s << QByteArray("1,2026-12-14,Проект,\"=СУММ(1;2)\"\r\n");
        QTest::newRow("TAB") << u"a\tb"_s << QByteArray("1,2026-12-14,Проект,\"a\tb\"\r\n");
    }
    void csvLineBreaks() {
        QFETCH(QString, note);
        QFETCH(QByteArray, row);
        QCOMPARE(writeOne(u"csv"_s, note), QByteArray("id,date,theme,note\r\n") + row);
    }

    // Every control character is escaped: the line holds none of them raw and parses back to the exact note.
    void jsonControlCharacters_data() {
        QTest::addColumn<QString>("note");
        for (char16_t c = 0; c <= 0x1f; ++c) {
            QTest::addRow("U+%04X", unsigned{c}) << u"a"_s + QChar(c) + u"b"_s;
        }
        QTest::newRow("U+007F") << u"a\u007Fb"_s;
        QTest::newRow("all of them") << [] {
            QString all;
            for (char16_t c = 0; c <= 0x1f; ++c) {
                all += QChar(c);
            }
            return all + QChar(0x7f);
        }();
    }
    void jsonControlCharacters() {
        QFETCH(QString, note);
        QByteArray line = writeOne(u"jsonl"_s, note);
        QVERIFY(line.endsWith('\n'));
        line.chop(1);
        for (const char byte : line) {
            QVERIFY2(static_cast<unsigned char>(byte) >= 0x20 && byte != 0x7f, line.toHex().constData());
        }
        QJsonParseError error{};
        const QJsonObject entry = QJsonDocument::fromJson(line, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(entry.value(u"note"_s).toString(), note);
    }

    // Markup characters: the text report shows the note as typed; the Markdown report escapes them, so a
    // Markdown renderer shows the note literally, line by line.
    void markup_data() {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("markdown");
        QTest::newRow("emphasis") << u"*a* _b_ **c**"_s << u"\\*a\\* \\_b\\_ \\*\\*c\\*\\*"_s;
        QTest::newRow("code") << u"`x` ```"_s << u"\\`x\\` \\`\\`\\`"_s;
        QTest::newRow("links and images") << u"![i](u) [l](u)"_s << u"\\!\\[i\\](u) \\[l\\](u)"_s;
        QTest::newRow("html and entities") << u"<b>&amp; &#35;"_s << u"\\<b\\>\\&amp; \\&\\#35;"_s;
        QTest::newRow("heading") << u"# h"_s << u"\\# h"_s;
        QTest::newRow("quote") << u"> q"_s << u"\\> q"_s;
        QTest::newRow("table") << u"a | b"_s << u"a \\| b"_s;
        QTest::newRow("strikethrough") << u"~~s~~"_s << u"\\~\\~s\\~\\~"_s;
        QTest::newRow("backslash") << u"a\\*b"_s << u"a\\\\\\*b"_s;
        QTest::newRow("bullet -") << u"- x"_s << u"\\- x"_s;
        QTest::newRow("bullet +") << u"+ x"_s << u"\\+ x"_s;
        QTest::newRow("rule") << u"==="_s << u"\\==="_s;
        QTest::newRow("numbered .") << u"1. x"_s << u"1\\. x"_s;
        QTest::newRow("numbered )") << u"10) x"_s << u"10\\) x"_s;
        QTest::newRow("indented code") << u"    x"_s << u"&#32;&#32;&#32;&#32;x"_s;
        QTest::newRow("tab") << u"\tx"_s << u"&#9;x"_s;
        QTest::newRow("markup starting later lines")
            << u"x\n- y\r\n1. z\r# w"_s << u"x\\\n  \\- y\\\n  1\\. z\\\n  \\# w"_s;
    }
    void markup() {
        QFETCH(QString, note);
        QFETCH(QString, markdown);
        QString typed = note;
        typed.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n').replace(u"\n"_s, u"\n  "_s);
        QCOMPARE(reportItem(u"text"_s, note), u"- Проект: "_s + typed + u"\n"_s);
        QCOMPARE(reportItem(u"markdown"_s, note), u"- **Проект**: "_s + markdown + u"\n"_s);
    }

    // Russian counts take one of three forms by their last two digits.
    void russianPlural_data() {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("entries");
        QTest::addColumn<QString>("days");
        const QList<std::tuple<qint64, const char*, const char*>> cases{
            {0, "записей", "дней"},
            {1, "запись", "день"},
            {2, "записи", "дня"},
            {4, "записи", "дня"},
            {5, "записей", "дней"},
            {10, "записей", "дней"},
            {11, "записей", "дней"},
            {12, "записей", "дней"},
            {14, "записей", "дней"},
            {15, "записей", "дней"},
            {21, "запись", "день"},
            {22, "записи", "дня"},
            {25, "записей", "дней"},
            {101, "запись", "день"},
            {111, "записей", "дней"},
            {112, "записей", "дней"},
            {1004, "записи", "дня"},
            {-1, "запись", "день"},
            {-12, "записей", "дней"},
            {std::numeric_limits<qint64>::min(), "записей", "дней"},
            {std::numeric_limits<qint64>::max(), "записей", "дней"},
        };
        for (const auto& [n, entries, days] : cases) {
            QTest::addRow("%lld", static_cast<long long>(n))
                << n << QString::fromUtf8(entries) << QString::fromUtf8(days);
        }
    }
    void russianPlural() {
        using velmora::report::Language;
        using velmora::report::Noun;
        QFETCH(qint64, n);
        QFETCH(QString, entries);
        QFETCH(QString, days);
        const QString shown = velmora::report::number(Language::Russian, n); // see groupedDigits
        QCOMPARE(velmora::report::counted(Language::Russian, n, Noun::Entry), u"%1 %2"_s.arg(shown, entries));
        QCOMPARE(velmora::report::counted(Language::Russian, n, Noun::Day), u"%1 %2"_s.arg(shown, days));
    }

    // Counts group their digits: in Russian with a thin space that does not break, in English with
    // a comma.
    void groupedDigits_data() {
        using velmora::report::Language;
        QTest::addColumn<Language>("language");
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("shown");
        QTest::newRow("999") << Language::Russian << qint64{999} << u"999"_s;
        QTest::newRow("1312") << Language::Russian << qint64{1312} << u"1\u202F312"_s;
        QTest::newRow("a sheet's rows") << Language::Russian << qint64{1048575} << u"1\u202F048\u202F575"_s;
        QTest::newRow("negative") << Language::Russian << qint64{-100000} << u"-100\u202F000"_s;
        QTest::newRow("lowest") << Language::Russian << std::numeric_limits<qint64>::min()
                                << u"-9\u202F223\u202F372\u202F036\u202F854\u202F775\u202F808"_s;
        QTest::newRow("English") << Language::English << qint64{1312} << u"1,312"_s;
        QTest::newRow("English, a million") << Language::English << qint64{1000000} << u"1,000,000"_s;
    }
    void groupedDigits() {
        using velmora::report::Language;
        QFETCH(Language, language);
        QFETCH(qint64, n);
        QFETCH(QString, shown);
        QCOMPARE(velmora::report::number(language, n), shown);
    }

    // Entries none of which has a day are not counted "on 0 days".
    void undatedTotals() {
        using namespace velmora::report;
        QCOMPARE(totalsLine(Language::Russian, 3, 0), u"3 записи без даты."_s);
        QCOMPARE(totalsLine(Language::English, 1, 0), u"1 entry without a date."_s);
        QCOMPARE(totalsLine(Language::Russian, 0, 0), u"0 записей за 0 дней."_s);
        QCOMPARE(totalsLine(Language::Russian, 1312, 21), u"1\u202F312 записей за 21 день."_s);
    }

    // Headings in Russian: weekday and a month's genitive in a day, its nominative alone, spans that
    // name a month or a year once when they share it.
    void russianDates_data() {
        using velmora::report::PeriodKind;
        QTest::addColumn<int>("kind");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("title");
        QTest::newRow("day") << int(PeriodKind::Day) << QDate(2026, 12, 7) << QDate(2026, 12, 7) << u"7 декабря 2026"_s;
        QTest::newRow("week in a month") << int(PeriodKind::Week) << QDate(2026, 12, 14) << QDate(2026, 12, 20)
                                         << u"неделя 14–20 декабря 2026"_s;
        QTest::newRow("week across months") << int(PeriodKind::Week) << QDate(2026, 11, 30) << QDate(2026, 12, 6)
                                            << u"неделя 30 ноября — 6 декабря 2026"_s;
        QTest::newRow("week across years") << int(PeriodKind::Week) << QDate(2026, 12, 28) << QDate(2027, 1, 3)
                                           << u"неделя 28 декабря 2026 — 3 января 2027"_s;
        QTest::newRow("month") << int(PeriodKind::Month) << QDate(2026, 5, 1) << QDate(2026, 5, 31) << u"май 2026"_s;
        QTest::newRow("one-day range") << int(PeriodKind::Range) << QDate(2026, 3, 8) << QDate(2026, 3, 8)
                                       << u"8 марта 2026"_s;
        QTest::newRow("all") << int(PeriodKind::All) << QDate(1, 1, 1) << QDate(9999, 12, 31) << u"все записи"_s;
        // A year before 1000 as its number, where a locale's "yyyy" would pad it: 0033.
        QTest::newRow("day of an early year")
            << int(PeriodKind::Day) << QDate(33, 1, 5) << QDate(33, 1, 5) << u"5 января 33"_s;
        QTest::newRow("month of an early year")
            << int(PeriodKind::Month) << QDate(33, 1, 1) << QDate(33, 1, 31) << u"январь 33"_s;
    }
    void russianDates() {
        using namespace velmora::report;
        QFETCH(int, kind);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, title);
        QCOMPARE(periodTitle(Language::Russian, static_cast<PeriodKind>(kind), from, to), title);
    }

    // The day headings every Russian report uses, and the group of entries without a day.
    void russianDayHeadings() {
        using namespace velmora::report;
        QCOMPARE(dayHeading(Language::Russian, u"2026-12-07"_s), u"Понедельник, 7 декабря 2026"_s);
        QCOMPARE(dayHeading(Language::Russian, u"2027-01-03"_s), u"Воскресенье, 3 января 2027"_s);
        QCOMPARE(dayHeading(Language::Russian, u"2024-02-29"_s), u"Четверг, 29 февраля 2024"_s);
        QCOMPARE(dayHeading(Language::Russian, QString()), u"Без даты"_s);
        QCOMPARE(dayHeading(Language::English, QString()), u"No date"_s);
    }

    // A theme keeps its colour whatever else the period holds and whatever its rank; themes past
    // the eighth are one series that says how many; no two named themes look alike.
    void chartThemes() {
        using namespace velmora::report;
        const auto chart = [](const QList<std::pair<QString, int>>& themes) {
            SvgChart c(QDate(2026, 12, 1), QDate(2026, 12, 31), Language::Russian);
            for (const auto& [name, n] : themes) {
                for (int i = 0; i < n; ++i) {
                    c.add(u"2026-12-%1"_s.arg(i % 28 + 1, 2, 10, QChar(u'0')), name);
                }
            }
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            Utf8Writer out(buffer);
            c.write(out);
            out.flush();
            return QString::fromUtf8(buffer.data());
        };
        const auto fillOf = [](const QString& svg, const QString& theme) {
            const QRegularExpression bar(u"fill=\"(#[0-9a-f]{6})\"><title>[^<]*: "_s +
                                         QRegularExpression::escape(theme) + u", "_s);
            return bar.match(svg).captured(1);
        };
        const QString small = chart({{u"Проект"_s, 5}, {u"Склад"_s, 1}});
        const QString large = chart({{u"Кадры"_s, 9},
                                     {u"Склад"_s, 8},
                                     {u"Закупки"_s, 7},
                                     {u"Клиент"_s, 7},
                                     {u"Отчёты"_s, 6},
                                     {u"Обучение"_s, 6},
                                     {u"Ремонт"_s, 5},
                                     {u"Проект"_s, 4},
                                     {u"Поддержка"_s, 3},
                                     {u"Совещания"_s, 2},
                                     {u"Бухгалтерия"_s, 1}});
        QVERIFY(!fillOf(small, u"Проект"_s).isEmpty());
        QCOMPARE(fillOf(large, u"Проект"_s), fillOf(small, u"Проект"_s));
        QCOMPARE(fillOf(large, u"Склад"_s), fillOf(small, u"Склад"_s));

        const QRegularExpression item(
            u"<li><span class=\"swatch\" style=\"background:(#[0-9a-f]{6})\"></span>([^<]*)</li>"_s);
        QStringList colours;
        QStringList names;
        for (auto it = item.globalMatch(large); it.hasNext();) {
            const auto m = it.next();
            colours << m.captured(1);
            names << m.captured(2);
        }
        QCOMPARE(names.size(), 9);
        QCOMPARE(names.last(), u"другие (3 темы)"_s);
        QVERIFY(!names.contains(u"Поддержка"_s));
        colours.removeDuplicates();
        QCOMPARE(colours.size(), 9);
        QCOMPARE(large.count(u"Поддержка"_s), 0); // the small ones are counted, not named
    }

    // With many themes of like size, eight named ones and a grey rest would show the grey most of
    // all: the bars then count entries alone, and a second chart gives every theme's total, most
    // first, each named (a long name shortened, whole in the bar's title).
    void chartOfManyThemes() {
        using namespace velmora::report;
        SvgChart chart(QDate(2026, 12, 1), QDate(2026, 12, 31), Language::Russian);
        const QString longName = QString(45, u'Д') + u"😀"_s;
        QStringList names;
        for (int t = 0; t < 31; ++t) {
            names << (t == 30 ? longName : u"Тема %1"_s.arg(t, 2, 10, QChar(u'0')));
            for (int i = 0; i < 3 + (t == 7 ? 2 : 0); ++i) {
                chart.add(u"2026-12-%1"_s.arg((t + i) % 28 + 1, 2, 10, QChar(u'0')), names.back());
            }
        }
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        Utf8Writer out(buffer);
        chart.write(out);
        out.flush();
        const QString page = QString::fromUtf8(buffer.data());
        QVERIFY2(page.contains(u"<figcaption>Записи по дням</figcaption>"_s), qPrintable(page));
        QVERIFY(!page.contains(u"другие"_s));
        QVERIFY(!page.contains(u"class=\"legend\""_s));
        QVERIFY(page.contains(u"<figcaption>Записи по темам за период</figcaption>"_s));
        const QRegularExpression label(u"text-anchor=\"end\">([^<]*)</text><rect[^>]*><title>([^<]*)</title>"_s);
        QStringList shown;
        for (auto it = label.globalMatch(page); it.hasNext();) {
            const auto m = it.next();
            shown << m.captured(2);
            QVERIFY(m.captured(1).size() <= 32);
        }
        QCOMPARE(shown.size(), 31);
        QCOMPARE(shown.first(), u"Тема 07: 5"_s);
        QCOMPARE(shown.at(1), longName + u": 3"_s); // Д before Т
        QCOMPARE(shown.at(2), u"Тема 00: 3"_s);
        QCOMPARE(shown.last(), u"Тема 29: 3"_s);
        QVERIFY(page.contains(u">"_s + QString(31, u'Д') + u"\u2026</text>"_s));
    }

    // A chart told to fit, over entries read without a look at their range: a period of more than a
    // year spans the days holding entries, so every entry draws years, not millennia; a shorter one
    // keeps its empty days.
    void chartFitsItsEntries_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("days");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("firstBar");
        QTest::addColumn<int>("labels");
        QTest::newRow("every entry, two weeks of them")
            << QDate(1, 1, 1) << QDate(9999, 12, 31) << QStringList{u"2026-12-14"_s, u"2026-11-30"_s}
            << u"Записи по темам, по дням"_s << u"30 ноября 2026: Проект, 1"_s << 8;
        QTest::newRow("every entry, two years of them")
            << QDate(1, 1, 1) << QDate(9999, 12, 31) << QStringList{u"2025-01-15"_s, u"2026-12-14"_s}
            << u"Записи по темам, по неделям"_s << u"неделя с 13 января 2025: Проект, 1"_s << 10;
        QTest::newRow("a month keeps its empty days")
            << QDate(2026, 12, 1) << QDate(2026, 12, 31) << QStringList{u"2026-12-14"_s}
            << u"Записи по темам, по дням"_s << u"14 декабря 2026: Проект, 1"_s << 11;
    }
    void chartFitsItsEntries() {
        using namespace velmora::report;
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, days);
        QFETCH(QString, caption);
        QFETCH(QString, firstBar);
        QFETCH(int, labels);
        SvgChart chart(from, to, Language::Russian, true);
        for (const QString& day : days) {
            chart.add(day, u"Проект"_s);
        }
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        Utf8Writer out(buffer);
        chart.write(out);
        out.flush();
        const QString svg = QString::fromUtf8(buffer.data());
        QVERIFY2(svg.contains(u"<figcaption>"_s + caption + u"</figcaption>"_s), qPrintable(svg));
        QCOMPARE(svg.count(u"<rect "_s), days.size());
        QVERIFY2(svg.contains(u"<title>"_s + firstBar + u"</title>"_s), qPrintable(svg));
        QCOMPARE(svg.count(u"text-anchor=\"middle\""_s), labels);
    }

    // Every date label of the axis lies whole inside the chart at the printed size (16 px, the
    // widths of the page's font), the last one under the last bar included.
    void chartLabelsFit_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("last");
        QTest::newRow("61 months") << QDate(2021, 12, 1) << QDate(2026, 12, 31) << u"12.2026"_s;
        QTest::newRow("weeks over two years") << QDate(2025, 1, 6) << QDate(2026, 12, 6) << u"30.11.2026"_s;
        QTest::newRow("days") << QDate(2026, 12, 1) << QDate(2026, 12, 31) << u"31.12"_s;
    }
    void chartLabelsFit() {
        using namespace velmora::report;
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, last);
        SvgChart chart(from, to, Language::Russian);
        chart.add(to.toString(u"yyyy-MM-dd"_s), u"Проект"_s);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        Utf8Writer out(buffer);
        chart.write(out);
        out.flush();
        const QString svg = QString::fromUtf8(buffer.data());
        const QRegularExpression label(u"<text x=\"([0-9.]+)\"[^>]*text-anchor=\"middle\">([^<]*)</text>"_s);
        QString shown;
        for (auto it = label.globalMatch(svg); it.hasNext();) {
            const auto m = it.next();
            double em = 0;
            for (const QChar c : m.captured(2)) {
                em += c.isDigit() ? 0.556 : c == u'-' ? 0.333 : 0.278;
            }
            const double half = em * 16 / 2;
            const double x = m.captured(1).toDouble();
            QVERIFY2(x - half >= 0 && x + half <= 960, qPrintable(m.captured(0)));
            shown = m.captured(2);
        }
        QCOMPARE(shown, last);
    }

    // Names of equal counts in the order a Russian reader looks them up in, in every list of them:
    // Ё with Е, before Ж; letter case ignored.
    void namesInReadersOrder_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("pattern"); // captures one name in each match
        QTest::newRow("report's totals") << u"text"_s << u"(?m)^- ([^:]+): 1$"_s;
        QTest::newRow("report's day counts") << u"text"_s << u"(?:: |, )([^ (:]+) \\(1\\)"_s;
        QTest::newRow("page's totals") << u"html"_s << u"<tr><td>([^<]*)</td>"_s;
        QTest::newRow("chart's legend") << u"html"_s << u"</span>([^<]*)</li>"_s;
    }
    void namesInReadersOrder() {
        QFETCH(QString, format);
        QFETCH(QString, pattern);
        const QString written = writeAll(
            format, velmora::report::Language::Russian,
            {filed(1, u"Жук"_s), filed(2, u"Ёлка"_s), filed(3, u"Ель"_s), filed(4, u"банк"_s), filed(5, u"Арбуз"_s)});
        QStringList names;
        for (auto it = QRegularExpression(pattern).globalMatch(written); it.hasNext();) {
            names << it.next().captured(1);
        }
        QCOMPARE(names, (QStringList{u"Арбуз"_s, u"банк"_s, u"Ёлка"_s, u"Ель"_s, u"Жук"_s}));
    }

    // An English document is English throughout: an entry without a theme is "No theme" wherever
    // it is named, and a filter's words stand in English quotes.
    void englishThroughout_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("says");
        QTest::newRow("text") << u"text"_s
                              << QStringList{u"- No theme: n"_s, u"1 entry: No theme (1)"_s,
                                             u"Only theme “No theme”."_s};
        QTest::newRow("markdown") << u"markdown"_s << QStringList{u"- **No theme**: n"_s};
        QTest::newRow("html") << u"html"_s
                              << QStringList{u"<span class=\"theme none\">No theme</span>"_s,
                                             u"<tr><td>No theme</td>"_s, u"</span>No theme</li>"_s};
    }
    void englishThroughout() {
        QFETCH(QString, format);
        QFETCH(QStringList, says);
        const QString written = writeAll(format, velmora::report::Language::English, {filed(1, std::nullopt)},
                                         QString::fromUtf16(velmora::store::schema::kNoTheme));
        for (const QString& words : says) {
            QVERIFY2(written.contains(words), qPrintable(written));
        }
        QVERIFY2(!written.contains(QRegularExpression(u"[А-Яа-яЁё«»]"_s)), qPrintable(written));
    }

    // The value axis steps by 1, 2 or 5 times a power of ten, in at most five steps to the top.
    void axisSteps_data() {
        QTest::addColumn<qint64>("highest");
        QTest::addColumn<qint64>("step");
        QTest::newRow("nothing") << qint64{0} << qint64{1};
        QTest::newRow("1") << qint64{1} << qint64{1};
        QTest::newRow("5") << qint64{5} << qint64{1};
        QTest::newRow("6") << qint64{6} << qint64{2};
        QTest::newRow("10") << qint64{10} << qint64{2};
        QTest::newRow("11") << qint64{11} << qint64{5};
        QTest::newRow("26") << qint64{26} << qint64{10};
        QTest::newRow("99") << qint64{99} << qint64{20};
        QTest::newRow("101") << qint64{101} << qint64{50};
        QTest::newRow("4900") << qint64{4900} << qint64{1000};
        QTest::newRow("huge") << std::numeric_limits<qint64>::max() << qint64{2000000000000000000};
    }
    void axisSteps() {
        QFETCH(qint64, highest);
        QFETCH(qint64, step);
        QCOMPARE(velmora::report::axisStep(highest), step);
    }
};

QTEST_GUILESS_MAIN(TestFormats)
#include "tst_formats.moc"

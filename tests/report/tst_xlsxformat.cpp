// SPDX-License-Identifier: GPL-3.0-or-later
// The workbook read back as a spreadsheet program reads it: cell types, styles, panes, filters and sheets.
#include "report/xlsxformat.h"
#include "support/xlsxreadback.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using velmora::report::Entry;
using velmora::test::Cell;
using velmora::test::Sheet;
using velmora::test::Workbook;

Q_DECLARE_METATYPE(velmora::report::Language)

namespace {

class Written {
public:
    explicit Written(const std::vector<Entry>& entries, qint64 rowsPerSheet = velmora::report::kSheetDataRows,
                     velmora::report::Language language = velmora::report::Language::Russian, bool withPerson = false) {
        QFile file(dir_.filePath(u"out.xlsx"_s));
        if (!file.open(QIODevice::WriteOnly)) {
            return;
        }
        const auto writer = velmora::report::makeXlsxWriter(file, language, withPerson, rowsPerSheet);
        writer->begin();
        for (const Entry& e : entries) {
            writer->entry(e);
        }
        writer->end();
        replaced_ = writer->replaced();
        file.close();
        book_ = velmora::test::readWorkbook(file.fileName());
        if (file.open(QIODevice::ReadOnly)) {
            bytes_ = file.readAll();
        }
    }
    const Workbook& book() const { return book_; }
    const QByteArray& bytes() const { return bytes_; }
    qint64 replaced() const { return replaced_; }

private:
    QTemporaryDir dir_;
    Workbook book_;
    QByteArray bytes_;
    qint64 replaced_ = -1;
};

Entry entry(qint64 id, const QString& date, const QString& note, std::optional<QString> theme = u"Проект"_s) {
    return Entry{.id = id,
                 .themeId = theme ? std::optional<qint64>(1) : std::nullopt,
                 .themeName = theme,
                 .date = date,
                 .note = note};
}

} // namespace

class TestXlsxFormat : public QObject {
    Q_OBJECT
private slots:
    // Whatever a note starts with, it is a string cell holding the note: a spreadsheet never runs it.
    void notesStayText_data() {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<qint64>("replaced");
        QTest::newRow("Russian formula") << u"=СУММ(1;2) из окна"_s << u"=СУММ(1;2) из окна"_s << qint64{0};
        QTest::newRow("arithmetic") << u"=1+1"_s << u"=1+1"_s << qint64{0};
        QTest::newRow("plus") << u"+1"_s << u"+1"_s << qint64{0};
        QTest::newRow("minus") << u"-1"_s << u"-1"_s << qint64{0};
        QTest::newRow("at") << u"@x"_s << u"@x"_s << qint64{0};
        QTest::newRow("a number") << u"42"_s << u"42"_s << qint64{0};
        QTest::newRow("line breaks") << u"Строка 1\nСтрока 2\r\n\r\nпосле\rпустой"_s
                                     << u"Строка 1\nСтрока 2\n\nпосле\nпустой"_s << qint64{0};
        QTest::newRow("escape-like text") << u"_x0041_ _x00e9_"_s << u"_x005F_x0041_ _x005F_x00e9_"_s << qint64{0};
        QTest::newRow("markup") << u"<b>&amp;</b> \"x\""_s << u"<b>&amp;</b> \"x\""_s << qint64{0};
        QTest::newRow("emoji") << u"Ёлка 😀"_s << u"Ёлка 😀"_s << qint64{0};
        QTest::newRow("unpaired surrogates")
            << u"a"_s + QChar(0xD800) + u"b"_s + QChar(0xDC00) << u"a\uFFFDb\uFFFD"_s << qint64{2};
        QTest::newRow("control character") << u"a\u0001b"_s << u"a_x0001_b"_s << qint64{0};
        QTest::newRow("NUL does not end the note") << u"a"_s + QChar(0) + u"b"_s << u"a_x0000_b"_s << qint64{0};
    }
    void notesStayText() {
        QFETCH(QString, note);
        QFETCH(QString, stored);
        QFETCH(qint64, replaced);
        const Written written({entry(1, u"2026-12-14"_s, note)});
        QCOMPARE(written.book().sheets.size(), std::size_t{2});
        const Cell cell = written.book().sheets[0].cells.value(u"D2"_s);
        QVERIFY(cell.type == u"inlineStr"_s || cell.type == u"s"_s);
        QVERIFY(!cell.formula);
        // Text a reader would take for the format's escapes is escaped itself; see the escape-like row.
        QCOMPARE(cell.text, stored);
        QCOMPARE(written.replaced(), replaced);
    }

    // A theme's cell is made once and written for each of its entries: each shows the same text,
    // and an unpaired surrogate in it counts wherever it is written, as in any other cell.
    void themeCellsRepeat() {
        const QString broken = u"Про"_s + QChar(0xD800) + u"ект"_s;
        const Written written({entry(1, u"2026-12-14"_s, u"a"_s, broken), entry(2, u"2026-12-14"_s, u"b"_s, broken),
                               entry(3, u"2026-12-15"_s, u"c"_s, u"=1+1"_s),
                               entry(4, u"2026-12-15"_s, u"d"_s, broken)});
        const Sheet& rows = written.book().sheets[0];
        const QString shown = u"Про\uFFFDект"_s;
        QCOMPARE(rows.cells.value(u"C2"_s).text, shown);
        QCOMPARE(rows.cells.value(u"C3"_s).text, shown);
        QCOMPARE(rows.cells.value(u"C4"_s).text, u"=1+1"_s);
        QVERIFY(!rows.cells.value(u"C4"_s).formula);
        QCOMPARE(rows.cells.value(u"C5"_s).text, shown);
        QCOMPARE(written.replaced(), 4); // three entries, and the theme's month on the counts sheet
    }

    // A note of several lines gets a row tall enough to show them: a spreadsheet does not grow a
    // row for wrapped text by itself and would draw the note over the rows below.
    void rowHeights_data() {
        QTest::addColumn<QString>("note");
        QTest::addColumn<double>("height"); // 0: the sheet's default
        QTest::newRow("one short line") << u"Созвон"_s << 0.0;
        QTest::newRow("CR LF") << u"Созвон\r\nвторая строка"_s << 30.0;
        QTest::newRow("LF, CR and an empty line") << u"a\nb\rc\r\n\r\nd"_s << 75.0;
        QTest::newRow("a line wider than the column") << QString(250, u'x') << 45.0;
        QTest::newRow("more lines than a row can show") << QString(u"a\n"_s).repeated(100) << 409.0;
    }
    void rowHeights() {
        QFETCH(QString, note);
        QFETCH(double, height);
        const Written written({entry(1, u"2026-12-14"_s, note)});
        QCOMPARE(written.book().sheets[0].heights.value(2), height);
    }

    // Dates are numbers in the date style, an undated entry's date cell is empty and text that is
    // no day stays text; the header stays frozen and the filter spans the rows.
    void layout() {
        const Written written({entry(1, u"2026-12-14"_s, u"a"_s), entry(2, u"1900-03-01"_s, u"b"_s, std::nullopt),
                               entry(3, QString(), u"c"_s), entry(4, u"0001-01-01"_s, u"d"_s),
                               entry(5, u"не дата"_s, u"e"_s)});
        const Workbook& book = written.book();
        QCOMPARE(book.sheetNames, (QStringList{u"Записи"_s, u"По месяцам"_s}));
        const Sheet& rows = book.sheets[0];
        QCOMPARE(rows.cells.value(u"A1"_s).text, u"№"_s);
        QCOMPARE(rows.cells.value(u"B1"_s).text, u"Дата"_s);
        QCOMPARE(rows.cells.value(u"C1"_s).text, u"Тема"_s);
        QCOMPARE(rows.cells.value(u"D1"_s).text, u"Заметка"_s);
        QCOMPARE(rows.frozen, u"A2"_s);
        QCOMPARE(rows.filter, u"A1:D6"_s);

        const Cell day = rows.cells.value(u"B2"_s);
        QCOMPARE(day.type, QString());
        QCOMPARE(day.text, u"46370"_s); // days since 1899-12-30
        QCOMPARE(book.styleFormats.value(day.style), u"yyyy-mm-dd"_s);
        QCOMPARE(rows.cells.value(u"B3"_s).text, u"61"_s);
        QCOMPARE(rows.cells.value(u"C3"_s).text, u"Без темы"_s);
        QCOMPARE(rows.cells.value(u"A4"_s).text, u"3"_s);
        QCOMPARE(rows.cells.value(u"B4"_s).text, QString());
        QCOMPARE(rows.cells.value(u"B5"_s).text, u"0001-01-01"_s);
        QCOMPARE(rows.cells.value(u"B5"_s).type, u"inlineStr"_s);
        QCOMPARE(rows.cells.value(u"B6"_s).text, u"не дата"_s);
    }

    // Entries per theme per month: months in order, the undated last; within a month the themes in
    // Russian order (Ё with Е).
    void counts() {
        const Written written({entry(1, u"2026-11-30"_s, u"a"_s), entry(2, u"2026-12-01"_s, u"b"_s),
                               entry(3, u"2026-12-14"_s, u"c"_s), entry(4, u"2026-12-14"_s, u"d"_s, std::nullopt),
                               entry(5, QString(), u"e"_s), entry(6, u"2026-12-20"_s, u"f"_s, u"Ёлка"_s)});
        const Sheet& counts = written.book().sheets.at(1);
        QCOMPARE(counts.frozen, u"A2"_s);
        QCOMPARE(counts.filter, u"A1:C6"_s);
        const QStringList expected{u"46327|Проект|1"_s, u"46357|Без темы|1"_s, u"46357|Ёлка|1"_s, u"46357|Проект|2"_s,
                                   u"Без даты|Проект|1"_s};
        QStringList rows;
        for (int row = 2; row <= 6; ++row) {
            rows << u"%1|%2|%3"_s.arg(counts.cells.value(u"A%1"_s.arg(row)).text,
                                      counts.cells.value(u"B%1"_s.arg(row)).text,
                                      counts.cells.value(u"C%1"_s.arg(row)).text);
        }
        QCOMPARE(rows, expected);
        QCOMPARE(written.book().styleFormats.value(counts.cells.value(u"A2"_s).style), u"yyyy-mm"_s);
    }

    // Past the row limit the entries go on, in order, on further sheets, each with its header; the
    // counts come last.
    void overflow_data() {
        QTest::addColumn<int>("entries");
        QTest::addColumn<QStringList>("sheets");
        QTest::newRow("none") << 0 << QStringList{u"Записи"_s, u"По месяцам"_s};
        QTest::newRow("exactly full") << 2 << QStringList{u"Записи"_s, u"По месяцам"_s};
        QTest::newRow("one more") << 3 << QStringList{u"Записи"_s, u"Записи 2"_s, u"По месяцам"_s};
        QTest::newRow("three sheets") << 5 << QStringList{u"Записи"_s, u"Записи 2"_s, u"Записи 3"_s, u"По месяцам"_s};
    }
    void overflow() {
        QFETCH(int, entries);
        QFETCH(QStringList, sheets);
        std::vector<Entry> list;
        for (int i = 1; i <= entries; ++i) {
            list.push_back(entry(i, u"2026-12-%1"_s.arg(i, 2, 10, QChar(u'0')), u"n%1"_s.arg(i)));
        }
        const Written written(list, 2);
        QCOMPARE(written.book().sheetNames, sheets);
        QStringList ids;
        for (qsizetype s = 0; s + 1 < sheets.size(); ++s) {
            const Sheet& sheet = written.book().sheets[static_cast<std::size_t>(s)];
            QCOMPARE(sheet.cells.value(u"D1"_s).text, u"Заметка"_s);
            QCOMPARE(sheet.frozen, u"A2"_s);
            QVERIFY(!sheet.cells.contains(u"A4"_s));
            for (int row = 2; row <= 3; ++row) {
                if (sheet.cells.contains(u"A%1"_s.arg(row))) {
                    ids << sheet.cells.value(u"A%1"_s.arg(row)).text;
                }
            }
        }
        QStringList expected;
        for (int i = 1; i <= entries; ++i) {
            expected << QString::number(i);
        }
        QCOMPARE(ids, expected);
        const Sheet& counts = written.book().sheets.back();
        QCOMPARE(counts.cells.value(u"C2"_s).text, entries > 0 ? u"%1"_s.arg(entries) : QString());
    }

    // Printed, each sheet fits the paper's width, the entries across a landscape page, the header
    // row on every page and the page's number in the footer; printed grid lines keep notes of
    // different heights apart.
    void pageSetup_data() {
        QTest::addColumn<velmora::report::Language>("language");
        QTest::addColumn<QString>("paper"); // empty: the printer's own
        QTest::addColumn<QString>("footer");
        QTest::newRow("Russian") << velmora::report::Language::Russian << u"9"_s << u"&L&A&RСтраница &P из &N"_s;
        QTest::newRow("English") << velmora::report::Language::English << QString() << u"&L&A&RPage &P of &N"_s;
    }
    void pageSetup() {
        QFETCH(velmora::report::Language, language);
        QFETCH(QString, paper);
        QFETCH(QString, footer);
        const Written written(
            {entry(1, u"2026-12-14"_s, u"a"_s), entry(2, u"2026-12-14"_s, u"b"_s), entry(3, u"2026-12-15"_s, u"c"_s)},
            2, language);
        const Workbook& book = written.book();
        QCOMPARE(book.sheets.size(), std::size_t{3});
        for (std::size_t i = 0; i < book.sheets.size(); ++i) {
            const QHash<QString, QString>& page = book.sheets[i].page;
            const bool entries = i + 1 < book.sheets.size();
            QCOMPARE(page.value(u"pageSetup/orientation"_s), entries ? u"landscape"_s : u"portrait"_s);
            QCOMPARE(page.value(u"pageSetup/paperSize"_s), paper);
            QCOMPARE(page.value(u"pageSetUpPr/fitToPage"_s), u"1"_s);
            QCOMPARE(page.value(u"pageSetup/fitToWidth"_s, u"1"_s), u"1"_s);
            QCOMPARE(page.value(u"pageSetup/fitToHeight"_s), u"0"_s);
            QCOMPARE(page.value(u"pageMargins/left"_s), u"0.4"_s);
            QCOMPARE(page.value(u"pageMargins/bottom"_s), u"0.6"_s);
            QCOMPARE(page.value(u"printOptions/gridLines"_s), u"1"_s);
            QCOMPARE(page.value(u"oddFooter"_s), footer);
            const QString name = book.sheetNames[static_cast<qsizetype>(i)];
            // The sheet's name is quoted where it needs to be; none of these holds a quote.
            QCOMPARE(book.definedNames.value(u"_xlnm.Print_Titles|%1"_s.arg(i)).remove(u'\''), u"%1!$1:$1"_s.arg(name));
        }
    }

    // A team's workbook: each entry's person after №, as written (markup stays text), and counts per
    // month, person and theme; in English, every sheet name and heading is.
    void teamWorkbook() {
        using velmora::report::Language;
        std::vector<Entry> entries{entry(7, u"2026-11-30"_s, u"b1"_s), entry(3, u"2026-12-01"_s, u"a1"_s),
                                   entry(4, u"2026-12-01"_s, u"a2"_s, std::nullopt), entry(5, u"2026-12-02"_s, u"a3"_s),
                                   entry(9, u"2026-12-03"_s, u"b2"_s)};
        for (Entry& e : entries) {
            e.person = e.note.startsWith(u'a') ? u"<b>Ева</b> & \"Q\""_s : u"bob"_s;
        }
        const Written written(entries, velmora::report::kSheetDataRows, Language::English, true);
        const Workbook& book = written.book();
        QCOMPARE(book.sheetNames, (QStringList{u"Entries"_s, u"By month"_s}));
        const Sheet& rows = book.sheets.at(0);
        QStringList header;
        for (const QString& ref : {u"A1"_s, u"B1"_s, u"C1"_s, u"D1"_s, u"E1"_s}) {
            header << rows.cells.value(ref).text;
        }
        QCOMPARE(header, (QStringList{u"No."_s, u"Person"_s, u"Date"_s, u"Theme"_s, u"Note"_s}));
        QCOMPARE(rows.filter, u"A1:E6"_s);
        QCOMPARE(rows.cells.value(u"B2"_s).text, u"bob"_s);
        QCOMPARE(rows.cells.value(u"B3"_s).text, u"<b>Ева</b> & \"Q\""_s);
        QCOMPARE(rows.cells.value(u"C3"_s).text, u"46357"_s);
        QCOMPARE(rows.cells.value(u"D4"_s).text, u"No theme"_s);
        QCOMPARE(rows.cells.value(u"E6"_s).text, u"b2"_s);

        const Sheet& counts = book.sheets.at(1);
        QCOMPARE(counts.filter, u"A1:D5"_s);
        QStringList table;
        for (int row = 1; row <= 5; ++row) {
            QStringList cells;
            for (const QChar column : u"ABCD"_s) {
                cells << counts.cells.value(column + QString::number(row)).text;
            }
            table << cells.join(u'|');
        }
        QCOMPARE(table, (QStringList{u"Month|Person|Theme|Entries"_s, u"46327|bob|Проект|1"_s,
                                     u"46357|<b>Ева</b> & \"Q\"|No theme|1"_s, u"46357|<b>Ева</b> & \"Q\"|Проект|2"_s,
                                     u"46357|bob|Проект|1"_s}));
    }

    // A cell holds 32,767 characters: a longer note goes on in the next cells, whole, and no surrogate
    // pair is cut in two, so a cell shortened for a pair pushes the rest on, into one more cell if
    // need be. Lengths around each cell's end, with a pair on it or not.
    void longNote_data() {
        QTest::addColumn<qsizetype>("length");
        QTest::addColumn<QList<qsizetype>>("pairs"); // where each pair's first unit lies
        QTest::addColumn<QString>("filter");
        constexpr qsizetype cell = 32767;
        using Pairs = QList<qsizetype>;
        QTest::newRow("one cell, full") << cell << Pairs{} << u"A1:D2"_s;
        QTest::newRow("one unit more") << cell + 1 << Pairs{} << u"A1:E2"_s;
        QTest::newRow("two cells, full") << 2 * cell << Pairs{} << u"A1:E2"_s;
        QTest::newRow("two cells and one unit") << 2 * cell + 1 << Pairs{} << u"A1:F2"_s;
        QTest::newRow("pair ends a full cell") << cell << Pairs{cell - 2} << u"A1:D2"_s;
        QTest::newRow("pair ends the first cell") << cell + 1 << Pairs{cell - 2} << u"A1:E2"_s;
        QTest::newRow("pair across the first end, note ends with it") << cell + 1 << Pairs{cell - 1} << u"A1:E2"_s;
        QTest::newRow("pair across the first end, two cells' length") << 2 * cell << Pairs{cell - 1} << u"A1:F2"_s;
        QTest::newRow("pair across the first end, three cells' length") << 3 * cell << Pairs{cell - 1} << u"A1:G2"_s;
        QTest::newRow("pair across the second end") << 2 * cell + 1 << Pairs{2 * cell - 1} << u"A1:F2"_s;
        // The first cell, shortened, moves the second's end one unit back, onto the second pair.
        QTest::newRow("pairs across both ends") << 2 * cell << Pairs{cell - 1, 2 * cell - 2} << u"A1:F2"_s;
    }
    void longNote() {
        QFETCH(qsizetype, length);
        QFETCH(QList<qsizetype>, pairs);
        QFETCH(QString, filter);
        QString note(length, u'я');
        for (qsizetype i = 0; i < length; i += 1000) {
            // So that a cell moved or repeated does not read back the same.
            note[i] = QChar(static_cast<char16_t>(u'0' + i / 1000 % 10));
        }
        for (const qsizetype pair : pairs) {
            note[pair] = QChar(0xD83D);
            note[pair + 1] = QChar(0xDE00);
        }
        const Written written({entry(1, u"2026-12-14"_s, note)});
        const Sheet& sheet = written.book().sheets.at(0);
        QCOMPARE(sheet.filter, filter);
        QString joined;
        for (QChar column = u'D'; sheet.cells.contains(column + u"2"_s); column = QChar(column.unicode() + 1)) {
            const QString text = sheet.cells.value(column + u"2"_s).text;
            QVERIFY(!text.isEmpty() && text.size() <= 32767);
            QVERIFY(!text.front().isLowSurrogate() && !text.back().isHighSurrogate());
            joined += text;
        }
        QCOMPARE(joined.size(), note.size());
        QVERIFY(joined == note);
        QCOMPARE(written.replaced(), 0);
    }
};

QTEST_GUILESS_MAIN(TestXlsxFormat)
#include "tst_xlsxformat.moc"

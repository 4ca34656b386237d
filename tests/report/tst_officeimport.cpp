// SPDX-License-Identifier: GPL-3.0-or-later
// The CSV export opened by an office suite's spreadsheet as its import dialog reads it by default:
// Tab, comma and semicolon all separate fields, so a note holding a semicolon or a TAB must come
// back whole, in its own cell. One conversion per run; each row of the table is one entry.
#include "report/formats.h"
#include "support/processrun.h"
#include "support/xlsxreadback.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;
using velmora::report::Entry;

namespace {

struct Case {
    const char* name;
    QString theme;
    QString note;
};

// A note starting with '=' is run as a formula by the import whatever the quoting, so that row
// only shows the note is not cut at its semicolon.
const std::vector<Case>& cases() {
    static const std::vector<Case> list{
        {"plain", u"Проект"_s, u"Созвон с клиентом"_s},
        {"formula", u"Проект"_s, u"=СУММ(1;2) из окна"_s},
        {"semicolon", u"Проект"_s, u"купить: бумагу; картридж"_s},
        {"semicolons only", u"Проект"_s, u";;"_s},
        {"semicolon at the ends", u"Проект"_s, u";начало и конец;"_s},
        {"TAB", u"Проект"_s, u"столбец\tстолбец"_s},
        {"TAB at the start", u"Проект"_s, u"\tотступ"_s},
        {"all separators and quotes", u"Проект"_s, u"a;b,c\t\"d\""_s},
        {"theme with a semicolon", u"Склад; офис"_s, u"полка 3"_s},
        {"theme with a TAB", u"Склад\tофис"_s, u"полка 4"_s},
    };
    return list;
}

QString cellText(const velmora::test::Sheet& sheet, QChar column, int row) {
    return sheet.cells.value(column + QString::number(row)).text;
}

} // namespace

class TestOfficeImport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        const QString office = QStandardPaths::findExecutable(u"soffice"_s);
        if (office.isEmpty()) {
            QSKIP("soffice is not installed (libreoffice-calc-nogui)");
        }
        QVERIFY(dir_.isValid());
        velmora::report::ReadOptions options;
        options.format = u"csv"_s;
        QFile csv(dir_.filePath(u"entries.csv"_s));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        {
            velmora::report::Utf8Writer out(csv);
            const QDate day(2026, 12, 14);
            const auto writer = velmora::report::makeWriter(u"csv"_s, out, options, day, day);
            writer->begin();
            qint64 id = 0;
            for (const Case& c : cases()) {
                ++id;
                writer->entry(
                    Entry{.id = id, .themeId = 1, .themeName = c.theme, .date = u"2026-12-14"_s, .note = c.note});
            }
            writer->end();
            out.flush();
        }
        csv.close();
        // A profile of its own: the user's may be locked by a running office, and its settings
        // would change the defaults tested here.
        const velmora::test::Run converted = velmora::test::run(
            office,
            {u"-env:UserInstallation="_s + QUrl::fromLocalFile(dir_.filePath(u"profile"_s)).toString(), u"--headless"_s,
             u"--norestore"_s,
             // Tab, comma and semicolon as separators, '"' quotes, UTF-8, from line 1: the dialog's defaults.
             u"--infilter=CSV Text - txt - csv (StarCalc):9/44/59,34,76,1"_s, u"--convert-to"_s, u"xlsx"_s,
             u"--outdir"_s, dir_.path(), csv.fileName()},
            QProcessEnvironment::systemEnvironment(), 180000);
        QCOMPARE(converted.code, 0);
        book_ = velmora::test::readWorkbook(dir_.filePath(u"entries.xlsx"_s));
        QCOMPARE(book_.sheets.size(), std::size_t{1});
        const velmora::test::Sheet& sheet = book_.sheets[0];
        QCOMPARE(cellText(sheet, u'D', 1), u"note"_s);
    }

    void fieldsStayWhole_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("note");
        int row = 1;
        for (const Case& c : cases()) {
            QTest::newRow(c.name) << ++row << c.theme << c.note;
        }
    }
    void fieldsStayWhole() {
        QFETCH(int, row);
        QFETCH(QString, theme);
        QFETCH(QString, note);
        const velmora::test::Sheet& sheet = book_.sheets.at(0);
        QCOMPARE(cellText(sheet, u'A', row), QString::number(row - 1));
        QCOMPARE(cellText(sheet, u'C', row), theme);
        // Nothing spills past the note's column.
        QVERIFY2(!sheet.cells.contains(u"E%1"_s.arg(row)), qPrintable(cellText(sheet, u'E', row)));
        if (note.startsWith(u'=')) {
            QVERIFY(sheet.cells.value(u"D%1"_s.arg(row)).formula);
        } else {
            QCOMPARE(cellText(sheet, u'D', row), note);
        }
    }

private:
    QTemporaryDir dir_;
    velmora::test::Workbook book_;
};

QTEST_GUILESS_MAIN(TestOfficeImport)
#include "tst_officeimport.moc"

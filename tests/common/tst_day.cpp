// SPDX-License-Identifier: GPL-3.0-or-later
// The journal's days: the one parser every layer reads a day with, and the one way one is written.
#include "common/day.h"

#include <QTest>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using velmora::Day;
using velmora::DayDigits;

class TestDay : public QObject {
    Q_OBJECT
private slots:
    // The shape is checked first (its number keeps the text's order for the reader's sort), then
    // the calendar. Every reader of a day used to hold its own copy of these rules; where the
    // copies differed (the store's took a minus sign for a year before 1), the strict rule holds.
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number"); // -1: not of the shape
        QTest::addColumn<QDate>("day");  // invalid: no day
        QTest::newRow("a day") << u"2026-12-14"_s << 20261214 << QDate(2026, 12, 14);
        QTest::newRow("leap day") << u"2024-02-29"_s << 20240229 << QDate(2024, 2, 29);
        QTest::newRow("leap century") << u"2000-02-29"_s << 20000229 << QDate(2000, 2, 29);
        QTest::newRow("first") << u"0001-01-01"_s << 10101 << QDate(1, 1, 1);
        QTest::newRow("last") << u"9999-12-31"_s << 99991231 << QDate(9999, 12, 31);
        QTest::newRow("year 0") << u"0000-12-31"_s << 1231 << QDate();
        QTest::newRow("no leap day") << u"2026-02-29"_s << 20260229 << QDate();
        QTest::newRow("no leap day in 2100") << u"2100-02-29"_s << 21000229 << QDate();
        QTest::newRow("month 13") << u"2026-13-01"_s << 20261301 << QDate();
        QTest::newRow("day 0") << u"2026-12-00"_s << 20261200 << QDate();
        QTest::newRow("day 31 of a 30-day month") << u"2026-11-31"_s << 20261131 << QDate();
        QTest::newRow("short") << u"2026-1-14"_s << -1 << QDate();
        QTest::newRow("slashes") << u"2026/12/14"_s << -1 << QDate();
        QTest::newRow("letter for a digit") << u"2O26-12-14"_s << -1 << QDate();
        QTest::newRow("plus sign") << u"+026-12-14"_s << -1 << QDate();
        QTest::newRow("minus sign, year before 1") << u"-0001-01-01"_s << -1 << QDate();
        QTest::newRow("sign inside") << u"2026-+3-14"_s << -1 << QDate();
        QTest::newRow("blank inside") << u"2026- 3-14"_s << -1 << QDate();
        QTest::newRow("blank before") << u" 2026-12-14"_s << -1 << QDate();
        QTest::newRow("blank after") << u"2026-12-14 "_s << -1 << QDate();
        QTest::newRow("five-digit year") << u"10000-01-01"_s << -1 << QDate();
        QTest::newRow("other digits") << u"２０２６-12-14"_s << -1 << QDate();
        QTest::newRow("time after") << u"2026-12-14 10:00"_s << -1 << QDate();
        QTest::newRow("empty") << QString() << -1 << QDate();
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(int, number);
        QFETCH(QDate, day);
        const auto digits = DayDigits::read(text);
        QCOMPARE(digits ? digits->number() : -1, number);
        const auto parsed = Day::parse(text);
        QCOMPARE(parsed ? parsed->date() : QDate(), day);
        QCOMPARE(velmora::parseDay(text), day);
        if (parsed) {
            QCOMPARE(parsed->text(), text); // written back as it was read
        }
    }

    // A date becomes a day only inside the years 1 to 9999, written with every leading zero; a date
    // beyond them comes nearest to the calendar's first or last day.
    void fromDate_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text"); // empty: no day
        QTest::addColumn<QString>("nearest");
        QTest::newRow("a day") << QDate(2026, 3, 31) << u"2026-03-31"_s << u"2026-03-31"_s;
        QTest::newRow("first") << QDate(1, 1, 1) << u"0001-01-01"_s << u"0001-01-01"_s;
        QTest::newRow("last") << QDate(9999, 12, 31) << u"9999-12-31"_s << u"9999-12-31"_s;
        QTest::newRow("three-digit year") << QDate(999, 9, 9) << u"0999-09-09"_s << u"0999-09-09"_s;
        QTest::newRow("year 10000") << QDate(10000, 1, 2) << QString() << u"9999-12-31"_s;
        QTest::newRow("before year 1") << QDate(-1, 12, 31) << QString() << u"0001-01-01"_s;
        QTest::newRow("far before") << QDate(-4000, 1, 1) << QString() << u"0001-01-01"_s;
    }
    void fromDate() {
        QFETCH(QDate, date);
        QFETCH(QString, text);
        QFETCH(QString, nearest);
        const auto day = Day::from(date);
        QCOMPARE(day ? day->text() : QString(), text);
        QCOMPARE(Day::nearest(date).text(), nearest);
    }

    void invalidDateIsNoDay() {
        QVERIFY(!Day::from(QDate()));
        QVERIFY(!Day::of(2026, 2, 30));
        QVERIFY(!Day::of(0, 1, 1));
        QVERIFY(!Day::of(10000, 1, 1));
    }

    // The reader sorts entries by the shape's number, as an index on the texts would order them.
    void numbersSortAsTexts() {
        QStringList texts{u"2026-12-14"_s, u"0999-12-31"_s, u"1000-01-01"_s, u"2026-02-30"_s,
                          u"2026-13-01"_s, u"0001-01-01"_s, u"9999-12-31"_s, u"2026-12-09"_s};
        QStringList byNumber = texts;
        std::sort(byNumber.begin(), byNumber.end(), [](const QString& a, const QString& b) {
            return DayDigits::read(a)->number() < DayDigits::read(b)->number();
        });
        texts.sort();
        QCOMPARE(byNumber, texts);
        QVERIFY(*Day::parse(u"0999-12-31") < *Day::parse(u"1000-01-01"));
        QVERIFY(Day::first() < Day::last());
    }
};

QTEST_GUILESS_MAIN(TestDay)
#include "tst_day.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// Access day counts to days, across the whole range a journal allows.
#include "access/accessdate.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

class TestAccessDate : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a raw day count with the day it must give, and whether a fraction marks a
    // time of day.
    void day_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("day");
        QTest::addColumn<bool>("hasTime");
        QTest::newRow("day zero") << 0.0 << u"1899-12-30"_s << false;
        QTest::newRow("1900-01-01") << 2.0 << u"1900-01-01"_s << false;
        // Unlike spreadsheets, Access knows no 1900-02-29.
        QTest::newRow("1900-03-01") << 61.0 << u"1900-03-01"_s << false;
        QTest::newRow("2024-05-01") << 45413.0 << u"2024-05-01"_s << false;
        QTest::newRow("leap day 2000") << 36585.0 << u"2000-02-29"_s << false;
        QTest::newRow("leap day 1600") << -109512.0 << u"1600-02-29"_s << false;
        QTest::newRow("before the Gregorian reform") << -115869.0 << u"1582-10-04"_s << false;
        QTest::newRow("day before zero") << -1.0 << u"1899-12-29"_s << false;
        QTest::newRow("year 100") << -657434.0 << u"0100-01-01"_s << false;
        QTest::newRow("leap day in year 4") << -692439.0 << u"0004-02-29"_s << false;
        QTest::newRow("end of year 1") << -693229.0 << u"0001-12-31"_s << false;
        // The first and last day are the exact limits: outside() checks one day beyond each.
        QTest::newRow("first day") << -693593.0 << u"0001-01-01"_s << false;
        QTest::newRow("last day") << 2958465.0 << u"9999-12-31"_s << false;
        QTest::newRow("evening") << 45413.75 << u"2024-05-01"_s << true;
        QTest::newRow("last moment") << 2958465.99999 << u"9999-12-31"_s << true;
        // Negative values: the whole part is the day, the fraction the time after midnight.
        QTest::newRow("negative with time") << -1.25 << u"1899-12-29"_s << true;
        // The whole part of -0.5 is zero, so this is still day zero, 1899-12-30, with a time.
        QTest::newRow("noon of day zero, negative") << -0.5 << u"1899-12-30"_s << true;
        QTest::newRow("first day with time") << -693593.5 << u"0001-01-01"_s << true;
        QTest::newRow("year 100 with time") << -657434.75 << u"0100-01-01"_s << true;
    }
    void day() {
        QFETCH(double, value);
        QFETCH(QString, day);
        QFETCH(bool, hasTime);
        // The result is an optional; a day is expected for every row here.
        const auto result = velmora::access::dayFromAccess(value);
        QVERIFY(result.has_value());
        QCOMPARE(result->day.text(), day);
        QCOMPARE(result->hasTime, hasTime);
    }

    // Just past either end, far away or not a number at all: no day must come back.
    void outside_data() {
        QTest::addColumn<double>("value");
        // -693594 is one day before -693593 (0001-01-01); 2958466 is one after 2958465
        // (9999-12-31).
        QTest::newRow("before year 1") << -693594.0;
        QTest::newRow("after year 9999") << 2958466.0;
        QTest::newRow("far away") << 1e300;
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinity") << -std::numeric_limits<double>::infinity();
    }
    void outside() {
        QFETCH(double, value);
        QVERIFY(!velmora::access::dayFromAccess(value).has_value());
    }
};

QTEST_GUILESS_MAIN(TestAccessDate)
#include "tst_accessdate.moc"

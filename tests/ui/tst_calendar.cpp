// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/errors.h"
#include "support/uisupport.h"
#include "ui/calendar.h"
#include "ui/clock.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <climits>
#include <memory>
#include <optional>
#include <vector>

using velmora::test::KeySink;

using namespace Qt::Literals::StringLiterals;
using velmora::EConvertError;
using velmora::ui::TCalendar;

namespace {

// The window's designed size of the calendar.
constexpr QSize designedSize{247, 97};

// The clock is set before the calendar is built because the calendar takes its date from the clock
// when it is constructed. The clock stays set until cleanup.
std::unique_ptr<TCalendar> calendarOn(QDate start) {
    velmora::ui::setClock([start] { return start; });
    auto calendar = std::make_unique<TCalendar>();
    calendar->resize(designedSize);
    return calendar;
}

// A cell is given as (column, row) in x and y, the same order cellRect takes.
QPoint centreOf(const TCalendar& calendar, QPoint cell) {
    return calendar.cellRect(cell.x(), cell.y()).center();
}

// Sends one wheel event with a vertical rotation of `delta` (120 = one notch away from the user).
void turnWheel(TCalendar& calendar, int delta) {
    // The angle delta is (0, delta) with no pixel delta and no inversion. sendEvent delivers the
    // event at once, so the date can be read straight after.
    const QPointF pos = calendar.rect().center();
    QWheelEvent event(pos, calendar.mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&calendar, &event);
}

} // namespace

class TestCalendar : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { velmora::ui::setClock({}); }

    // 1 March 2024 is a Friday, in column 5. Day 15 is index 5 + 14 = 19, so row 1 + 19/7 = 3 and
    // column 19 mod 7 = 5.
    void startsOnTheClocksDayAndKeepsIt() {
        auto calendar = calendarOn(QDate(2024, 3, 15));
        QCOMPARE(calendar->date(), QDate(2024, 3, 15));
        QCOMPARE(calendar->selectedCell(), QPoint(5, 3));

        // The date does not follow the clock once the calendar exists.
        velmora::ui::setClock([] { return QDate(2024, 3, 16); });
        // The existing calendar keeps 15 March, while a calendar built now starts on the clock's
        // new 16 March.
        QCOMPARE(calendar->date(), QDate(2024, 3, 15));
        QCOMPARE(TCalendar().date(), QDate(2024, 3, 16));
    }

    void header() {
        // Russian whatever the locale, as every other word on the window: the tests run under C.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        auto calendar = calendarOn(QDate(2024, 3, 15));
        const QString sundayFirst[] = {u"вс"_s, u"пн"_s, u"вт"_s, u"ср"_s, u"чт"_s, u"пт"_s, u"сб"_s};
        for (int column = 0; column < TCalendar::columnCount; ++column) {
            QCOMPARE(calendar->headerText(column), sundayFirst[column]);
            // Row 0 holds only headers, so it has no days.
            QCOMPARE(calendar->dayAt(column, 0), 0);
        }
        QLocale::setDefault(QLocale::c());
    }

    // In each row, the last day's cell follows from its index firstColumn + length − 1. For March
    // 2025: 6 + 30 = 36, so row 1 + 36/7 = 6 and column 36 mod 7 = 1. That is the only six-row
    // month here. For February 2015: 0 + 27 gives row 4 and column 6, so it fills exactly four
    // rows.
    void grid_data() {
        QTest::addColumn<QDate>("month"); // day 1 of the month shown
        QTest::addColumn<int>("firstColumn");
        QTest::addColumn<QPoint>("lastDayCell");
        QTest::newRow("starts on Sunday") << QDate(2024, 9, 1) << 0 << QPoint(1, 5);
        QTest::newRow("starts on Saturday, 31 days, six rows") << QDate(2025, 3, 1) << 6 << QPoint(1, 6);
        QTest::newRow("February of a leap year") << QDate(2024, 2, 1) << 4 << QPoint(4, 5);
        QTest::newRow("February from Saturday, not leap") << QDate(2025, 2, 1) << 6 << QPoint(5, 5);
        QTest::newRow("February in exactly four rows") << QDate(2015, 2, 1) << 0 << QPoint(6, 4);
        QTest::newRow("January of the year 1") << QDate(1, 1, 1) << 1 << QPoint(3, 5);
        QTest::newRow("December 9999") << QDate(9999, 12, 1) << 3 << QPoint(5, 5);
        QTest::newRow("leap February of 2000") << QDate(2000, 2, 1) << 2 << QPoint(2, 5);
    }
    void grid() {
        QFETCH(QDate, month);
        QFETCH(int, firstColumn);
        QFETCH(QPoint, lastDayCell);
        auto calendar = calendarOn(month);
        const int length = month.daysInMonth();

        QCOMPARE(calendar->cellOfDay(1), QPoint(firstColumn, 1));
        QCOMPARE(calendar->cellOfDay(length), lastDayCell);
        // The clock gives day 1, so day 1's cell is the selected one.
        QCOMPARE(calendar->selectedCell(), QPoint(firstColumn, 1));
        // Days outside 1..length have no cell and give (-1, -1).
        QCOMPARE(calendar->cellOfDay(0), QPoint(-1, -1));
        QCOMPARE(calendar->cellOfDay(length + 1), QPoint(-1, -1));

        // Reading the week rows in order gives blanks, then every day once in sequence, then blanks.
        int cellIndex = 0;
        int expectedDay = 1;
        for (int row = 1; row < TCalendar::rowCount; ++row) {
            for (int column = 0; column < TCalendar::columnCount; ++column, ++cellIndex) {
                const int day = calendar->dayAt(column, row);
                if (cellIndex < firstColumn || expectedDay > length) {
                    QCOMPARE(day, 0);
                    continue;
                }
                QCOMPARE(day, expectedDay);
                QCOMPARE(calendar->cellOfDay(day), QPoint(column, row));
                ++expectedDay;
            }
        }
        QCOMPARE(expectedDay, length + 1);
        // A column or row outside the grid gives 0, the same as a blank cell. Rows run from 0 to
        // 6.
        QCOMPARE(calendar->dayAt(-1, 1), 0);
        QCOMPARE(calendar->dayAt(7, 1), 0);
        QCOMPARE(calendar->dayAt(0, 7), 0);
    }

    // The rows show three outcomes. A value outside the part's own range, or equal to the current
    // one, is ignored. A valid month or year that would make an impossible date raises
    // EConvertError and keeps the old date. An impossible day is ignored without raising.
    void setPart_data() {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QString>("part");
        QTest::addColumn<int>("value");
        QTest::addColumn<QDate>("expected");
        QTest::addColumn<bool>("raises");
        const QDate mid(2024, 3, 15);
        const QDate leapDay(2024, 2, 29);
        QTest::newRow("month taken, year and day kept") << mid << u"month"_s << 5 << QDate(2024, 5, 15) << false;
        QTest::newRow("month 12") << mid << u"month"_s << 12 << QDate(2024, 12, 15) << false;
        QTest::newRow("month 1") << mid << u"month"_s << 1 << QDate(2024, 1, 15) << false;
        // Months outside 1..12 are dropped silently, with no exception and no change.
        QTest::newRow("month 0 ignored") << mid << u"month"_s << 0 << mid << false;
        QTest::newRow("negative month ignored") << mid << u"month"_s << -1 << mid << false;
        QTest::newRow("month 13 ignored") << mid << u"month"_s << 13 << mid << false;
        QTest::newRow("same month ignored") << mid << u"month"_s << 3 << mid << false;
        // February has no 31st, so the change raises and 31 January stays.
        QTest::newRow("31 January to February raises")
            << QDate(2024, 1, 31) << u"month"_s << 2 << QDate(2024, 1, 31) << true;
        QTest::newRow("31 January to March") << QDate(2024, 1, 31) << u"month"_s << 3 << QDate(2024, 3, 31) << false;
        QTest::newRow("31 March to April raises")
            << QDate(2024, 3, 31) << u"month"_s << 4 << QDate(2024, 3, 31) << true;
        QTest::newRow("29 January to leap February") << QDate(2024, 1, 29) << u"month"_s << 2 << leapDay << false;
        QTest::newRow("29 January to common February raises")
            << QDate(2023, 1, 29) << u"month"_s << 2 << QDate(2023, 1, 29) << true;

        QTest::newRow("year taken, month and day kept") << mid << u"year"_s << 2025 << QDate(2025, 3, 15) << false;
        QTest::newRow("year 1") << mid << u"year"_s << 1 << QDate(1, 3, 15) << false;
        QTest::newRow("year 9999") << mid << u"year"_s << 9999 << QDate(9999, 3, 15) << false;
        QTest::newRow("year 0 ignored") << mid << u"year"_s << 0 << mid << false;
        QTest::newRow("negative year ignored") << mid << u"year"_s << -2024 << mid << false;
        QTest::newRow("same year ignored") << mid << u"year"_s << 2024 << mid << false;
        QTest::newRow("29 February to a common year raises") << leapDay << u"year"_s << 2025 << leapDay << true;
        QTest::newRow("29 February to a leap year") << leapDay << u"year"_s << 2028 << QDate(2028, 2, 29) << false;
        // 2100 divides by 100 but not by 400, so it is a common year; 2000 divides by 400, so it
        // is leap.
        QTest::newRow("29 February to 2100 raises") << leapDay << u"year"_s << 2100 << leapDay << true;
        QTest::newRow("29 February to 2000") << leapDay << u"year"_s << 2000 << QDate(2000, 2, 29) << false;
        // Year 1 is not a leap year, so 29 February cannot move there.
        QTest::newRow("29 February to the year 1 raises") << leapDay << u"year"_s << 1 << leapDay << true;
        QTest::newRow("year 10000 raises") << mid << u"year"_s << 10000 << mid << true;
        QTest::newRow("year 70000 raises") << mid << u"year"_s << 70000 << mid << true;
        // 65536 + 2024: cut to 16 bits it would be the current year; it is refused like any year above 9999.
        QTest::newRow("year 67560 raises") << mid << u"year"_s << 67560 << mid << true;
        QTest::newRow("largest int year raises") << mid << u"year"_s << INT_MAX << mid << true;

        QTest::newRow("day taken") << mid << u"day"_s << 31 << QDate(2024, 3, 31) << false;
        QTest::newRow("day 1") << mid << u"day"_s << 1 << QDate(2024, 3, 1) << false;
        QTest::newRow("day 0 ignored") << mid << u"day"_s << 0 << mid << false;
        QTest::newRow("day 32 ignored") << mid << u"day"_s << 32 << mid << false;
        QTest::newRow("same day ignored") << mid << u"day"_s << 15 << mid << false;
        // Unlike a month or year that would make 29 February impossible, an impossible day is
        // ignored and nothing is raised.
        QTest::newRow("29 in a common February ignored")
            << QDate(2023, 2, 10) << u"day"_s << 29 << QDate(2023, 2, 10) << false;
        QTest::newRow("29 in a leap February") << QDate(2024, 2, 10) << u"day"_s << 29 << leapDay << false;
    }
    void setPart() {
        QFETCH(QDate, start);
        QFETCH(QString, part);
        QFETCH(int, value);
        QFETCH(QDate, expected);
        QFETCH(bool, raises);
        auto calendar = calendarOn(start);
        const QPoint startCell = calendar->selectedCell();
        // Counts changed signals so the test can check exactly one on a real change and none
        // otherwise, raising rows included.
        QSignalSpy changed(calendar.get(), &TCalendar::changed);

        std::optional<QString> error;
        try {
            if (part == u"year"_s) {
                calendar->setYear(value);
            } else if (part == u"month"_s) {
                calendar->setMonth(value);
            } else {
                calendar->setDay(value);
            }
        } catch (const EConvertError& e) {
            error = e.message();
        }

        QCOMPARE(error.has_value(), raises);
        if (raises) {
            QCOMPARE(*error, u"Invalid argument to date encode"_s);
        }
        QCOMPARE(calendar->date(), expected);
        // Rows that raise keep start, so they must emit nothing.
        QCOMPARE(changed.count(), expected != start ? 1 : 0);
        // The selection always follows the date; when the date is unchanged, the selection is the
        // very cell it started on.
        QCOMPARE(calendar->selectedCell(), calendar->cellOfDay(expected.day()));
        if (expected == start) {
            QCOMPARE(calendar->selectedCell(), startCell);
        }
    }

    // 15 September 2024 is index 14 from a Sunday start, so it sits at row 3, column 0. September
    // has 30 days: day 30 is index 29, at (1, 5), and (2, 5) is blank. In 2025 day 1 moves to
    // column 1, and 15 moves to (1, 3).
    void gridFollowsTheDate() {
        auto calendar = calendarOn(QDate(2024, 3, 15));
        calendar->setMonth(9); // September 2024 starts on a Sunday
        QCOMPARE(calendar->cellOfDay(1), QPoint(0, 1));
        QCOMPARE(calendar->selectedCell(), QPoint(0, 3));
        QCOMPARE(calendar->dayAt(1, 5), 30);
        QCOMPARE(calendar->dayAt(2, 5), 0);
        calendar->setYear(2025); // September 2025 starts on a Monday
        QCOMPARE(calendar->cellOfDay(1), QPoint(1, 1));
        QCOMPARE(calendar->selectedCell(), QPoint(1, 3));
    }

    // March 2024 starts on a Friday: row 1 holds 1 and 2 in columns 5 and 6; 31 stands alone in row 6.
    void mouseClick_data() {
        QTest::addColumn<QPoint>("cell");
        QTest::addColumn<int>("expectedDay");
        QTest::newRow("day 1") << QPoint(5, 1) << 1;
        QTest::newRow("middle of the grid") << QPoint(3, 3) << 13;
        QTest::newRow("last day, alone in row 6") << QPoint(0, 6) << 31;
        QTest::newRow("blank cell before day 1") << QPoint(4, 1) << 15;
        QTest::newRow("blank cell after the last day") << QPoint(1, 6) << 15;
        QTest::newRow("header row") << QPoint(3, 0) << 15;
        QTest::newRow("the selected day") << QPoint(5, 3) << 15;
    }
    void mouseClick() {
        QFETCH(QPoint, cell);
        QFETCH(int, expectedDay);
        auto calendar = calendarOn(QDate(2024, 3, 15));
        calendar->show();
        // The mouse tests show the calendar and wait until it is exposed before sending mouse
        // events.
        QVERIFY(QTest::qWaitForWindowExposed(calendar.get()));
        QSignalSpy changed(calendar.get(), &TCalendar::changed);

        QTest::mouseClick(calendar.get(), Qt::LeftButton, {}, centreOf(*calendar, cell));

        QCOMPARE(calendar->date(), QDate(2024, 3, expectedDay));
        // Clicking the day already selected emits nothing.
        QCOMPARE(changed.count(), expectedDay != 15 ? 1 : 0);
        QCOMPARE(calendar->selectedCell(), calendar->cellOfDay(expectedDay));
    }

    // Pressing only selects, and releasing commits whatever is selected. (3, 4) is day 20 and (5,
    // 4) is day 22. (6, 6) works out to 37, so it is blank and the drag keeps 22 selected. The
    // release over that blank cell still takes 22.
    void pressSelectsAndReleaseTakesTheDay() {
        auto calendar = calendarOn(QDate(2024, 3, 15));
        calendar->show();
        QVERIFY(QTest::qWaitForWindowExposed(calendar.get()));
        QSignalSpy changed(calendar.get(), &TCalendar::changed);

        // A cell's corner pixel belongs to it as well as its centre.
        QTest::mousePress(calendar.get(), Qt::LeftButton, {}, calendar->cellRect(3, 4).topLeft());
        QCOMPARE(calendar->selectedCell(), QPoint(3, 4));
        // While the button is down, the date is still 15 and nothing has been emitted.
        QCOMPARE(calendar->day(), 15);
        QCOMPARE(changed.count(), 0);

        QTest::mouseMove(calendar.get(), centreOf(*calendar, QPoint(5, 4)));
        QCOMPARE(calendar->selectedCell(), QPoint(5, 4));
        QTest::mouseMove(calendar.get(), centreOf(*calendar, QPoint(6, 6))); // blank: the selection stays
        QCOMPARE(calendar->selectedCell(), QPoint(5, 4));

        QTest::mouseRelease(calendar.get(), Qt::LeftButton, {}, centreOf(*calendar, QPoint(6, 6)));
        QCOMPARE(calendar->day(), 22);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(calendar->selectedCell(), QPoint(5, 4));
    }

    // The press lands on the blank cell before day 1, so the drag over day 20 at (3, 4) selects
    // nothing and the release changes nothing.
    void pressOnABlankCellPicksNothing() {
        auto calendar = calendarOn(QDate(2024, 3, 15));
        calendar->show();
        QVERIFY(QTest::qWaitForWindowExposed(calendar.get()));
        QSignalSpy changed(calendar.get(), &TCalendar::changed);

        QTest::mousePress(calendar.get(), Qt::LeftButton, {}, centreOf(*calendar, QPoint(4, 1)));
        QCOMPARE(calendar->selectedCell(), QPoint(5, 3));
        QTest::mouseMove(calendar.get(), centreOf(*calendar, QPoint(3, 4)));
        QTest::mouseRelease(calendar.get(), Qt::LeftButton, {}, centreOf(*calendar, QPoint(3, 4)));
        QCOMPARE(calendar->day(), 15);
        QCOMPARE(calendar->selectedCell(), QPoint(5, 3));
        QCOMPARE(changed.count(), 0);
    }

    // March 2024 again: 2 is a Saturday at the end of row 1, 3 a Sunday at the start of row 2.
    void keys_data() {
        QTest::addColumn<int>("startDay");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expectedDay");
        QTest::newRow("Right") << 15 << int(Qt::Key_Right) << 16;
        QTest::newRow("Left") << 15 << int(Qt::Key_Left) << 14;
        QTest::newRow("Up") << 15 << int(Qt::Key_Up) << 8;
        QTest::newRow("Down") << 15 << int(Qt::Key_Down) << 22;
        QTest::newRow("Right from a row's end goes on in the next row") << 2 << int(Qt::Key_Right) << 3;
        QTest::newRow("Left from a row's start") << 3 << int(Qt::Key_Left) << 2;
        QTest::newRow("Left from day 1: blank cell") << 1 << int(Qt::Key_Left) << 1;
        QTest::newRow("Right from the last day: blank cell") << 31 << int(Qt::Key_Right) << 31;
        QTest::newRow("Up onto a blank cell") << 3 << int(Qt::Key_Up) << 3;
        QTest::newRow("Up into the header row") << 2 << int(Qt::Key_Up) << 2;
        QTest::newRow("Down onto a blank cell") << 25 << int(Qt::Key_Down) << 25;
        QTest::newRow("Down out of the grid") << 31 << int(Qt::Key_Down) << 31;
        QTest::newRow("Home") << 15 << int(Qt::Key_Home) << 1;
        QTest::newRow("End") << 15 << int(Qt::Key_End) << 31;
        QTest::newRow("Home on day 1") << 1 << int(Qt::Key_Home) << 1;
        QTest::newRow("PageUp to the column's first day") << 20 << int(Qt::Key_PageUp) << 6;
        QTest::newRow("PageDown to the column's last day") << 15 << int(Qt::Key_PageDown) << 29;
        QTest::newRow("PageDown into row 6") << 3 << int(Qt::Key_PageDown) << 31;
        QTest::newRow("PageDown one week down") << 18 << int(Qt::Key_PageDown) << 25;
        QTest::newRow("PageUp in row 1") << 2 << int(Qt::Key_PageUp) << 2;
    }
    void keys() {
        QFETCH(int, startDay);
        QFETCH(int, key);
        QFETCH(int, expectedDay);
        auto calendar = calendarOn(QDate(2024, 3, startDay));
        QSignalSpy changed(calendar.get(), &TCalendar::changed);

        // The key goes straight to the calendar; it is neither shown nor given focus.
        QTest::keyClick(calendar.get(), Qt::Key(key));

        QCOMPARE(calendar->date(), QDate(2024, 3, expectedDay));
        QCOMPARE(changed.count(), expectedDay != startDay ? 1 : 0);
        QCOMPARE(calendar->selectedCell(), calendar->cellOfDay(expectedDay));
    }

    void keysItDoesNotUseReachTheWindow() {
        // Records the keys that reach the parent window.
        KeySink window;
        velmora::ui::setClock([] { return QDate(2024, 3, 31); });
        auto* calendar = new TCalendar(&window);

        QTest::keyClick(calendar, Qt::Key_Return);
        QTest::keyClick(calendar, Qt::Key_Escape);
        // Navigation keys stay with the calendar even when the selection cannot move.
        QTest::keyClick(calendar, Qt::Key_Right);
        QTest::keyClick(calendar, Qt::Key_Down);
        // Return and Escape reach the window. Right from 31, which stands at (0, 6), lands on a
        // blank cell, and Down leaves the grid; the calendar still keeps both keys.
        QCOMPARE(window.keys, (std::vector<int>{Qt::Key_Return, Qt::Key_Escape}));
        QCOMPARE(calendar->day(), 31);
    }

    void tabGivesFocusAndArrowsMoveTheDay() {
        velmora::ui::setClock([] { return QDate(2024, 3, 15); });
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* edit = new QLineEdit(&window);
        auto* calendar = new TCalendar(&window);
        layout->addWidget(edit);
        layout->addWidget(calendar);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        QVERIFY(edit->hasFocus());

        // Tab must move focus from the line edit to the calendar, so the calendar accepts focus
        // from Tab. The Right that follows goes to the focus widget and moves 15 to 16.
        QTest::keyClick(edit, Qt::Key_Tab);
        QVERIFY(calendar->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(calendar->date(), QDate(2024, 3, 16));

        // A click on the calendar takes the focus too.
        edit->setFocus();
        // (5, 1) is day 1, and the click takes the focus as well as the day.
        QTest::mouseClick(calendar, Qt::LeftButton, {}, calendar->cellRect(5, 1).center());
        QVERIFY(calendar->hasFocus());
        QCOMPARE(calendar->day(), 1);
    }

    // A negative delta, towards the user, moves a week later, and 120 is one notch. Parts of a
    // notch are added up across events: −60 twice makes one notch, and −60 then 60 makes none. A
    // two-notch event from 22 reaches 29, and the next step, 36, is outside the month, so 29 is
    // kept. Three notches up from 29 give 22, 15 and then 8.
    void wheel_data() {
        QTest::addColumn<int>("startDay");
        QTest::addColumn<QList<int>>("deltas");
        QTest::addColumn<int>("expectedDay");
        QTest::newRow("a notch down is a week later") << 15 << QList<int>{-120} << 22;
        QTest::newRow("a notch up is a week earlier") << 15 << QList<int>{120} << 8;
        QTest::newRow("two notches in one event") << 15 << QList<int>{-240} << 29;
        QTest::newRow("second notch would leave the month") << 22 << QList<int>{-240} << 29;
        QTest::newRow("down out of the month") << 29 << QList<int>{-120} << 29;
        QTest::newRow("up out of the month") << 5 << QList<int>{120} << 5;
        QTest::newRow("half a notch does nothing") << 15 << QList<int>{-60} << 15;
        QTest::newRow("two halves make a notch") << 15 << QList<int>{-60, -60} << 22;
        QTest::newRow("halves in opposite directions cancel") << 15 << QList<int>{-60, 60} << 15;
        QTest::newRow("notches one by one") << 29 << QList<int>{120, 120, 120} << 8;
    }
    void wheel() {
        QFETCH(int, startDay);
        QFETCH(QList<int>, deltas);
        QFETCH(int, expectedDay);
        auto calendar = calendarOn(QDate(2024, 3, startDay));
        QSignalSpy changed(calendar.get(), &TCalendar::changed);

        for (const int delta : deltas) {
            turnWheel(*calendar, delta);
        }

        QCOMPARE(calendar->date(), QDate(2024, 3, expectedDay));
        // Only whether changed fired is checked, not how often, since several notches can move the
        // day more than once.
        QCOMPARE(changed.count() > 0, expectedDay != startDay);
        QCOMPARE(calendar->selectedCell(), calendar->cellOfDay(expectedDay));
    }

    // 247 / 7 ≈ 35.3 and 97 / 7 ≈ 13.9, so cells are 35 or 36 pixels wide and 13 or 14 high, and
    // they add up exactly to the designed size. Neighbouring cells touch with no gap or overlap,
    // and cellAt maps both corners of a cell back to that cell. x = 247 is just outside the
    // widget.
    void cellsTileTheWidgetWhateverTheFont() {
        auto calendar = calendarOn(QDate(2024, 3, 15));
        const auto checkTiling = [&] {
            QCOMPARE(calendar->cellRect(0, 0).topLeft(), QPoint(0, 0));
            QCOMPARE(calendar->cellRect(6, 6).bottomRight(), QPoint(246, 96));
            for (int row = 0; row < TCalendar::rowCount; ++row) {
                for (int column = 0; column < TCalendar::columnCount; ++column) {
                    const QRect cell = calendar->cellRect(column, row);
                    QVERIFY2(cell.width() == 35 || cell.width() == 36, qPrintable(u"width %1"_s.arg(cell.width())));
                    QVERIFY2(cell.height() == 13 || cell.height() == 14, qPrintable(u"height %1"_s.arg(cell.height())));
                    if (column > 0) {
                        QCOMPARE(cell.left(), calendar->cellRect(column - 1, row).right() + 1);
                    }
                    if (row > 0) {
                        QCOMPARE(cell.top(), calendar->cellRect(column, row - 1).bottom() + 1);
                    }
                    QCOMPARE(calendar->cellAt(cell.topLeft()), QPoint(column, row));
                    QCOMPARE(calendar->cellAt(cell.bottomRight()), QPoint(column, row));
                }
            }
            QCOMPARE(calendar->cellAt(QPoint(247, 50)), QPoint(-1, -1));
        };
        checkTiling();
        const QSize smallHint = calendar->sizeHint();
        QFont large = calendar->font();
        large.setPixelSize(40);
        calendar->setFont(large);
        // The tiling must not change with a 40-pixel font. The size hint grows with the font, but
        // the minimum size hint stays within the designed size.
        checkTiling();
        QVERIFY(calendar->sizeHint().height() > smallHint.height());
        QVERIFY(calendar->minimumSizeHint().width() <= designedSize.width());
        QVERIFY(calendar->minimumSizeHint().height() <= designedSize.height());
    }

    void paintsSilverWithTheInheritedTextColour() {
        QWidget window;
        QPalette red = window.palette();
        red.setColor(QPalette::WindowText, Qt::red);
        window.setPalette(red);
        QFont font(u"Liberation Sans"_s);
        font.setPixelSize(11);
        window.setFont(font);
        velmora::ui::setClock([] { return QDate(2024, 3, 15); });
        auto* calendar = new TCalendar(&window);
        calendar->setGeometry(QRect(QPoint(0, 0), designedSize));
        // The calendar inherits the window's 11-pixel font.
        QCOMPARE(calendar->font().pixelSize(), 11);

        // grab renders the widget without showing it.
        const QImage image = calendar->grab().toImage();
        QCOMPARE(image.size(), designedSize);
        const auto pixel = [&](QPoint p) { return image.pixelColor(p).rgb(); };
        // In March 2024, (4, 1) is the blank cell just before Friday 1.
        const QRect blank = calendar->cellRect(4, 1);
        // The sample is inset by one pixel from the top left corner to stay off the grid line.
        QCOMPARE(pixel(blank.topLeft() + QPoint(1, 1)), QColor(0xC0, 0xC0, 0xC0).rgb());
        const QRect selected = calendar->cellRect(5, 3);
        QCOMPARE(pixel(selected.topLeft() + QPoint(1, 1)), calendar->palette().color(QPalette::Highlight).rgb());
        // A grid line one pixel wide between two blank cells.
        QVERIFY(pixel(QPoint(blank.right(), blank.center().y())) != QColor(0xC0, 0xC0, 0xC0).rgb());
        QCOMPARE(pixel(QPoint(blank.right() - 1, blank.center().y())), QColor(0xC0, 0xC0, 0xC0).rgb());
        QCOMPARE(pixel(QPoint(blank.right() + 1, blank.center().y())), QColor(0xC0, 0xC0, 0xC0).rgb());

        // The number in the cell of day 20 is drawn in the window's red.
        const QRect dayCell = calendar->cellRect(3, 4);
        bool redText = false;
        // The loops stop short of the cell's bottom row and right column, the grid lines. A single
        // strongly red pixel is enough, since the glyph edges may be blended with the silver
        // background.
        for (int y = dayCell.top(); y < dayCell.bottom(); ++y) {
            for (int x = dayCell.left(); x < dayCell.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                redText = redText || (c.red() > 200 && c.green() < 100 && c.blue() < 100);
            }
        }
        QVERIFY(redText);
    }
};

QTEST_MAIN(TestCalendar)
#include "tst_calendar.moc"

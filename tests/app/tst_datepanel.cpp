// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/appfixture.h"

#include "ui/calendar.h"
#include "ui/clock.h"
#include "ui/combobox.h"
#include "ui/memo.h"
#include "ui/spinedit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;
using velmora::app::TMainForm;
using velmora::test::AppFixture;
using velmora::ui::TSpinEdit;

namespace {

// Zero-padded as the journal stores dates: year 1, 15 March gives 0001-03-15.
QString journalDay(const QDate& day) {
    return QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
}

// One text per stored entry, in id order.
QStringList storedDates(const AppFixture& app) {
    QStringList dates;
    for (const auto& row : app.journal.rows(u"SELECT Date FROM Events ORDER BY id"_s)) {
        dates.push_back(row[0].toString());
    }
    return dates;
}

QWidget* focused() {
    return QApplication::focusWidget();
}

// Tab goes to whatever holds the focus now, so each press goes on from the last.
void pressTab(Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(focused(), Qt::Key_Tab, modifiers);
}

// From the note, the way a user reaches a control of the date panel: by Tab.
bool tabFromMemoTo(TMainForm& form, QWidget* target) {
    // Starting anywhere else would reach other controls, so the helper refuses and the caller's
    // QVERIFY fails.
    if (focused() != form.Memo) {
        return false;
    }
    // From the note, one Tab reaches the calendar, two the month field and three the year field. A
    // spin edit takes the focus through its editor, a child, hence isAncestorOf.
    for (int i = 0; i < 4 && focused() != target && !target->isAncestorOf(focused()); ++i) {
        pressTab();
    }
    return focused() == target || target->isAncestorOf(focused());
}

TSpinEdit* fieldNamed(TMainForm& form, const QString& name) {
    // Any name other than month gives the year field.
    return name == u"month"_s ? form.Month : form.Year;
}

// Types into the focused control; "\b" stands for Backspace.
void typeKeys(const QString& keys) {
    for (const QChar c : keys) {
        if (c == u'\b') {
            QTest::keyClick(focused(), Qt::Key_Backspace);
        } else {
            // One character per call, so each keystroke is its own change of the field.
            velmora::test::typeText(focused(), QString(c));
        }
    }
}

void add(TMainForm& form) {
    QTest::mouseClick(form.Button1, Qt::LeftButton);
}

// The panel in view, then the focus back in the note, where a user would click to write.
void expand(TMainForm& form) {
    // Clicking the check box expands the panel; the click in the note's viewport then takes the
    // focus back there.
    QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
    QTest::mouseClick(form.Memo->viewport(), Qt::LeftButton);
}

void verifyExpanded(TMainForm& form) {
    // Outer height, frame included: the frame is whatever the window system gives the window.
    QCOMPARE(form.frameGeometry().height(), 600);
    // Expanded, the panel moves up from 400 to 48 and the note down from 48 to 226; the check box
    // and Add button move from 360 and 356 to 532 and 528, 172 pixels each.
    QCOMPARE(form.GroupBox1->y(), 48);
    QCOMPARE(form.Memo->y(), 226);
    QCOMPARE(form.CheckBox1->y(), 532);
    QCOMPARE(form.Button1->y(), 528);
    QVERIFY(!form.CheckBox1->isEnabled());
    // Left, width and height of the moved controls stay.
    QCOMPARE(form.GroupBox1->geometry(), QRect(24, 48, 457, 145));
    QCOMPARE(form.Memo->geometry(), QRect(24, 226, 457, 289));
}

// A failed QCOMPARE returns only from verifyExpanded; this macro makes the calling test stop there
// too.
#define VERIFY_EXPANDED(form)                                                                                          \
    do {                                                                                                               \
        verifyExpanded(form);                                                                                          \
        if (QTest::currentTestFailed()) {                                                                              \
            return;                                                                                                    \
        }                                                                                                              \
    } while (false)

} // namespace

class TestDatePanel : public QObject {
    Q_OBJECT
private slots:
    void startsOnTodayCompact() {
        // Today is fixed, so the starting month and year are known.
        AppFixture app(QDate(2026, 3, 15));
        auto& form = app.start();
        QVERIFY(app.boxes.errors.empty());
        QCOMPARE(form.Month->text(), u"3"_s);
        QCOMPARE(form.Year->text(), u"2026"_s);
        QCOMPARE(form.Cal->date(), QDate(2026, 3, 15));
        QCOMPARE(form.Cal->selectedCell(), form.Cal->cellOfDay(15));
        // Compact: the panel at its designed place below the client area, the check box and the
        // Add button whole. The client height itself depends on the window manager's frame.
        QVERIFY(form.height() >= form.Button1->geometry().bottom() + 1);
        QVERIFY(form.height() >= form.CheckBox1->geometry().bottom() + 1);
        // The panel at y 400 starts at or below the window's client height, out of view.
        QVERIFY(form.GroupBox1->y() >= form.height());
        QCOMPARE(form.GroupBox1->y(), 400);
        QCOMPARE(form.Memo->y(), 48);
        QCOMPARE(form.CheckBox1->y(), 360);
        QCOMPARE(form.Button1->y(), 356);
        QVERIFY(form.CheckBox1->isEnabled());
    }

    // In the compact layout the panel's controls keep their places in the Tab cycle below the
    // window's edge; the first of them to take the focus brings the panel into view, keeping the
    // focus, so that no date is chosen unseen.
    void panelOpensWhereTheFocusGoes_data() {
        QTest::addColumn<int>("tabs");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("stored");
        // Right moves the calendar from day 15 to 16, Up the month from 3 to 4, Up the year from
        // 2026 to 2027.
        QTest::newRow("calendar, Right") << 1 << u"Cal"_s << int(Qt::Key_Right) << u"2026-03-16"_s;
        QTest::newRow("month field, Up") << 2 << u"Month"_s << int(Qt::Key_Up) << u"2026-04-15"_s;
        QTest::newRow("year field, Up") << 3 << u"Year"_s << int(Qt::Key_Up) << u"2027-03-15"_s;
    }
    void panelOpensWhereTheFocusGoes() {
        QFETCH(int, tabs);
        QFETCH(QString, target);
        QFETCH(int, key);
        QFETCH(QString, stored);
        AppFixture app(QDate(2026, 3, 15));
        auto& form = app.start();
        velmora::test::typeText(form.Memo, u"заметка"_s);
        for (int i = 0; i < tabs; ++i) {
            pressTab();
        }
        auto* control = form.findChild<QWidget*>(target);
        QVERIFY(focused() == control || control->isAncestorOf(focused()));
        // Taking the focus alone expanded the panel.
        VERIFY_EXPANDED(form);
        QVERIFY(form.GroupBox1->geometry().bottom() < form.height());
        // The key goes to the control now in view, and Add then stores the date it chose.
        QTest::keyClick(focused(), Qt::Key(key));
        add(form);
        QCOMPARE(storedDates(app), QStringList{stored});
        QVERIFY(app.boxes.errors.empty());
    }

    // Where the journal did not open, the panel is in view from the start: focus on it changes nothing.
    void designedLayoutStaysOnFocus() {
        // The second argument false leaves the journal unopened.
        AppFixture app(QDate(2026, 3, 15), false);
        auto& form = app.start();
        const QSize designed = form.size();
        pressTab();
        QCOMPARE(focused(), form.Cal);
        QVERIFY(form.CheckBox1->isEnabled());
        QCOMPARE(form.size(), designed);
        QCOMPARE(form.GroupBox1->y(), 400);
    }

    void checkBoxExpandsOnce_data() {
        QTest::addColumn<bool>("withJournal");
        QTest::addColumn<QString>("how");
        // From the note, one Shift+Tab wraps to the last control, the next reaches the Add button,
        // the third the check box.
        QTest::newRow("shift+tab from the add button") << true << u"backtab"_s;
        QTest::newRow("click") << true << u"click"_s;
        QTest::newRow("designed layout, tab") << false << u"tab"_s;
        QTest::newRow("designed layout, click") << false << u"click"_s;
    }
    void checkBoxExpandsOnce() {
        QFETCH(bool, withJournal);
        QFETCH(QString, how);
        AppFixture app(QDate(2026, 3, 15), withJournal);
        auto& form = app.start();
        app.boxes.errors.clear(); // the missing journal's
        if (how == u"tab"_s) {
            // Tab from the year field reaches the check box, the control after it.
            QVERIFY(tabFromMemoTo(form, form.Year));
            pressTab();
        } else if (how == u"backtab"_s) {
            pressTab(Qt::ShiftModifier);
            pressTab(Qt::ShiftModifier);
            QCOMPARE(focused(), form.Button1);
            pressTab(Qt::ShiftModifier);
        } else {
            QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
        }
        VERIFY_EXPANDED(form);
        // The calendar takes the focus, so that Tab and the arrows go on from where the user sees.
        QCOMPARE(focused(), form.Cal);
        QVERIFY(app.boxes.errors.empty());

        const bool checked = form.CheckBox1->isChecked();
        // The expanded check box is disabled, so this click changes neither its state nor the
        // focus.
        QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
        VERIFY_EXPANDED(form);
        QCOMPARE(form.CheckBox1->isChecked(), checked);
        QCOMPARE(focused(), form.Cal);

        // From the window itself, Tab and Shift+Tab enter the cycle at its ends.
        form.setFocus();
        pressTab();
        QCOMPARE(focused(), form.Memo);
        form.setFocus();
        pressTab(Qt::ShiftModifier);
        // Cast so that QCOMPARE compares two QWidget pointers.
        QCOMPARE(focused(), static_cast<QWidget*>(form.CB));

        // The tab order stays; the greyed check box is passed over.
        QTest::mouseClick(form.Memo->viewport(), Qt::LeftButton);
        QVERIFY(tabFromMemoTo(form, form.Year));
        // The disabled check box takes no focus, so Tab goes from the year field straight to the
        // Add button.
        pressTab();
        QCOMPARE(focused(), form.Button1);
        VERIFY_EXPANDED(form);
    }

    void impossibleDate_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("firstKey");
        QTest::addColumn<QString>("firstText");
        QTest::addColumn<int>("secondKey");
        QTest::addColumn<QString>("secondText");
        QTest::addColumn<QDate>("secondDate");
        // Up from 31 January gives 31 February, which is no date: an error box, and the calendar
        // stays; the next Up gives 31 March.
        QTest::newRow("31 january, month up") << QDate(2027, 1, 31) << u"month"_s << int(Qt::Key_Up) << u"2"_s
                                              << int(Qt::Key_Up) << u"3"_s << QDate(2027, 3, 31);
        QTest::newRow("31 march, month down") << QDate(2027, 3, 31) << u"month"_s << int(Qt::Key_Down) << u"2"_s
                                              << int(Qt::Key_Down) << u"1"_s << QDate(2027, 1, 31);
        // Back to the calendar's own year: field and calendar agree again without a change.
        QTest::newRow("29 february 2028, year up") << QDate(2028, 2, 29) << u"year"_s << int(Qt::Key_Up) << u"2029"_s
                                                   << int(Qt::Key_Down) << u"2028"_s << QDate(2028, 2, 29);
    }
    void impossibleDate() {
        QFETCH(QDate, today);
        QFETCH(QString, field);
        QFETCH(int, firstKey);
        QFETCH(QString, firstText);
        QFETCH(int, secondKey);
        QFETCH(QString, secondText);
        QFETCH(QDate, secondDate);
        AppFixture app(today);
        auto& form = app.start();
        TSpinEdit* spin = fieldNamed(form, field);
        QVERIFY(tabFromMemoTo(form, spin));

        // The field's text has stepped even though the calendar refused the date.
        QTest::keyClick(focused(), Qt::Key(firstKey));
        QCOMPARE(spin->text(), firstText);
        QCOMPARE(app.boxes.errors.size(), 1u);
        QCOMPARE(app.boxes.errors.front().text, u"Invalid argument to date encode."_s);
        QCOMPARE(app.boxes.errors.front().caption, u"Velmora"_s);
        QCOMPARE(form.Cal->date(), today);
        QCOMPARE(form.Cal->selectedCell(), form.Cal->cellOfDay(today.day()));

        QTest::keyClick(focused(), Qt::Key(secondKey));
        QCOMPARE(spin->text(), secondText);
        QCOMPARE(form.Cal->date(), secondDate);
        // Still one box: the second step made a valid date.
        QCOMPARE(app.boxes.errors.size(), 1u);
    }

    void typedOverTheField_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("keys"); // "\b" is Backspace
        QTest::addColumn<QList<QDate>>("changes");
        QTest::addColumn<int>("errors");
        QTest::addColumn<QString>("leaveBy");
        QTest::addColumn<QString>("textLeft");
        QTest::addColumn<QDate>("dateLeft");
        const QDate day(2026, 3, 15);
        // Typing 1 moves the calendar to January; 13 is out of range and changes nothing. Tab
        // writes it back clamped to 12, which moves the calendar to December.
        QTest::newRow("month 13") << day << u"month"_s << u"13"_s << QList<QDate>{QDate(2026, 1, 15)} << 0 << u"tab"_s
                                  << u"12"_s << QDate(2026, 12, 15);
        // 0 is out of range, so no change; leaving clamps it to 1, January.
        QTest::newRow("month 0") << day << u"month"_s << u"0"_s << QList<QDate>{} << 0 << u"tab"_s << u"1"_s
                                 << QDate(2026, 1, 15);
        // A lone "-" reads as minValue(), 1, so the calendar goes to January; -5 changes nothing;
        // leaving clamps to 1, which the calendar already shows.
        QTest::newRow("month -5") << day << u"month"_s << u"-5"_s << QList<QDate>{QDate(2026, 1, 15)} << 0 << u"tab"_s
                                  << u"1"_s << QDate(2026, 1, 15);
        // Every prefix 2, 20, 202 and 2025 is a valid year, so each keystroke moves the calendar.
        QTest::newRow("year 2025") << day << u"year"_s << u"2025"_s
                                   << QList<QDate>{QDate(2, 3, 15), QDate(20, 3, 15), QDate(202, 3, 15),
                                                   QDate(2025, 3, 15)}
                                   << 0 << u"tab"_s << u"2025"_s << QDate(2025, 3, 15);
        // 5000 is beyond the field's maximum 2073 but still a valid date, so the calendar follows
        // it; the Add click takes the focus, which clamps the field to 2073 before storing.
        QTest::newRow("year 5000, then add")
            << day << u"year"_s << u"5000"_s
            << QList<QDate>{QDate(5, 3, 15), QDate(50, 3, 15), QDate(500, 3, 15), QDate(5000, 3, 15)} << 0 << u"add"_s
            << u"2073"_s << QDate(2073, 3, 15);
        // 10000 is no date: one error box and the calendar stays on year 1000 until leaving clamps
        // to 2073.
        QTest::newRow("year 10000") << day << u"year"_s << u"10000"_s
                                    << QList<QDate>{QDate(1, 3, 15), QDate(10, 3, 15), QDate(100, 3, 15),
                                                    QDate(1000, 3, 15)}
                                    << 1 << u"tab"_s << u"2073"_s << QDate(2073, 3, 15);
        // Backspace over the selected text leaves it empty, which reads as minValue(), year 1.
        // That is within range, so leaving keeps the empty text.
        QTest::newRow("year cleared") << day << u"year"_s << u"\b"_s << QList<QDate>{QDate(1, 3, 15)} << 0 << u"tab"_s
                                      << QString() << QDate(1, 3, 15);
        // Year 1 is not a leap year, so 0001-02-29 is no date: one error, and the calendar keeps
        // 2028.
        QTest::newRow("year cleared on 29 february") << QDate(2028, 2, 29) << u"year"_s << u"\b"_s << QList<QDate>{}
                                                     << 1 << u"tab"_s << QString() << QDate(2028, 2, 29);
    }
    void typedOverTheField() {
        QFETCH(QDate, today);
        QFETCH(QString, field);
        QFETCH(QString, keys);
        QFETCH(QList<QDate>, changes);
        QFETCH(int, errors);
        QFETCH(QString, leaveBy);
        QFETCH(QString, textLeft);
        QFETCH(QDate, dateLeft);
        AppFixture app(today);
        auto& form = app.start();
        QList<QDate> seen;
        connect(form.Cal, &velmora::ui::TCalendar::changed, this, [&] { seen.push_back(form.Cal->date()); });
        velmora::test::typeText(form.Memo, u"заметка"_s);
        TSpinEdit* spin = fieldNamed(form, field);
        QVERIFY(tabFromMemoTo(form, spin));
        // Entering by Tab selects the whole text, so typing replaces it.
        QCOMPARE(spin->editor()->selectedText(), spin->text());
        QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier); // as a user would, to be sure

        typeKeys(keys);
        QCOMPARE(spin->text(), keys == u"\b"_s ? QString() : keys);
        QCOMPARE(seen, changes);
        QCOMPARE(app.boxes.errors.size(), std::size_t(errors));
        for (const auto& box : app.boxes.errors) {
            QCOMPARE(box.text, u"Invalid argument to date encode."_s);
        }
        // The calendar ends on the last change it saw, or on today when there was none.
        QCOMPARE(form.Cal->date(), changes.isEmpty() ? today : changes.back());

        if (leaveBy == u"tab"_s) {
            pressTab();
            QVERIFY(focused() != spin->editor());
            add(form);
        } else {
            add(form); // the button takes the focus before it is clicked
        }
        QCOMPARE(spin->text(), textLeft);
        QCOMPARE(form.Cal->date(), dateLeft);
        QCOMPARE(app.boxes.errors.size(), std::size_t(errors));
        // Whatever the field's text, Add stores the calendar's date.
        QCOMPARE(storedDates(app), QStringList{journalDay(dateLeft)});
    }

    void stepAtABound_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed"); // over the field's text before the step
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        // At a bound the step clamps back to the same text, so setValue changes nothing and the
        // calendar sees no change.
        QTest::newRow("month 12, up key")
            << QDate(2026, 12, 15) << u"month"_s << QString() << u"key up"_s << u"12"_s << QDate(2026, 12, 15);
        QTest::newRow("month 12, up button")
            << QDate(2026, 12, 15) << u"month"_s << QString() << u"button up"_s << u"12"_s << QDate(2026, 12, 15);
        QTest::newRow("month 1, down button")
            << QDate(2027, 1, 31) << u"month"_s << QString() << u"button down"_s << u"1"_s << QDate(2027, 1, 31);
        // Typing 1 first puts the year at its minimum.
        QTest::newRow("year 1, down button")
            << QDate(2026, 3, 15) << u"year"_s << u"1"_s << u"button down"_s << u"1"_s << QDate(1, 3, 15);
        QTest::newRow("year 1, down key")
            << QDate(2026, 3, 15) << u"year"_s << u"1"_s << u"key down"_s << u"1"_s << QDate(1, 3, 15);
        // Today 2080 is beyond the maximum, so the field already shows 2073 and the calendar
        // follows; Up clamps 2074 back to 2073.
        QTest::newRow("year 2073, up button")
            << QDate(2080, 5, 10) << u"year"_s << QString() << u"button up"_s << u"2073"_s << QDate(2073, 5, 10);
    }
    void stepAtABound() {
        QFETCH(QDate, today);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, step);
        QFETCH(QString, text);
        QFETCH(QDate, date);
        AppFixture app(today);
        auto& form = app.start();
        expand(form);
        TSpinEdit* spin = fieldNamed(form, field);
        QVERIFY(tabFromMemoTo(form, spin));
        typeKeys(typed);
        QCOMPARE(spin->text(), text);
        QCOMPARE(form.Cal->date(), date);
        // A step in one field must leave the other field's text alone.
        const QString otherText = (spin == form.Month ? form.Year : form.Month)->text();
        int changes = 0;
        connect(form.Cal, &velmora::ui::TCalendar::changed, this, [&] { ++changes; });

        if (step == u"key up"_s) {
            QTest::keyClick(focused(), Qt::Key_Up);
        } else if (step == u"key down"_s) {
            QTest::keyClick(focused(), Qt::Key_Down);
        } else {
            QTest::mouseClick(step == u"button up"_s ? spin->upButton() : spin->downButton(), Qt::LeftButton);
        }
        QCOMPARE(spin->text(), text);
        QCOMPARE((spin == form.Month ? form.Year : form.Month)->text(), otherText);
        QCOMPARE(form.Cal->date(), date);
        QCOMPARE(changes, 0);
        QVERIFY(app.boxes.errors.empty());
    }

    void clickOnTheCalendar_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QPoint>("cell");
        QTest::addColumn<QDate>("date");
        // 1 March 2026 is a Sunday (first column), 1 April 2026 a Wednesday.
        QTest::newRow("header") << QDate(2026, 3, 15) << QPoint(3, 0) << QDate(2026, 3, 15);
        QTest::newRow("blank before day 1") << QDate(2026, 4, 15) << QPoint(0, 1) << QDate(2026, 4, 15);
        QTest::newRow("blank after the last day") << QDate(2026, 3, 15) << QPoint(6, 6) << QDate(2026, 3, 15);
        QTest::newRow("day 20") << QDate(2026, 3, 15) << QPoint(5, 3) << QDate(2026, 3, 20);
    }
    void clickOnTheCalendar() {
        QFETCH(QDate, today);
        QFETCH(QPoint, cell);
        QFETCH(QDate, date);
        AppFixture app(today);
        auto& form = app.start();
        expand(form);
        QTest::mouseClick(form.Cal, Qt::LeftButton, {}, form.Cal->cellRect(cell.x(), cell.y()).center());
        QCOMPARE(form.Cal->date(), date);
        QCOMPARE(form.Cal->selectedCell(), form.Cal->cellOfDay(date.day()));
        QTest::mouseClick(form.Memo->viewport(), Qt::LeftButton);
        velmora::test::typeText(form.Memo, u"заметка"_s);
        add(form);
        QCOMPARE(storedDates(app), QStringList{journalDay(date)});
    }

    void enterInThePanel_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QStringList>("stored");
        // The calendar leaves Enter to the window's default button; the fields keep it.
        QTest::newRow("calendar") << u"Cal"_s << QStringList{u"2026-03-15"_s};
        QTest::newRow("month field") << u"Month"_s << QStringList{};
        QTest::newRow("year field") << u"Year"_s << QStringList{};
    }
    void enterInThePanel() {
        QFETCH(QString, control);
        QFETCH(QStringList, stored);
        AppFixture app(QDate(2026, 3, 15));
        auto& form = app.start();
        velmora::test::typeText(form.Memo, u"заметка"_s);
        QVERIFY(tabFromMemoTo(form, form.findChild<QWidget*>(control)));
        QTest::keyClick(focused(), Qt::Key_Return);
        QCOMPARE(storedDates(app), stored);
        QCOMPARE(form.Memo->text(), stored.isEmpty() ? u"заметка"_s : QString());
        QCOMPARE(form.Cal->date(), QDate(2026, 3, 15));
    }

    void designedLayoutFieldsDriveTheCalendar_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        // The fields kept their designed "1"; their first step moves the calendar from there.
        QTest::newRow("month") << u"month"_s << u"2"_s << QDate(2026, 2, 15);
        // Up on month 1 gives February 2026; up on year 1 gives year 2.
        QTest::newRow("year") << u"year"_s << u"2"_s << QDate(2, 3, 15);
    }
    void designedLayoutFieldsDriveTheCalendar() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QDate, date);
        AppFixture app(QDate(2026, 3, 15), false);
        auto& form = app.start();
        // The one error box is the unopened journal's; stepping adds none.
        QCOMPARE(app.boxes.errors.size(), 1u); // the missing journal
        TSpinEdit* spin = fieldNamed(form, field);
        QCOMPARE(spin->text(), u"1"_s);
        QVERIFY(form.GroupBox1->geometry().bottom() < form.height()); // in view
        QTest::mouseClick(spin->upButton(), Qt::LeftButton);
        QCOMPARE(spin->text(), text);
        QCOMPARE(form.Cal->date(), date);
        QCOMPARE(app.boxes.errors.size(), 1u);
    }

    void addsKeepTheDate() {
        AppFixture app(QDate(2026, 3, 15));
        auto& form = app.start();
        velmora::test::typeText(form.Memo, u"первая"_s);
        add(form);
        // Past midnight: the panel still offers the day the program started with.
        velmora::ui::setClock([] { return QDate(2026, 3, 16); });
        QTest::mouseClick(form.Memo->viewport(), Qt::LeftButton);
        velmora::test::typeText(form.Memo, u"вторая"_s);
        add(form);
        // Both entries carry the starting day.
        QCOMPARE(storedDates(app), (QStringList{u"2026-03-15"_s, u"2026-03-15"_s}));
        QCOMPARE(form.Cal->date(), QDate(2026, 3, 15));
        QCOMPARE(form.Month->text(), u"3"_s);
        QCOMPARE(form.Year->text(), u"2026"_s);
    }
};

QTEST_MAIN(TestDatePanel)
#include "tst_datepanel.moc"

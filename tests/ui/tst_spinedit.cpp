// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/errors.h"
#include "support/uisupport.h"
#include "ui/beep.h"
#include "ui/spinedit.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QToolButton>

#include <climits>

using namespace Qt::Literals::StringLiterals;
using velmora::ui::TSpinEdit;

namespace {

// Counts refused keys while it lives.
struct BeepCounter {
    // Incremented once by the beep hook for each refusal the field reports; tests compare it with
    // the number of refused inputs they expect.
    int count = 0;
    // The hook captures this, which is why copying is deleted: a copy would hold a count that the
    // installed hook never touches.
    BeepCounter() {
        velmora::ui::setBeepHook([this] { ++count; });
    }
    // An empty hook is installed on destruction, so a beep after the counter is gone does not
    // reach a dead object and is not counted by a later test.
    ~BeepCounter() { velmora::ui::setBeepHook({}); }
    BeepCounter(const BeepCounter&) = delete;
    BeepCounter& operator=(const BeepCounter&) = delete;
};

// A shown, active window with a line edit, the field and another line edit in tab order. It
// records the key presses that reach it and the texts the field's onChange saw.
class Form : public QWidget {
public:
    // The defaults, range 1..12 with text "5", are what most tests use. The three edits are
    // created in the order before, spin, after, which gives Qt's default tab order before → field
    // → after.
    explicit Form(int minValue = 1, int maxValue = 12, const QString& text = u"5"_s) {
        before = new QLineEdit(this);
        spin = new TSpinEdit(this);
        after = new QLineEdit(this);
        before->setGeometry(10, 10, 80, 23);
        spin->setGeometry(10, 40, 73, 23);
        after->setGeometry(10, 70, 80, 23);
        spin->setRange(minValue, maxValue);
        spin->setText(text);
        // Assigned after setText, so the starting text is not recorded and each test sees only the
        // changes it causes.
        spin->onChange = [this] { changes << spin->text(); };
        resize(120, 110);
        // Showing and activating are needed for focus, Tab and mouse events to work; the caller
        // must still check ready() before sending input.
        show();
        activateWindow();
    }

    // Returns false if the window is not active within QTest's timeout, so tests QVERIFY it before
    // sending any keys.
    bool ready() { return QTest::qWaitForWindowActive(this); }

    // Enters the field by Tab from the line edit before it.
    void tabIn() {
        // Entering by Tab, not by setFocus, makes the field select its whole text, as the entering
        // test shows, so the next typed text replaces it.
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
    }

    QLineEdit* before;
    TSpinEdit* spin;
    QLineEdit* after;
    // Keys the field passes on to its parent. The keys and step tests expect it to stay empty
    // except for Escape.
    QList<int> keysReachingWindow;
    QStringList changes;

protected:
    // The key is recorded and then handed to QWidget unchanged, so recording does not alter how
    // the window handles it.
    void keyPressEvent(QKeyEvent* event) override {
        keysReachingWindow << event->key();
        QWidget::keyPressEvent(event);
    }
};

} // namespace

class TestSpinEdit : public QObject {
    Q_OBJECT
private slots:
    // Range 42..50 is used so that the fallback value cannot be confused with any parsed result.
    void value_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        // The minimum, 42, is what every text that is no integer reads as; values are not clamped.
        QTest::newRow("digits") << u"7"_s << 7;
        QTest::newRow("above the range") << u"13"_s << 13;
        QTest::newRow("zero") << u"0"_s << 0;
        QTest::newRow("leading zeros") << u"007"_s << 7;
        QTest::newRow("plus") << u"+7"_s << 7;
        QTest::newRow("minus") << u"-7"_s << -7;
        QTest::newRow("largest") << u"2147483647"_s << INT_MAX;
        QTest::newRow("smallest") << u"-2147483648"_s << INT_MIN;
        // A decimal text that does not fit in 32 bits reads as the minimum rather than wrapping:
        // 2147483648 gives 42, not INT_MIN.
        QTest::newRow("one above largest") << u"2147483648"_s << 42;
        QTest::newRow("one below smallest") << u"-2147483649"_s << 42;
        QTest::newRow("twenty digits") << u"99999999999999999999"_s << 42;
        // A "$" or "0x"/"0X" prefix reads hex digits in either case. A sign may come before the
        // prefix ("-$10" → -16) but not after it ("$-1" → 42).
        QTest::newRow("dollar hex") << u"$1F"_s << 31;
        QTest::newRow("dollar hex lower case") << u"$1f"_s << 31;
        QTest::newRow("0x hex") << u"0x10"_s << 16;
        QTest::newRow("0X hex") << u"0X10"_s << 16;
        QTest::newRow("signed hex") << u"-$10"_s << -16;
        QTest::newRow("largest hex") << u"$7FFFFFFF"_s << INT_MAX;
        QTest::newRow("hex above largest") << u"$80000000"_s << 42;
        QTest::newRow("smallest hex") << u"-0x80000000"_s << INT_MIN;
        QTest::newRow("lone dollar") << u"$"_s << 42;
        QTest::newRow("lone 0x") << u"0x"_s << 42;
        QTest::newRow("no hex digit") << u"$G"_s << 42;
        QTest::newRow("sign after dollar") << u"$-1"_s << 42;
        QTest::newRow("empty") << QString() << 42;
        QTest::newRow("lone minus") << u"-"_s << 42;
        QTest::newRow("lone plus") << u"+"_s << 42;
        QTest::newRow("two signs") << u"--1"_s << 42;
        QTest::newRow("decimal point") << u"1.5"_s << 42;
        QTest::newRow("decimal comma") << u"1,5"_s << 42;
        QTest::newRow("letters") << u"abc"_s << 42;
        QTest::newRow("digits then letter") << u"12a"_s << 42;
        // Blanks around the digits and digits from other scripts are not accepted, so these texts
        // read as the minimum.
        QTest::newRow("leading blank") << u" 5"_s << 42;
        QTest::newRow("trailing blank") << u"5 "_s << 42;
        QTest::newRow("arabic-indic digit") << u"\u0663"_s << 42;
        QTest::newRow("fullwidth digit") << u"\uFF11"_s << 42;
    }
    // The text is kept exactly as set even when it is not an integer; value() is derived from it
    // on each read.
    void value() {
        QFETCH(QString, text);
        QFETCH(int, value);
        TSpinEdit spin;
        spin.setRange(42, 50);
        spin.setText(text);
        QCOMPARE(spin.text(), text);
        QCOMPARE(spin.value(), value);
    }

    // The written value is clamped into 1..12: 0 and INT_MIN become "1", 13 and INT_MAX become
    // "12". Writing 5 leaves the text "5" and fires no event.
    void setValue_data() {
        QTest::addColumn<int>("written");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("events");
        // Range 1..12, text "5" before the write.
        QTest::newRow("inside") << 7 << u"7"_s << 1;
        QTest::newRow("lower bound") << 1 << u"1"_s << 1;
        QTest::newRow("below") << 0 << u"1"_s << 1;
        QTest::newRow("above") << 13 << u"12"_s << 1;
        QTest::newRow("smallest int") << INT_MIN << u"1"_s << 1;
        QTest::newRow("largest int") << INT_MAX << u"12"_s << 1;
        QTest::newRow("same text") << 5 << u"5"_s << 0;
    }
    void setValue() {
        QFETCH(int, written);
        QFETCH(QString, text);
        QFETCH(int, events);
        // Never shown: the event fires all the same, within the write.
        TSpinEdit spin;
        spin.setRange(1, 12);
        spin.setText(u"5"_s);
        QStringList seen;
        spin.onChange = [&] { seen << spin.text(); };
        spin.setValue(written);
        QCOMPARE(spin.text(), text);
        QCOMPARE(seen.size(), events);
        // The last recorded text equals the new one, so onChange runs after the text has already
        // changed.
        if (events > 0) {
            QCOMPARE(seen.back(), text);
        }
    }

    // onChange fires only when the text differs from the current one. Texts that are not integers,
    // and the empty text, count as changes too.
    void setTextFiresOnlyOnChange() {
        TSpinEdit spin;
        spin.setText(u"5"_s);
        int events = 0;
        spin.onChange = [&] { ++events; };
        spin.setText(u"5"_s);
        QCOMPARE(events, 0);
        spin.setText(u"abc"_s);
        QCOMPARE(events, 1);
        spin.setText(QString());
        QCOMPARE(events, 2);
    }

    // After tabIn the "1" is selected, so the first digit replaces it. Each digit then fires
    // onChange, and the intermediate values 2, 20 and 202 all lie within 1..2073.
    void typingOverSelectionReachesHandlerPerDigit() {
        Form form(1, 2073, u"1"_s);
        QVERIFY(form.ready());
        form.tabIn();
        QVERIFY(form.spin->hasFocus());
        QCOMPARE(form.spin->editor()->selectedText(), u"1"_s);
        velmora::test::typeText(form.spin->editor(), u"2025"_s);
        QCOMPARE(form.changes, (QStringList{u"2"_s, u"20"_s, u"202"_s, u"2025"_s}));
        QCOMPARE(form.spin->value(), 2025);
    }

    // Typing "5" over the selected "5" produces the same text, so no change is recorded.
    void digitOverSameDigitFiresNothing() {
        Form form;
        QVERIFY(form.ready());
        form.tabIn();
        velmora::test::typeText(form.spin->editor(), u"5"_s);
        QCOMPARE(form.spin->text(), u"5"_s);
        QVERIFY(form.changes.isEmpty());
    }

    // While the field has focus, 13 is kept and read as 13 although the maximum is 12. Leaving by
    // Tab clamps it to "12", which fires one more change.
    void outOfRangeReadsUntilTheFieldIsLeft() {
        Form form;
        QVERIFY(form.ready());
        form.tabIn();
        velmora::test::typeText(form.spin->editor(), u"13"_s);
        QCOMPARE(form.changes, (QStringList{u"1"_s, u"13"_s}));
        QCOMPARE(form.spin->value(), 13);
        QTest::keyClick(form.spin->editor(), Qt::Key_Tab);
        QVERIFY(form.after->hasFocus());
        QCOMPARE(form.spin->text(), u"12"_s);
        QCOMPARE(form.changes, (QStringList{u"1"_s, u"13"_s, u"12"_s}));
    }

    // Texts that do not parse as a 32-bit integer stay as they are on leaving. In the "window"
    // case, another window becomes active and the text is not clamped.
    void leaving_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("left");
        // Range 1..12.
        QTest::newRow("above, by tab") << u"13"_s << u"tab"_s << u"12"_s;
        QTest::newRow("above, by click") << u"13"_s << u"click"_s << u"12"_s;
        QTest::newRow("below") << u"0"_s << u"tab"_s << u"1"_s;
        QTest::newRow("negative, by click") << u"-5"_s << u"click"_s << u"1"_s;
        QTest::newRow("largest int") << u"2147483647"_s << u"tab"_s << u"12"_s;
        QTest::newRow("hex above") << u"$FF"_s << u"tab"_s << u"12"_s;
        QTest::newRow("inside") << u"7"_s << u"tab"_s << u"7"_s;
        QTest::newRow("letters stay") << u"abc"_s << u"tab"_s << u"abc"_s;
        QTest::newRow("empty stays") << QString() << u"click"_s << QString();
        QTest::newRow("beyond 32 bits stays") << u"99999999999"_s << u"tab"_s << u"99999999999"_s;
        QTest::newRow("another window is no leaving") << u"13"_s << u"window"_s << u"13"_s;
    }
    void leaving() {
        QFETCH(QString, text);
        QFETCH(QString, how);
        QFETCH(QString, left);
        Form form(1, 12, text);
        QVERIFY(form.ready());
        form.tabIn();
        QVERIFY(form.spin->hasFocus());
        // Declared at function scope so the other window stays open and active through the checks
        // after the branches.
        QWidget other;
        if (how == u"tab"_s) {
            QTest::keyClick(form.spin->editor(), Qt::Key_Tab);
            QVERIFY(form.after->hasFocus());
        } else if (how == u"click"_s) {
            QTest::mouseClick(form.after, Qt::LeftButton);
            QVERIFY(form.after->hasFocus());
        } else {
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            QVERIFY(!form.isActiveWindow());
        }
        QCOMPARE(form.spin->text(), left);
        // Clamping on leaving fires exactly one change, carrying the clamped text; when the text
        // stays, nothing fires.
        QCOMPARE(form.changes, left == text ? QStringList{} : QStringList{left});
    }

    // Every way of entering selects the whole text except a press on the text itself, which places
    // the caret there.
    void entering_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("selected");
        QTest::newRow("tab") << u"tab"_s << true;
        QTest::newRow("shift+tab") << u"backtab"_s << true;
        QTest::newRow("program") << u"program"_s << true;
        QTest::newRow("press on the text") << u"mouse"_s << false;
        QTest::newRow("press on a spin button") << u"button"_s << true;
    }
    void entering() {
        QFETCH(QString, how);
        QFETCH(bool, selected);
        Form form(1, 12, u"12"_s); // at the bound, so the spin button changes nothing
        QVERIFY(form.ready());
        form.before->setFocus();
        if (how == u"tab"_s) {
            QTest::keyClick(form.before, Qt::Key_Tab);
        } else if (how == u"backtab"_s) {
            form.after->setFocus();
            QTest::keyClick(form.after, Qt::Key_Backtab, Qt::ShiftModifier);
        } else if (how == u"program"_s) {
            form.spin->setFocus();
        } else if (how == u"mouse"_s) {
            // The press lands near the left end of the editor, inside the text, so it sets the
            // caret instead of selecting.
            QTest::mouseClick(form.spin->editor(), Qt::LeftButton, {}, QPoint(4, 11));
        } else {
            // The up button at the maximum leaves "12" unchanged, yet the press still focuses the
            // field and selects its text.
            QTest::mouseClick(form.spin->upButton(), Qt::LeftButton);
        }
        QVERIFY(form.spin->hasFocus());
        QCOMPARE(form.spin->editor()->selectedText(), selected ? u"12"_s : QString());
        QVERIFY(form.changes.isEmpty());
    }

    // Both spin buttons refuse focus, so the field is a single stop. Tab cycles editor → after →
    // before → editor, and Shift+Tab from the editor goes before → after (wrapping) → editor.
    void oneTabStop() {
        Form form;
        QVERIFY(form.ready());
        QCOMPARE(form.spin->upButton()->focusPolicy(), Qt::NoFocus);
        QCOMPARE(form.spin->downButton()->focusPolicy(), Qt::NoFocus);
        form.before->setFocus();
        const QList<QWidget*> forward{form.spin->editor(), form.after, form.before, form.spin->editor()};
        for (QWidget* expected : forward) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected);
        }
        const QList<QWidget*> backward{form.before, form.after, form.spin->editor()};
        for (QWidget* expected : backward) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), expected);
        }
    }

    // Each row types text through typeText, then clicks the listed keys. The columns give the
    // expected text, the number of beeps and the keys that reach the window. The field starts as
    // "5" with the caret at its end.
    void keys_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<QList<int>>("toWindow");
        const QList<int> none;
        // The field holds "5" with the cursor after it.
        QTest::newRow("digit") << u"7"_s << none << u"57"_s << 0 << none;
        // Signs and the locale's decimal separator are let through while typing, even though
        // value_data shows that "1.5" does not read as an integer.
        QTest::newRow("plus") << u"+"_s << none << u"5+"_s << 0 << none;
        QTest::newRow("minus") << u"-"_s << none << u"5-"_s << 0 << none;
        const QString point = QLocale::system().decimalPoint();
        QTest::newRow("decimal separator") << point << none << u"5"_s + point << 0 << none;
        QTest::newRow("letter") << u"a"_s << none << u"5"_s << 1 << none;
        QTest::newRow("blank") << u" "_s << none << u"5"_s << 1 << none;
        QTest::newRow("cyrillic") << u"ж"_s << none << u"5"_s << 1 << none;
        QTest::newRow("digit of another script") << u"\u0663"_s << none << u"5"_s << 1 << none;
        // "$" is refused when typed, although value() reads "$1F" as 31 when such text arrives by
        // setText.
        QTest::newRow("dollar") << u"$"_s << none << u"5"_s << 1 << none;
        // With the caret after "5", Backspace deletes it. Home then Delete does the same. Either
        // way the text becomes empty with one change and no beep.
        QTest::newRow("backspace") << QString() << QList<int>{Qt::Key_Backspace} << QString() << 0 << none;
        QTest::newRow("delete") << QString() << QList<int>{Qt::Key_Home, Qt::Key_Delete} << QString() << 0 << none;
        // Enter and keypad Enter are refused with a beep, and neither reaches the window.
        QTest::newRow("enter") << QString() << QList<int>{Qt::Key_Return} << u"5"_s << 1 << none;
        QTest::newRow("keypad enter") << QString() << QList<int>{Qt::Key_Enter} << u"5"_s << 1 << none;
        // Proves the window would see a key the field does not take.
        QTest::newRow("escape goes on") << QString() << QList<int>{Qt::Key_Escape} << u"5"_s << 0
                                        << QList<int>{Qt::Key_Escape};
    }
    void keys() {
        QFETCH(QString, typed);
        QFETCH(QList<int>, keys);
        QFETCH(QString, text);
        QFETCH(int, beeps);
        QFETCH(QList<int>, toWindow);
        Form form;
        QVERIFY(form.ready());
        form.tabIn();
        // End clears the selection left by tabIn, so typed characters are appended instead of
        // replacing "5".
        QTest::keyClick(form.spin->editor(), Qt::Key_End);
        // Created after tabIn and End, so only beeps caused by the row's input are counted.
        BeepCounter beeper;
        velmora::test::typeText(form.spin->editor(), typed);
        for (int key : keys) {
            QTest::keyClick(form.spin->editor(), Qt::Key(key));
        }
        QCOMPARE(form.spin->text(), text);
        QCOMPARE(beeper.count, beeps);
        // Every row changes the text at most once, so one change is expected exactly when the
        // final text differs from "5".
        QCOMPARE(form.changes, text == u"5"_s ? QStringList{} : QStringList{text});
        QCOMPARE(form.keysReachingWindow, toWindow);
        QVERIFY(form.spin->hasFocus());
    }

    // Input-method commits pass the same filter as keys. "ж" is refused with one beep, and "9"
    // replaces the "5" that tabIn selected.
    void inputMethodTextIsFilteredToo() {
        Form form;
        QVERIFY(form.ready());
        form.tabIn();
        BeepCounter beeper;
        QInputMethodEvent refused;
        refused.setCommitString(u"ж"_s);
        QApplication::sendEvent(form.spin->editor(), &refused);
        QCOMPARE(form.spin->text(), u"5"_s);
        QCOMPARE(beeper.count, 1);
        QInputMethodEvent accepted;
        accepted.setCommitString(u"9"_s);
        QApplication::sendEvent(form.spin->editor(), &accepted);
        QCOMPARE(form.spin->text(), u"9"_s);
        QCOMPARE(beeper.count, 1);
        QCOMPARE(form.changes, QStringList{u"9"_s});
    }

    // Pasting bypasses the filter: "x 1" is taken as is. It reads as 1 only because a non-integer
    // text reads as the minimum of 1..12. Cut empties the field and puts the text back on the
    // clipboard, all without a beep.
    void clipboardBringsAnyText() {
        Form form;
        QVERIFY(form.ready());
        form.tabIn();
        BeepCounter beeper;
        QApplication::clipboard()->setText(u"x 1"_s);
        QTest::keyClick(form.spin->editor(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(form.spin->text(), u"x 1"_s);
        QCOMPARE(form.spin->value(), 1);
        QTest::keyClick(form.spin->editor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(form.spin->editor(), Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(form.spin->text(), QString());
        QCOMPARE(QApplication::clipboard()->text(), u"x 1"_s);
        QCOMPARE(form.changes, (QStringList{u"x 1"_s, QString()}));
        QCOMPARE(beeper.count, 0);
    }

    // Each Row yields two test rows, one using the arrow key and one using the button. A step
    // first clamps into range: 13 up gives 12 and 0 down gives 1. "abc" reads as the minimum 1, so
    // up gives 2. INT_MAX up stays INT_MAX without overflowing.
    void step_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("maxValue");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stepped");
        struct Row {
            const char* name;
            int direction;
            int maxValue;
            QString text;
            QString stepped;
        };
        const Row rows[] = {
            {"up", 1, 12, u"5"_s, u"6"_s},
            {"down", -1, 12, u"5"_s, u"4"_s},
            {"up at the maximum", 1, 12, u"12"_s, u"12"_s},
            {"down at the minimum", -1, 12, u"1"_s, u"1"_s},
            {"up from above the range", 1, 12, u"13"_s, u"12"_s},
            {"down from below the range", -1, 12, u"0"_s, u"1"_s},
            {"up from no integer", 1, 12, u"abc"_s, u"2"_s},
            {"up at the largest int", 1, INT_MAX, u"2147483647"_s, u"2147483647"_s},
        };
        for (const Row& row : rows) {
            const QString key = row.direction > 0 ? u"up key"_s : u"down key"_s;
            const QString button = row.direction > 0 ? u"up button"_s : u"down button"_s;
            QTest::addRow("%s, key", row.name) << key << row.maxValue << row.text << row.stepped;
            QTest::addRow("%s, button", row.name) << button << row.maxValue << row.text << row.stepped;
        }
    }
    // Focus starts on the after edit. The key path tabs in first, while the button path relies on
    // the click itself to move focus into the field.
    void step() {
        QFETCH(QString, how);
        QFETCH(int, maxValue);
        QFETCH(QString, text);
        QFETCH(QString, stepped);
        Form form(1, maxValue, text);
        QVERIFY(form.ready());
        form.after->setFocus();
        if (how == u"up key"_s || how == u"down key"_s) {
            form.tabIn();
            QTest::keyClick(form.spin->editor(), how == u"up key"_s ? Qt::Key_Up : Qt::Key_Down);
        } else {
            QTest::mouseClick(how == u"up button"_s ? form.spin->upButton() : form.spin->downButton(), Qt::LeftButton);
        }
        QVERIFY(form.spin->hasFocus());
        QCOMPARE(form.spin->text(), stepped);
        QCOMPARE(form.changes, stepped == text ? QStringList{} : QStringList{stepped});
        // Up and Down are taken by the field and do not reach the window.
        QVERIFY(form.keysReachingWindow.isEmpty());
    }

    // A press alone does not step, and a release at (-3,-3), outside the button, cancels the step.
    // Only a press followed by a release over the button steps, once, from 5 to 6.
    void buttonStepsOnReleaseOverIt() {
        Form form;
        QVERIFY(form.ready());
        QToolButton* up = form.spin->upButton();
        QTest::mousePress(up, Qt::LeftButton);
        QCOMPARE(form.spin->text(), u"5"_s);
        QTest::mouseRelease(up, Qt::LeftButton, {}, QPoint(-3, -3));
        QCOMPARE(form.spin->text(), u"5"_s);
        QTest::mousePress(up, Qt::LeftButton);
        QTest::mouseRelease(up, Qt::LeftButton);
        QCOMPARE(form.spin->text(), u"6"_s);
        QCOMPARE(form.changes, QStringList{u"6"_s});
    }

    // Holding the button repeats the step until the value reaches at least 4. The changes must be
    // consecutive, from 2 up to the last value, one per step.
    void heldButtonRepeats() {
        Form form(1, 100, u"1"_s);
        QVERIFY(form.ready());
        QToolButton* up = form.spin->upButton();
        QTest::mousePress(up, Qt::LeftButton);
        QTRY_VERIFY(form.spin->value() >= 4);
        QTest::mouseRelease(up, Qt::LeftButton);
        const int released = form.spin->value();
        // The release over the button steps once more; then nothing repeats.
        QTest::qWait(3 * TSpinEdit::repeatIntervalMs);
        QCOMPARE(form.spin->value(), released);
        QStringList expected;
        for (int v = 2; v <= released; ++v) {
            expected << QString::number(v);
        }
        QCOMPARE(form.changes, expected);
    }

    // onChange throws when the value reaches 3. The error is shown once as a box whose text is the
    // message with a full stop added. The button is released by the field, and no further steps
    // follow, even after waiting and releasing.
    void heldButtonStopsAtFailedChange() {
        velmora::test::DialogRecorder boxes;
        Form form(1, 100, u"1"_s);
        QVERIFY(form.ready());
        form.spin->onChange = [&] {
            form.changes << form.spin->text();
            if (form.spin->value() == 3) {
                throw velmora::EConvertError(u"Invalid argument to date encode"_s);
            }
        };
        QToolButton* up = form.spin->upButton();
        QTest::mousePress(up, Qt::LeftButton);
        QTRY_COMPARE(boxes.errors.size(), std::size_t(1));
        QCOMPARE(boxes.errors.front().text, u"Invalid argument to date encode."_s);
        QCOMPARE(form.spin->text(), u"3"_s);
        QVERIFY(!up->isDown());
        QTest::qWait(3 * TSpinEdit::repeatIntervalMs);
        QTest::mouseRelease(up, Qt::LeftButton);
        QCOMPARE(form.spin->text(), u"3"_s);
        QCOMPARE(form.changes, (QStringList{u"2"_s, u"3"_s}));
        QCOMPARE(boxes.errors.size(), std::size_t(1));
    }

    void modalBoxEndsThePress() {
        // A box opened while the button is held takes the release; the button must not go on
        // stepping after the box is gone.
        Form form(1, 100, u"1"_s);
        QVERIFY(form.ready());
        QToolButton* up = form.spin->upButton();
        QTest::mousePress(up, Qt::LeftButton);
        {
            QDialog box;
            box.setModal(true);
            box.show();
            QTRY_VERIFY(!up->isDown());
        }
        // Waits longer than the repeat delay plus two intervals, so any repeat still running after
        // the box closed would have changed the text.
        QTest::qWait(TSpinEdit::repeatDelayMs + 2 * TSpinEdit::repeatIntervalMs);
        QTest::mouseRelease(up, Qt::LeftButton);
        // The press alone never steps, and the release after the box closed steps nothing, so the
        // text stays "1".
        QCOMPARE(form.spin->text(), u"1"_s);
        QVERIFY(form.changes.isEmpty());
    }

    // Checks that the editor takes the window's font and text colour but keeps the application's
    // Base colour. The editor also fills the whole field, with the two arrow buttons stacked at
    // its right edge.
    void look() {
        QWidget window;
        QFont font(u"Arial"_s);
        font.setPixelSize(11);
        window.setFont(font);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, QColor(0x52, 0x52, 0x52));
        palette.setColor(QPalette::WindowText, Qt::red);
        palette.setColor(QPalette::Text, Qt::red);
        window.setPalette(palette);
        TSpinEdit spin(&window);
        spin.setGeometry(80, 24, 73, 23);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(spin.editor()->font().pixelSize(), 11);
        QCOMPARE(spin.editor()->palette().color(QPalette::Text), QColor(Qt::red));
        QCOMPARE(spin.editor()->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));

        const QRect field = spin.rect();
        const QRect up = spin.upButton()->geometry();
        const QRect down = spin.downButton()->geometry();
        QCOMPARE(spin.editor()->geometry(), field);
        QVERIFY(field.contains(up) && field.contains(down));
        QVERIFY(up.bottom() < down.top());
        QCOMPARE(up.left(), down.left());
        // The buttons sit within 3 px of the field's right edge and are narrower than a third of
        // it; at width 73 that means under 24 px.
        QVERIFY(up.right() >= field.right() - 3);
        QVERIFY(up.width() < field.width() / 3);
        QCOMPARE(spin.upButton()->arrowType(), Qt::UpArrow);
        QCOMPARE(spin.downButton()->arrowType(), Qt::DownArrow);
    }
};

// QTEST_MAIN supplies main, creating the application and running every private slot. The moc
// include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestSpinEdit)
#include "tst_spinedit.moc"

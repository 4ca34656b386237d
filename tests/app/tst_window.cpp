// SPDX-License-Identifier: GPL-3.0-or-later
// The window as a whole: which Enter presses the Add button, where the window goes when it grows,
// how it fits a screen of any size and scale, and how its controls are drawn.
#include "support/appfixture.h"

#include "support/unwritable.h"
#include "ui/application.h"
#include "ui/calendar.h"
#include "ui/combobox.h"
#include "ui/highcontrast.h"
#include "ui/memo.h"
#include "ui/spinedit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;
using velmora::app::TMainForm;
using velmora::test::AppFixture;

namespace {

int storedEntries(const AppFixture& app) {
    return app.journal.scalar(u"SELECT count(*) FROM Events"_s).toInt();
}

QWidget* controlNamed(TMainForm& form, const QString& name) {
    return name == u"Memo"_s  ? static_cast<QWidget*>(form.Memo)
           : name == u"CB"_s  ? static_cast<QWidget*>(form.CB)
           : name == u"Cal"_s ? static_cast<QWidget*>(form.Cal)
                              : static_cast<QWidget*>(form.Button1);
}

// Pixels of the pure red that the window's texts are drawn in.
int redPixels(const QImage& image) {
    int red = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90) {
                ++red;
            }
        }
    }
    return red;
}

// The area a screen of `pixels` offers at `scale`, below a desktop panel `panel` pixels high, on a
// screen whose top lies `top` pixels down the virtual desktop.
QRect availableArea(QSize pixels, double scale, int panel = 0, int top = 0) {
    const QSize logical(qRound(pixels.width() / scale), qRound(pixels.height() / scale));
    return {0, top + panel, logical.width(), logical.height() - panel};
}

// The pixels the note may give up in the expanded layout: it keeps at least 60 of its 289.
constexpr int kNoteSpare = 289 - 60;

} // namespace

class TestWindow : public QObject {
    Q_OBJECT
private slots:
    // Enter presses the Add button from a control that leaves it to the window, and from the
    // button itself; with Ctrl, Alt or Meta held it never does. Shift and the keypad do not count.
    void enterAndTheDefaultButton_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("adds");
        const int keypad = int(Qt::KeypadModifier);
        for (const QString& control : {u"CB"_s, u"Cal"_s, u"Button1"_s}) {
            const QByteArray name = control.toUtf8();
            QTest::addRow("%s: Enter", name.constData()) << control << int(Qt::Key_Return) << 0 << true;
            QTest::addRow("%s: keypad Enter", name.constData()) << control << int(Qt::Key_Enter) << keypad << true;
            QTest::addRow("%s: Shift+Enter", name.constData())
                << control << int(Qt::Key_Return) << int(Qt::ShiftModifier) << true;
            QTest::addRow("%s: Ctrl+Enter", name.constData())
                << control << int(Qt::Key_Return) << int(Qt::ControlModifier) << false;
            QTest::addRow("%s: Ctrl+keypad Enter", name.constData())
                << control << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier) << false;
            QTest::addRow("%s: Alt+Enter", name.constData())
                << control << int(Qt::Key_Return) << int(Qt::AltModifier) << false;
            QTest::addRow("%s: Meta+Enter", name.constData())
                << control << int(Qt::Key_Return) << int(Qt::MetaModifier) << false;
        }
        QTest::newRow("Memo: Enter") << u"Memo"_s << int(Qt::Key_Return) << 0 << false;
        QTest::newRow("Memo: Ctrl+Enter") << u"Memo"_s << int(Qt::Key_Return) << int(Qt::ControlModifier) << false;
        QTest::newRow("Memo: Alt+Enter") << u"Memo"_s << int(Qt::Key_Return) << int(Qt::AltModifier) << false;
        QTest::newRow("Memo: Ctrl+keypad Enter")
            << u"Memo"_s << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier) << false;
    }
    void enterAndTheDefaultButton() {
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, adds);
        AppFixture app;
        auto& form = app.start();
        velmora::test::typeText(form.Memo, u"ctrl"_s);
        QWidget* target = controlNamed(form, control);
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(storedEntries(app), adds ? 1 : 0);
        QCOMPARE(form.Memo->text().startsWith(u"ctrl"_s), !adds);
    }

    void grownFramePosition_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QPoint>("position");
        QTest::newRow("scale 1: fits, stays")
            << QRect(0, 0, 1920, 1080) << QRect(366, 150, 509, 600) << QPoint(366, 150);
        QTest::newRow("scale 1.5: up by the overflow")
            << QRect(0, 0, 1280, 720) << QRect(366, 150, 509, 600) << QPoint(366, 120);
        QTest::newRow("scale 2: up by the overflow")
            << QRect(0, 0, 960, 540) << QRect(366, 150, 509, 400) << QPoint(366, 140);
        QTest::newRow("lower edge on the last row stays")
            << QRect(0, 0, 1280, 750) << QRect(366, 150, 509, 600) << QPoint(366, 150);
        QTest::newRow("one pixel over") << QRect(0, 0, 1280, 749) << QRect(366, 150, 509, 600) << QPoint(366, 149);
        QTest::newRow("taller than the area: at its top")
            << QRect(0, 30, 800, 500) << QRect(366, 150, 509, 600) << QPoint(366, 30);
        QTest::newRow("area below a top panel")
            << QRect(0, 40, 1280, 680) << QRect(10, 200, 509, 600) << QPoint(10, 120);
        QTest::newRow("second screen below the first")
            << QRect(0, 1080, 1920, 1080) << QRect(366, 1700, 509, 600) << QPoint(366, 1560);
        QTest::newRow("above the area already: never moved down")
            << QRect(0, 100, 1280, 620) << QRect(366, 50, 509, 600) << QPoint(366, 50);
    }
    void grownFramePosition() {
        QFETCH(QRect, available);
        QFETCH(QRect, frame);
        QFETCH(QPoint, position);
        QCOMPARE(velmora::app::grownFramePosition(available, frame), position);
    }

    // The expanded window (outer height 600, or more under a frame thicker than its margins) on
    // screens of every size and scale: as it stands where it fits, moved up where that is enough,
    // and at the top with its note shorter where even that is not.
    void fitToScreen_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<int>("noteSpare");
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<int>("noteShrink");
        const QRect designed(366, 150, 509, 600);
        QTest::newRow("1920x1080 at 1: stays")
            << availableArea({1920, 1080}, 1) << designed << kNoteSpare << QPoint(366, 150) << 0;
        QTest::newRow("3840x2160 at 2: stays")
            << availableArea({3840, 2160}, 2) << designed << kNoteSpare << QPoint(366, 150) << 0;
        QTest::newRow("1920x1080 at 1.5: moves up")
            << availableArea({1920, 1080}, 1.5) << designed << kNoteSpare << QPoint(366, 120) << 0;
        QTest::newRow("1280x1200 at 2: exactly the screen's height")
            << availableArea({1280, 1200}, 2) << designed << kNoteSpare << QPoint(640 - 509, 0) << 0;
        QTest::newRow("1920x1080 at 2: at the top, the note 60 shorter")
            << availableArea({1920, 1080}, 2) << designed << kNoteSpare << QPoint(366, 0) << 60;
        QTest::newRow("1920x1080 at 2 under a 24-pixel panel")
            << availableArea({1920, 1080}, 2, 24) << designed << kNoteSpare << QPoint(366, 24) << 84;
        QTest::newRow("2560x1440 at 2.5")
            << availableArea({2560, 1440}, 2.5) << designed << kNoteSpare << QPoint(366, 0) << 24;
        QTest::newRow("1280x1024 at 2, dragged low")
            << availableArea({1280, 1024}, 2) << QRect(100, 400, 509, 600) << kNoteSpare << QPoint(100, 0) << 88;
        QTest::newRow("1920x1080 at 2, a frame thicker than the margins")
            << availableArea({1920, 1080}, 2) << QRect(366, 150, 509, 614) << kNoteSpare << QPoint(366, 0) << 74;
        QTest::newRow("second screen below the first, at 2")
            << availableArea({1920, 1080}, 2, 0, 540) << QRect(366, 700, 509, 600) << kNoteSpare << QPoint(366, 540)
            << 60;
        // Lower than the compact window: the note keeps its least height, the rest lies below.
        // Narrower than the window's designed right edge: moved left to lie wholly on the screen.
        QTest::newRow("1920x1080 at 3: the note's least height")
            << availableArea({1920, 1080}, 3) << designed << kNoteSpare << QPoint(640 - 509, 0) << kNoteSpare;
        // Outside the expanded layout the note gives up nothing.
        QTest::newRow("1920x1080 at 3, compact")
            << availableArea({1920, 1080}, 3) << QRect(366, 150, 509, 427) << 0 << QPoint(640 - 509, 0) << 0;
        QTest::newRow("1366x768 at 1.5, off the right edge")
            << availableArea({1366, 768}, 1.5) << QRect(600, 0, 509, 427) << 0 << QPoint(911 - 509, 0) << 0;
    }
    // The scale shrinks, at start, by as much as the compact window needs to fit the screen.
    void scaleToFit_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<double>("factor");
        QTest::newRow("1920x1080 at 1") << availableArea({1920, 1080}, 1) << 1.0;
        QTest::newRow("1920x1080 at 2") << availableArea({1920, 1080}, 2) << 1.0;
        QTest::newRow("1366x768 at 3: by height") << availableArea({1366, 768}, 3) << 256.0 / 427;
        QTest::newRow("1366x768 at 1.75: exactly") << QRect(0, 0, 780, 427) << 1.0;
        QTest::newRow("a narrow screen: by width") << QRect(0, 0, 400, 1000) << 400.0 / 509;
    }
    void scaleToFit() {
        QFETCH(QRect, available);
        QFETCH(double, factor);
        QCOMPARE(velmora::app::scaleToFit(available.size()), factor);
    }

    void fitToScreen() {
        QFETCH(QRect, available);
        QFETCH(QRect, frame);
        QFETCH(int, noteSpare);
        QFETCH(QPoint, position);
        QFETCH(int, noteShrink);
        const velmora::app::ScreenFit fit = velmora::app::fitToScreen(available, frame, noteSpare);
        QCOMPARE(fit.position, position);
        QCOMPARE(fit.noteShrink, noteShrink);
    }

    // The real window opened by Tab, as a user does, on whatever screen the test runs on (CTest runs
    // it once more at scale 2 on a 1920 × 1080 screen, where the expanded window is too tall). The
    // compact layout is as designed; expanded, the window lies within the screen with every
    // control whole in it, keeping its designed geometry where that fits, and otherwise only the
    // note shorter, with the check box and the Add button as far below it as designed.
    void everyControlWithinTheScreen() {
        AppFixture app;
        auto& form = app.start();
        const QRect available = form.screen()->availableGeometry();
        const bool tooLow = available.height() < 600;
        QCOMPARE(tooLow, qEnvironmentVariableIsSet("QT_SCALE_FACTOR"));
        // Compact, as designed, moved up where it would run past the screen's lower edge.
        QVERIFY(form.height() >= 381 && form.height() <= 400);
        QCOMPARE(form.Memo->geometry(), QRect(24, 48, 457, 289));
        QTRY_VERIFY(form.frameGeometry().bottom() <= available.bottom());
        // Wholly on the screen: moved left where the screen is narrower than the designed right edge
        // (the test's own screen is), up where it is lower. Moving it may count its place from the
        // frame or from the client area (a frame of a few pixels apart), as the platform knew it.
        QTRY_VERIFY(available.contains(form.frameGeometry()));
        if (tooLow) {
            QCOMPARE(form.frameGeometry().top(), available.bottom() + 1 - form.frameGeometry().height());
        } else {
            QVERIFY(std::abs(form.frameGeometry().top() - 150) <= form.geometry().top() - form.frameGeometry().top());
        }

        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QVERIFY(!form.CheckBox1->isEnabled());
        QTRY_VERIFY(available.contains(form.frameGeometry()));
        for (QWidget* control : std::initializer_list<QWidget*>{form.Label3, form.CB, form.GroupBox1, form.Memo,
                                                                form.CheckBox1, form.Button1}) {
            QVERIFY2(form.rect().contains(control->geometry()), qPrintable(control->objectName()));
        }
        const int shrink = tooLow ? 600 - available.height() : 0;
        QCOMPARE(form.frameGeometry().height(), 600 - shrink);
        QCOMPARE(form.GroupBox1->geometry(), QRect(24, 48, 457, 145));
        QCOMPARE(form.Memo->geometry(), QRect(24, 226, 457, 289 - shrink));
        QCOMPARE(form.CheckBox1->y(), 532 - shrink);
        QCOMPARE(form.Button1->y(), 528 - shrink);

        // The note still takes a note, and Add stores it.
        QTest::mouseClick(form.Memo->viewport(), Qt::LeftButton);
        velmora::test::typeText(form.Memo, u"на любом экране"_s);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QCOMPARE(app.journal.scalar(u"SELECT Note FROM Events"_s).toString(), u"на любом экране"_s);
    }

    // The real window, dragged low on the screen by its caption bar and then grown to the
    // expanded layout: its frame stays on the screen.
    void expandedWindowStaysOnTheScreen() {
        AppFixture app;
        auto& form = app.start();
        const QRect available = form.screen()->availableGeometry();
        form.move(366, available.bottom() - 500);
        QTRY_COMPARE(form.frameGeometry().top(), available.bottom() - 500);
        QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
        QCOMPARE(form.frameGeometry().height(), 600);
        QCOMPARE(form.frameGeometry().bottom(), std::max(available.bottom(), available.top() + 599));
        QCOMPARE(form.frameGeometry().left(), std::min(366, available.right() + 1 - form.frameGeometry().width()));
    }

    // After an Add from the button, the theme box shows "Без темы" without a highlight.
    void themeBoxNotHighlightedAfterAdd() {
        AppFixture app;
        app.journal.exec(u"INSERT INTO Themes(Name) VALUES ('Работа')"_s);
        auto& form = app.start();
        form.CB->setItemIndex(1);
        velmora::test::typeText(form.Memo, u"note"_s);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QCOMPARE(storedEntries(app), 1);
        QCOMPARE(form.CB->text(), u"Без темы"_s);
        QVERIFY(!form.CB->lineEdit()->hasFocus());
        QVERIFY(!form.CB->lineEdit()->hasSelectedText());
    }

    // The Add button looks like the default button: drawn unlike a plain button of its size.
    void addButtonDrawnAsDefault() {
        AppFixture app;
        auto& form = app.start();
        form.Memo->setFocus();
        auto* plain = new QPushButton(form.Button1->text(), &form);
        plain->setPalette(form.Button1->palette());
        plain->setGeometry(form.Button1->geometry().translated(0, -100));
        plain->show();
        QVERIFY(form.Button1->isDefault());
        QVERIFY(form.Button1->grab().toImage() != plain->grab().toImage());
    }

    // Every control that takes the focus shows it: drawn otherwise with the focus than without,
    // the default button too, which is drawn highlighted either way.
    void focusSeenOnEveryControl_data() {
        QTest::addColumn<QString>("control");
        for (const char* name : {"Memo", "CB", "Cal", "Month", "Year", "Button1"}) {
            QTest::newRow(name) << QString::fromLatin1(name);
        }
    }
    void focusSeenOnEveryControl() {
        QFETCH(QString, control);
        AppFixture app;
        auto& form = app.start();
        QTest::mouseClick(form.CheckBox1, Qt::LeftButton); // the date panel in view
        auto* widget = form.findChild<QWidget*>(control);
        form.Memo->setFocus();
        if (widget == form.Memo) {
            form.CB->setFocus();
        }
        QTRY_VERIFY(!widget->hasFocus());
        const QImage without = widget->grab().toImage();
        widget->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(widget->hasFocus());
        QVERIFY(widget->grab().toImage() != without);
    }

    // Which day the next note carries, for the eye and for a screen reader: the check box keeps its
    // mark only while the day is today, and its description names the day.
    void nextNotesDayShown() {
        AppFixture app(QDate(2026, 3, 15));
        auto& form = app.start();
        QVERIFY(form.CheckBox1->isChecked());
        QCOMPARE(form.CheckBox1->accessibleDescription(),
                 u"Заметка будет добавлена с датой: воскресенье, 15 марта 2026 г."_s);
        QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), form.Cal);
        QTest::keyClick(form.Cal, Qt::Key_Right);
        QVERIFY(!form.CheckBox1->isChecked());
        QCOMPARE(form.CheckBox1->accessibleDescription(),
                 u"Заметка будет добавлена с датой: понедельник, 16 марта 2026 г."_s);
        QCOMPARE(form.Button1->accessibleDescription(), form.CheckBox1->accessibleDescription());
        QTest::keyClick(form.Cal, Qt::Key_Left);
        QVERIFY(form.CheckBox1->isChecked());
    }

    // The error box keeps the message and says after it, in Russian, what happened to which
    // journal and what to do.
    void errorBoxExplainsInRussian() {
        velmora::app::installErrorExplanation();
        {
            AppFixture app(QDate(2026, 3, 15), false);
            app.start();
            QCOMPARE(app.boxes.errors.size(), 1u);
            const QStringList paragraphs = app.boxes.errors.front().text.split(u"\n\n"_s);
            QCOMPARE(paragraphs.size(), 2);
            QVERIFY(paragraphs[0].contains(app.journal.path())); // the message as it was
            QVERIFY2(paragraphs[1].startsWith(u"Файла журнала «%1» нет."_s.arg(app.journal.path())),
                     qPrintable(paragraphs[1]));
        }
        {
            AppFixture app;
            auto& form = app.start();
            velmora::test::Unwritable lock(app.journal.folder());
            velmora::test::Unwritable fileLock(app.journal.path());
            app.form().Connect.setConnected(false); // opened again below, as a new start would
            if (!lock.effective()) {
                velmora::ui::setErrorExplanation({});
                QSKIP("cannot make the journal read-only here");
            }
            form.Connect.setConnected(true);
            velmora::test::typeText(form.Memo, u"заметка"_s);
            QTest::mouseClick(form.Button1, Qt::LeftButton);
            QCOMPARE(app.boxes.errors.size(), 1u);
            const QStringList paragraphs = app.boxes.errors.front().text.split(u"\n\n"_s);
            QCOMPARE(paragraphs.value(0), u"ETbl: Cannot modify a read-only dataset."_s);
            QVERIFY2(paragraphs.value(1).startsWith(u"В журнал «%1» нельзя записать."_s.arg(app.journal.path())),
                     qPrintable(paragraphs.value(1)));
            QCOMPARE(form.Memo->text(), u"заметка"_s);
        }
        {
            // A failure of the journal with no cause to explain still says which journal it is.
            AppFixture app;
            app.journal.exec(u"DROP TABLE Themes"_s);
            app.start();
            QCOMPARE(app.boxes.errors.size(), 1u);
            QCOMPARE(app.boxes.errors.front().text.split(u"\n\n"_s).value(1),
                     u"Журнал: «%1»."_s.arg(app.journal.path()));
        }
        velmora::ui::setErrorExplanation({});
    }

    // Where the desktop asks for high contrast, the window takes the system's colours: no red text,
    // no dark grey, no silver calendar.
    void highContrastTakesTheSystemColours() {
        velmora::ui::setHighContrast(true);
        AppFixture app;
        auto& form = app.start();
        velmora::ui::setHighContrast(false);
        QTest::mouseClick(form.CheckBox1, Qt::LeftButton); // the date panel in view
        velmora::test::typeText(form.Memo, u"запись"_s);
        QCOMPARE(form.palette().color(QPalette::Window), QApplication::palette().color(QPalette::Window));
        for (QWidget* widget : {static_cast<QWidget*>(&form), static_cast<QWidget*>(form.Memo->viewport()),
                                static_cast<QWidget*>(form.Button1), static_cast<QWidget*>(form.Cal)}) {
            QCOMPARE(redPixels(widget->grab().toImage()), 0);
        }
        const QImage calendar = form.Cal->grab().toImage();
        QCOMPARE(calendar.pixelColor(calendar.width() / 2, calendar.height() - 3),
                 QApplication::palette().color(QPalette::Base));
    }

    // Texts are red; the arrows of the spin, scroll and theme boxes keep the style's colour.
    void redTextsNotRedArrows() {
        AppFixture app;
        auto& form = app.start();
        QTest::mouseClick(form.CheckBox1, Qt::LeftButton); // the date panel in view
        for (QWidget* arrow :
             {static_cast<QWidget*>(form.Month->upButton()), static_cast<QWidget*>(form.Year->downButton()),
              static_cast<QWidget*>(form.Memo->verticalScrollBar())}) {
            QCOMPARE(redPixels(arrow->grab().toImage()), 0);
        }
        const QImage box = form.CB->grab().toImage();
        QCOMPARE(redPixels(box.copy(box.width() - 20, 0, 20, box.height())), 0);
        QVERIFY(redPixels(box.copy(0, 0, box.width() - 20, box.height())) > 0); // "Без темы"
        QVERIFY(redPixels(form.Button1->grab().toImage()) > 0);                 // "Добавить"
        velmora::test::typeText(form.Memo, u"запись"_s);
        QVERIFY(redPixels(form.Memo->viewport()->grab().toImage()) > 0);
    }
};

QTEST_MAIN(TestWindow)
#include "tst_window.moc"

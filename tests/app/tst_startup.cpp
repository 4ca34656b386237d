// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/appfixture.h"

#include "ui/calendar.h"
#include "ui/combobox.h"
#include "ui/dialogs.h"
#include "ui/memo.h"
#include "ui/spinedit.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using velmora::test::AppFixture;

// Start-up of the main window, each slot on its own AppFixture: how the journal is checked and
// opened, which dates the fields take from the fixture's date, which layout and place the window
// gets, and how the keyboard moves through the controls.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void validJournalOpensCompact() {
        // The date passed here is what the window treats as today, as Month, Year and Cal show
        // below.
        AppFixture app(QDate(2026, 3, 15));
        app.journal.exec(u"INSERT INTO Themes(Name) VALUES ('Работа'), ('Дом')"_s);
        auto& form = app.start();

        QVERIFY(app.boxes.errors.empty());
        QVERIFY(form.Connect.connected());
        QVERIFY(form.TTbl.active());
        QVERIFY(form.ETbl.active());
        // Month and Year take 3 and 2026 from 15 March 2026.
        QCOMPARE(form.Month->text(), u"3"_s);
        QCOMPARE(form.Year->text(), u"2026"_s);
        QCOMPARE(form.Cal->date(), QDate(2026, 3, 15));
        // Compact: the check box and the Add button whole, the date panel below the client area.
        QVERIFY(form.height() >= form.Button1->geometry().bottom() + 1);
        // Ending at or above GroupBox1's top keeps the whole date panel out of view in the compact
        // layout.
        QVERIFY(form.height() <= form.GroupBox1->y());
        // At its designed place where the screen holds it there; else moved left just enough to lie
        // wholly on it (the test's own screen is 800 pixels wide).
        const QRect available = form.screen()->availableGeometry();
        // The designed left edge 366 is kept only while the frame still ends on the screen; with a
        // frame 509 wide, 366 + 509 = 875 exceeds an 800-pixel screen, so the else branch runs
        // there.
        if (366 + form.frameGeometry().width() <= available.right() + 1) {
            QCOMPARE(form.pos(), QPoint(366, 150));
        } else {
            QTRY_COMPARE(form.frameGeometry().right(), available.right());
            // The top may be off 150 by at most the frame's top thickness, as the move may count
            // from the frame or from the client area.
            QVERIFY(std::abs(form.geometry().top() - 150) <= form.geometry().top() - form.frameGeometry().top());
        }
        QCOMPARE(form.width(), 501);
        QCOMPARE(QApplication::focusWidget(), form.Memo);
        // Four items for two themes: index 0 holds "Без темы", then the themes.
        QCOMPARE(form.CB->count(), 4);
        QCOMPARE(form.CB->itemText(1), u"Работа"_s);
        QCOMPARE(form.CB->itemIndex(), 0);
        QCOMPARE(form.CB->text(), u"Без темы"_s);
    }

    // A per-user program beside the machine's package says whose journal it writes: only when the
    // marker its install wrote names a system journal that is there.
    void captionSaysWhoseJournal_data() {
        QTest::addColumn<QString>("marker"); // the marker's text, "%1" the path of a file that exists; "-" none
        QTest::addColumn<QString>("caption");
        const QString own = u"Velmora — личный журнал"_s;
        QTest::newRow("no marker") << u"-"_s << u"Velmora"_s;
        QTest::newRow("system journal there") << u"%1\n"_s << own;
        QTest::newRow("without a line break") << u"%1"_s << own;
        // Appending ".gone" to the real journal path names a file that does not exist.
        QTest::newRow("system journal gone") << u"%1.gone\n"_s << u"Velmora"_s;
        QTest::newRow("a folder") << u"/tmp\n"_s << u"Velmora"_s;
        QTest::newRow("relative path") << u"db.mdb\n"_s << u"Velmora"_s;
        // A null QString writes a zero-byte marker file.
        QTest::newRow("empty marker") << QString() << u"Velmora"_s;
    }
    void captionSaysWhoseJournal() {
        QFETCH(QString, marker);
        QFETCH(QString, caption);
        AppFixture app;
        if (marker != u"-"_s) {
            // The marker file lies in the journal's folder; folder() is joined without a
            // separator, so it ends with one.
            QFile file(app.journal.folder() + u"system-journal"_s);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Rows holding %1 get the fixture's own journal path, a file that exists.
            file.write((marker.contains(u"%1"_s) ? marker.arg(app.journal.path()) : marker).toUtf8());
        }
        auto& form = app.start();
        QVERIFY(app.boxes.errors.empty());
        // Only the two rows naming an existing file by absolute path give the personal caption; a
        // folder, a relative path, a missing file, an empty marker or no marker all keep
        // "Velmora".
        QCOMPARE(form.windowTitle(), caption);
    }

    void unusableJournal_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << u"missing"_s << u"Could not find the journal file"_s;
        QTest::newRow("folder") << u"folder"_s << u"is a folder, not a journal file"_s;
        QTest::newRow("text file") << u"text"_s << u"file is not a database."_s;
        QTest::newRow("0-byte file") << u"empty"_s << u"is empty (0 bytes), so it holds no journal"_s;
        // Only the start of the message is compared; the import command continues past the opening
        // quote.
        QTest::newRow("Access journal") << u"access"_s
                                        << u"old Access format. Rename it to old.mdb, then bring it "
                                           u"across with:\nvelmora-journal import '"_s;
    }
    void unusableJournal() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        // With false no journal file is created, which the "missing" row relies on, leaving the
        // path free for the folder or written file below.
        AppFixture app(QDate(2026, 3, 15), false);
        if (kind == u"folder"_s) {
            QVERIFY(QDir().mkdir(app.journal.path()));
        } else if (kind != u"missing"_s) {
            QFile file(app.journal.path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            if (kind == u"text"_s) {
                file.write("Meeting notes, not a journal\n");
            } else if (kind == u"access"_s) {
                // A 22-byte header padded with zero bytes to 4096, enough for the journal check to
                // class it as an Access file rather than text or empty.
                file.write(QByteArray("\0\1\0\0Standard ACE DB\0\2", 22).leftJustified(4096, '\0'));
            }
        }
        bool windowShownAtBox = true;
        // Replaces the error box hook to record, at the moment the box appears, whether the main
        // window is already visible.
        velmora::ui::dialogs().errorBox = [&](const QString& caption, const QString& text) {
            app.boxes.errors.push_back({caption, text});
            windowShownAtBox = velmora::app::MainForm->isVisible();
        };
        auto& form = app.start();

        QCOMPARE(app.boxes.errors.size(), 1u);
        QVERIFY2(app.boxes.errors.front().text.contains(message), qPrintable(app.boxes.errors.front().text));
        if (kind == u"missing"_s || kind == u"empty"_s) {
            // The command to make a journal stands whole on its last line: no full stop joins it.
            QVERIFY(app.boxes.errors.front().text.endsWith(u"\nvelmora-journal init '%1'"_s.arg(app.journal.folder())));
        }
        QCOMPARE(app.boxes.errors.front().caption, u"Velmora"_s);
        // The error box came before the window was shown.
        QVERIFY(!windowShownAtBox);
        // Designed layout, fields as designed, an empty theme list.
        QCOMPARE(form.size(), QSize(501, 568));
        // Month and Year keep their designed 1, not values from the date, while Cal still shows
        // the date.
        QCOMPARE(form.Month->text(), u"1"_s);
        QCOMPARE(form.Year->text(), u"1"_s);
        QCOMPARE(form.Cal->date(), QDate(2026, 3, 15));
        QCOMPARE(form.CB->count(), 0);
        QCOMPARE(form.CB->text(), u"Без темы"_s);
        QVERIFY(form.isVisible());
    }

    void missingJournalThenAdd() {
        AppFixture app(QDate(2026, 3, 15), false);
        auto& form = app.start();
        form.Memo->setText(u"заметка"_s);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        // With no connection, Add gives a plain message, not an error box, and keeps the note.
        QCOMPARE(app.boxes.messages.size(), 1u);
        QCOMPARE(app.boxes.messages.front().text, u"Нет соединения с базой данных."_s);
        QCOMPARE(app.boxes.messages.front().caption, u"Velmora"_s);
        QCOMPARE(form.Memo->text(), u"заметка"_s);
    }

    void eventsMissingThenAdd() {
        AppFixture app;
        // Themes holds a row but Events is dropped, so the theme table opens and the events table
        // does not.
        app.journal.exec(u"INSERT INTO Themes(Name) VALUES ('Работа'); DROP TABLE Events"_s);
        auto& form = app.start();
        QCOMPARE(app.boxes.errors.size(), 1u);
        QCOMPARE(app.boxes.errors.front().text, u"The journal has no table 'Events'"_s);
        QVERIFY(form.Connect.connected());
        QVERIFY(form.TTbl.active());
        QVERIFY(!form.ETbl.active());
        QCOMPARE(form.CB->count(), 0); // the list is filled only once both tables are open
        QCOMPARE(form.size(), QSize(501, 568));

        form.Memo->setText(u"заметка"_s);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QCOMPARE(app.boxes.errors.size(), 2u);
        // The second error comes from the closed ETbl, named in the message; nothing is stored and
        // the note stays.
        QCOMPARE(app.boxes.errors.back().text, u"ETbl: Cannot perform this operation on a closed dataset."_s);
        QCOMPARE(form.Memo->text(), u"заметка"_s);
    }

    void clockDates_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QDate>("calendar");
        QTest::newRow("january") << QDate(2027, 1, 31) << u"1"_s << u"2027"_s << QDate(2027, 1, 31);
        QTest::newRow("december") << QDate(2026, 12, 15) << u"12"_s << u"2026"_s << QDate(2026, 12, 15);
        // Years past 2073 are cut to 2073 with day and month kept: 10 May 2080 gives 10 May 2073
        // in both Year and Cal.
        QTest::newRow("after 2073") << QDate(2080, 5, 10) << u"5"_s << u"2073"_s << QDate(2073, 5, 10);
    }
    void clockDates() {
        QFETCH(QDate, today);
        QFETCH(QString, month);
        QFETCH(QString, year);
        QFETCH(QDate, calendar);
        AppFixture app(today);
        auto& form = app.start();
        QVERIFY(app.boxes.errors.empty());
        QCOMPARE(form.Month->text(), month);
        QCOMPARE(form.Year->text(), year);
        QCOMPARE(form.Cal->date(), calendar);
        // A usable journal gives the compact window, lower than the designed 568.
        QVERIFY(form.height() < 568);
    }

    void leapDayAfter2073StopsStartUp() {
        // Cut to 2073, 29 February 2080 becomes 29 February 2073, which does not exist as 2073 is
        // no leap year, so the date step fails with an error box.
        AppFixture app(QDate(2080, 2, 29));
        auto& form = app.start();
        QCOMPARE(app.boxes.errors.size(), 1u);
        QCOMPARE(app.boxes.errors.front().text, u"Invalid argument to date encode."_s);
        // The failed step leaves Cal on the unclamped date while Year already shows 2073, and the
        // window keeps its designed size.
        QCOMPARE(form.Cal->date(), QDate(2080, 2, 29));
        QCOMPARE(form.Year->text(), u"2073"_s);
        QCOMPARE(form.size(), QSize(501, 568));
    }

    void tabCycle() {
        AppFixture app;
        auto& form = app.start();
        // Shift+Tab first, so the check box (which opens the date panel) comes last.
        const QList<QWidget*> backwards{form.CB, form.Button1};
        for (QWidget* expected : backwards) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget()->objectName(), expected->objectName());
        }
        // Reaching the check box opens the date panel and gives the calendar the focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        // The check box turns disabled once the date panel is open, which takes it out of the Tab
        // order.
        QVERIFY(!form.CheckBox1->isEnabled());
        QCOMPARE(QApplication::focusWidget(), form.Cal);
        form.Memo->setFocus();
        // The greyed check box is left out; the cycle closes from the theme box to the note.
        const QList<QWidget*> forwards{form.Cal, form.Month, form.Year, form.Button1, form.CB, form.Memo, form.Cal};
        for (QWidget* expected : forwards) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            // Focus may go to a child of the expected control, such as the editor inside a spin
            // box or calendar, so an ancestor also counts.
            QVERIFY2(focused == expected || expected->isAncestorOf(focused), qPrintable(focused->objectName()));
        }
    }

    void enterInMemoStartsNewLine() {
        AppFixture app;
        auto& form = app.start();
        QTest::keyClicks(form.Memo, u"abc"_s);
        QTest::keyClick(form.Memo, Qt::Key_Return);
        // Return in the memo only adds a line break, read back as "\r\n", and stores no entry.
        QCOMPARE(form.Memo->text(), u"abc\r\n"_s);
        QCOMPARE(app.journal.scalar(u"SELECT count(*) FROM Events"_s).toInt(), 0);
    }

    void programFolder_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("folder");
        // programFolder keeps the trailing slash, so the root program gives "/".
        QTest::newRow("usual") << u"/usr/bin/velmora"_s << u"/usr/bin/"_s;
        QTest::newRow("root") << u"/velmora"_s << u"/"_s;
        QTest::newRow("blanks and cyrillic") << u"/home/я/Мои программы/velmora"_s << u"/home/я/Мои программы/"_s;
        // A semicolon and "Provider=" stay in the folder as plain characters.
        QTest::newRow("semicolon") << u"/opt/a;Provider=x;b/velmora"_s << u"/opt/a;Provider=x;b/"_s;
    }
    void programFolder() {
        QFETCH(QString, program);
        QFETCH(QString, folder);
        QCOMPARE(velmora::app::programFolder(program), folder);
    }
};

// QTEST_MAIN gives the binary a main that creates the application and runs each private slot in
// turn, once per data row.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"

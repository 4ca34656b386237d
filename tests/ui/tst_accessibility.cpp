// SPDX-License-Identifier: GPL-3.0-or-later
// What our own widgets tell assistive technology, read through the same interfaces the at-spi
// bridge reads (the whole tree through at-spi itself is tests/app/tst_accessibletree.py).
#include "support/uisupport.h"
#include "ui/accessibility.h"
#include "ui/calendar.h"
#include "ui/clock.h"
#include "ui/combobox.h"
#include "ui/memo.h"
#include "ui/spinedit.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTextBlock>

using namespace Qt::Literals::StringLiterals;
using velmora::ui::TCalendar;
using velmora::ui::TComboBox;
using velmora::ui::TMemo;
using velmora::ui::TSpinEdit;

namespace {

// Each test below uses the returned interface without checking it, so in a debug build the assert
// stops at the widget that has no interface instead of at a null dereference further on.
QAccessibleInterface* accessible(QObject* object) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    Q_ASSERT(iface != nullptr);
    return iface;
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first test, so that every interface queried below comes from what
    // installAccessibility sets up.
    void initTestCase() { velmora::ui::installAccessibility(); }
    // Runs after every test. calendarIsATableOfNamedDays fixes today's date, and setting an empty
    // function puts the clock back before the next test.
    void cleanup() { velmora::ui::setClock({}); }

    // The text interface gives the note as written: no line where the memo only cut a long line
    // into pieces, one "\n" per line break, and offsets that land where the user's cursor is.
    void noteReadsAsWritten_data() {
        // The text handed to setText, possibly with "\r\n" line breaks.
        QTest::addColumn<QString>("note");
        // What the text interface must report: the note with one "\n" for each break.
        QTest::addColumn<QString>("read");
        // "слово " is 6 characters, so 6667 copies make 40,002 characters; left(40000) cuts this
        // to exactly 40,000 characters with no line break in them.
        const QString longLine = QString(u"слово "_s).repeated(6667).left(40000);
        QTest::newRow("one line of 40,000") << longLine << longLine;
        QTest::newRow("lines around a long one")
            << u"a\r\n"_s + longLine + u"\r\nb"_s << u"a\n"_s + longLine + u"\nb"_s;
        // U+2029 and U+FDD0 written in the note must come back unchanged, neither as line breaks
        // nor dropped.
        QTest::newRow("paragraph separator and frame mark") << u"x\u2029y\uFDD0z"_s << u"x\u2029y\uFDD0z"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void noteReadsAsWritten() {
        QFETCH(QString, note);
        QFETCH(QString, read);
        TMemo memo;
        memo.resize(457, 289);
        memo.setText(note);
        // Checks that the long-line rows really were cut: either the note is shorter than one
        // piece, or the document has more blocks than the note has lines. For "a\r\n…\r\nb", two
        // '\n' mean three lines, so at least four blocks are needed. The empty note passes on its
        // size of 0.
        QVERIFY(note.size() < TMemo::kPieceLength || memo.document()->blockCount() > note.count(u'\n') + 1);
        QAccessibleTextInterface* text = accessible(&memo)->textInterface();
        QVERIFY(text != nullptr);
        // The count is taken from read and not from the document, so the blocks the memo adds by
        // cutting must add no characters.
        QCOMPARE(text->characterCount(), read.size());
        QCOMPARE(text->text(0, text->characterCount()), read);

        // Every offset is a place in the note: what is typed there lands at that offset of the text.
        for (const int offset : {0, 1, 4095, 4096, 4097, 20000, static_cast<int>(read.size())}) {
            if (offset > read.size()) {
                continue;
            }
            text->setCursorPosition(offset);
            QCOMPARE(text->cursorPosition(), offset);
            velmora::test::typeText(&memo, u"#"_s);
            // memo.text() gives the breaks back as "\r\n", so they are folded to "\n" before
            // comparing with read plus '#' at the offset.
            QCOMPARE(memo.text().replace(u"\r\n"_s, u"\n"_s), QString(read).insert(offset, u'#'));
            QCOMPARE(text->cursorPosition(), offset + 1);
            // Puts the original note back so each offset is tried on the same text. The cursor is
            // set again at the start of the next pass.
            memo.setText(note);
        }
        // An edit is read at once.
        memo.setText(u"новое"_s);
        // The interface was fetched before this setText, so it must not answer from text it read
        // earlier. An end offset of -1 asks for everything to the end.
        QCOMPARE(text->text(0, -1), u"новое"_s);
    }

    void calendarIsATableOfNamedDays() {
        // Fixes today's date at Sunday 15 March 2026, so the selected cell is known in advance.
        velmora::ui::setClock([] { return QDate(2026, 3, 15); });
        TCalendar calendar;
        calendar.resize(247, 97);
        calendar.setAccessibleName(u"Календарь"_s);
        QAccessibleInterface* iface = accessible(&calendar);
        QCOMPARE(iface->role(), QAccessible::Table);
        QCOMPARE(iface->text(QAccessible::Name), u"Календарь"_s);
        QAccessibleTableInterface* table = iface->tableInterface();
        QVERIFY(table != nullptr);
        // One row of weekday headers and six week rows; 7 × 7 gives the 49 children.
        QCOMPARE(table->rowCount(), 7);
        QCOMPARE(table->columnCount(), 7);
        QCOMPARE(iface->childCount(), 49);

        // row, column → role, name, selected (1 March 2026 is a Sunday: the first column)
        struct Cell {
            int row;
            int column;
            QAccessible::Role role;
            QString name;
            bool selected;
        };
        // 1 March 2026 falls in column 0 of row 1, and the days after it follow in row-major
        // order. 15 March is index 14, so row 1 + 14/7 = 3 and column 0. 31 March is index 30, so
        // row 5 and column 2 (Tuesday). Cell (5, 3) comes after the last day, so it is blank and
        // has an empty name.
        const Cell cells[] = {
            {0, 0, QAccessible::ColumnHeader, u"воскресенье"_s, false},
            {0, 6, QAccessible::ColumnHeader, u"суббота"_s, false},
            {1, 0, QAccessible::Cell, u"воскресенье, 1 марта 2026 г."_s, false},
            {3, 0, QAccessible::Cell, u"воскресенье, 15 марта 2026 г."_s, true},
            {5, 2, QAccessible::Cell, u"вторник, 31 марта 2026 г."_s, false},
            {5, 3, QAccessible::Cell, QString(), false},
        };
        for (const Cell& cell : cells) {
            QAccessibleInterface* child = table->cellAt(cell.row, cell.column);
            QVERIFY(child != nullptr);
            QCOMPARE(child->role(), cell.role);
            QCOMPARE(child->text(QAccessible::Name), cell.name);
            QCOMPARE(bool(child->state().selected), cell.selected);
            // Children are numbered row-major: (5, 2) is child 37.
            QCOMPARE(iface->indexOfChild(child), cell.row * 7 + cell.column);
            QCOMPARE(child->parent(), iface);
        }
        QCOMPARE(table->selectedCells(), QList<QAccessibleInterface*>{table->cellAt(3, 0)});
        // The table's value is the name of its selected day.
        QCOMPARE(iface->text(QAccessible::Value), u"воскресенье, 15 марта 2026 г."_s);

        // A pick moves the selection; a new month renames the cells.
        calendar.setFocus();
        QTest::keyClick(&calendar, Qt::Key_Right);
        // Right moves from Sunday 15 to Monday 16, one column over in the same row, and only that
        // cell is selected.
        QCOMPARE(table->selectedCells(), QList<QAccessibleInterface*>{table->cellAt(3, 1)});
        QVERIFY(!table->cellAt(3, 0)->state().selected);
        // The cell interfaces are fetched again after the change. April 2026 starts three weekdays
        // after March did (31 mod 7 = 3), on Wednesday, so day 1 is in column 3.
        calendar.setMonth(4);
        QCOMPARE(table->cellAt(1, 3)->text(QAccessible::Name), u"среда, 1 апреля 2026 г."_s);
    }

    void numberFieldIsASpinButton() {
        QWidget window;
        auto* label = new QLabel(u"Месяц"_s, &window);
        auto* spin = new TSpinEdit(&window);
        // The spin box takes its Name from this label.
        label->setBuddy(spin);
        spin->setRange(1, 12);
        spin->setText(u"3"_s);
        int changes = 0;
        // Counts change notifications, so the test can check that a write from assistive
        // technology reports exactly one change.
        spin->onChange = [&changes] { ++changes; };
        QAccessibleInterface* iface = accessible(spin);
        QCOMPARE(iface->role(), QAccessible::SpinBox);
        QCOMPARE(iface->text(QAccessible::Name), u"Месяц"_s);
        QCOMPARE(iface->text(QAccessible::Value), u"3"_s);
        QAccessibleValueInterface* value = iface->valueInterface();
        QVERIFY(value != nullptr);
        QCOMPARE(value->currentValue().toInt(), 3);
        QCOMPARE(value->minimumValue().toInt(), 1);
        QCOMPARE(value->maximumValue().toInt(), 12);
        // Set from assistive technology: the clamping write, with its change event.
        value->setCurrentValue(13);
        QCOMPARE(spin->text(), u"12"_s);
        QCOMPARE(changes, 1);
        QStringList buttons;
        // Only Button children are collected, in child order; any other children are skipped.
        for (int i = 0; i < iface->childCount(); ++i) {
            if (iface->child(i)->role() == QAccessible::Button) {
                buttons << iface->child(i)->text(QAccessible::Name);
            }
        }
        // The increase button comes before the decrease button.
        QCOMPARE(buttons, (QStringList{u"Увеличить"_s, u"Уменьшить"_s}));
    }

    void themeBoxIsNamedByItsLabel() {
        QWidget window;
        auto* label = new QLabel(u"Тема"_s, &window);
        auto* box = new TComboBox(&window);
        // The combo box takes its Name from this label.
        label->setBuddy(box);
        box->addItems(QStringList{u"Без темы"_s, u"Работа"_s});
        box->setItemIndex(1);
        QAccessibleInterface* iface = accessible(box);
        QCOMPARE(iface->role(), QAccessible::ComboBox);
        QCOMPARE(iface->text(QAccessible::Name), u"Тема"_s);
        // The value is the text of the item at index 1.
        QCOMPARE(iface->text(QAccessible::Value), u"Работа"_s);
        // The first child is the interface of the drop-down list view, and indexOfChild maps it
        // back to 0.
        QCOMPARE(iface->child(0)->object(), static_cast<QObject*>(box->view()));
        QCOMPARE(iface->indexOfChild(iface->child(0)), 0);
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"

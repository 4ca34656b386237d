// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/errors.h"
#include "support/uisupport.h"
#include "ui/combobox.h"
#include "ui/itemtexts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using velmora::ui::TComboBox;

namespace {

const QString noTheme = u"Без темы"_s;
// The two theme items begin with different letters, so one typed letter chooses between them in
// the typing rows; most rows and several tests use this pair.
const QString newTheme = u"Выбрать другую тему"_s;

// Where the cursor stands before typing, in place of a selection start.
constexpr int atEnd = -1;
// Both sentinels are negative, so start() can tell them apart from real cursor positions, which
// are 0 or more.
constexpr int wholeText = -2;

// Types keys one event each; "\b" is the Backspace key.
void type(QWidget* target, const QString& keys) {
    // Each character is sent as its own event, so completion runs after every keystroke; for
    // example "в\b" is two events, one letter and then Backspace.
    for (const QChar c : keys) {
        if (c == u'\b') {
            QTest::keyClick(target, Qt::Key_Backspace);
        } else {
            // Ordinary characters go through typeText one at a time, so "без т" arrives as five
            // separate text events, not one insert.
            velmora::test::typeText(target, QString(c));
        }
    }
}

// Item texts kept outside the box, as a table's names are.
class KeptTexts final : public velmora::ui::ItemTexts {
public:
    explicit KeptTexts(QStringList texts) : texts_(std::move(texts)) {}
    int count() const override { return static_cast<int>(texts_.size()); }
    // The box reads these through count() and text(); fill() checks that itemText(i) returns the
    // same string for each i.
    QString text(int index) const override { return texts_.at(index); }

private:
    QStringList texts_;
};

} // namespace

// init() builds a fresh window, box and second line edit before every test function and data row,
// and cleanup() destroys them, so no state carries from one row to the next.
class TestComboBox : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window;
    // The window owns this as a Qt child; the pointer is valid only between init() and cleanup().
    TComboBox* box = nullptr;
    // A second focusable widget that lets tests move the focus out of the box and back.
    QLineEdit* other = nullptr;
    // The selected index each time the change event ran.
    QList<int> seen;

    // The field the keys land in; tests read its selected text to see what completion left
    // highlighted.
    QLineEdit* edit() const { return box->lineEdit(); }

    // `kept`: the items between the first and the last (all of them in a list of one) reach the box
    // as one run of texts kept elsewhere, the way the themes do; the first and the last one by one.
    void fill(const QStringList& items, bool kept = false) {
        // The box is emptied first, so a refill from inside the change handler
        // (handlerMayRefillTheList) starts from an empty list.
        box->clearItems();
        if (!kept) {
            for (const QString& item : items) {
                box->addItem(item);
            }
            return;
        }
        // With 5 items, head and tail are 1 and mid(1, 3) passes items 1 to 3 as the kept run;
        // with 2 items only head is 1 and the run holds the second item; with 0 items the run is
        // empty.
        const qsizetype head = items.size() >= 2 ? 1 : 0;
        const qsizetype tail = items.size() >= 3 ? 1 : 0;
        if (head == 1) {
            box->addItem(items.first());
        }
        box->addItems(std::make_shared<const KeptTexts>(items.mid(head, items.size() - head - tail)));
        if (tail == 1) {
            box->addItem(items.last());
        }
        // A failed QCOMPARE only returns from fill(), so typing() checks currentTestFailed()
        // afterwards.
        QCOMPARE(box->count(), items.size());
        QCOMPARE(box->itemIndex(), -1); // a first run added to an empty list selects nothing either
        for (int i = 0; i < box->count(); ++i) {
            QCOMPARE(box->itemText(i), items.at(i));
        }
    }

    // Selects `index` (or sets `text` with nothing selected when index is -1), then places the cursor.
    void start(int index, const QString& text, int selectionStart, int selectionLength) {
        // A negative index takes the text branch, which leaves no item selected.
        if (index >= 0) {
            box->setItemIndex(index);
        } else {
            box->setText(text);
        }
        // The cursor is placed after the item or text is set, because setItemIndex selects the
        // whole text (see programChangesRaiseNothing) and that selection would otherwise stay.
        if (selectionStart == wholeText) {
            edit()->selectAll();
        } else if (selectionStart == atEnd) {
            edit()->end(false);
        } else if (selectionLength > 0) {
            // For example, start {-1, "abq", 2, 1} selects the "q", so the next key replaces it.
            edit()->setSelection(selectionStart, selectionLength);
        } else {
            edit()->setCursorPosition(selectionStart);
        }
    }

private slots:
    void init() {
        window = std::make_unique<QWidget>();
        box = new TComboBox(window.get());
        box->setGeometry(10, 10, 401, 22);
        other = new QLineEdit(window.get());
        other->setGeometry(10, 50, 100, 22);
        seen.clear();
        // Recording itemIndex() inside the handler shows both how many events ran and which item
        // was current at each one.
        box->onChange = [this] { seen.append(box->itemIndex()); };
        window->show();
        window->activateWindow();
        // QTest key events need an active window; if activation fails, QVERIFY returns from init()
        // and the test fails.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        box->setFocus();
    }

    // Destroying the window deletes box and other with it, as its children.
    void cleanup() { window.reset(); }

    // Each row below is added four times: sent to the box or to its line edit, with items added
    // one by one or as a kept run; 21 rows give 84 cases.
    void typing_data() {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("startIndex");
        QTest::addColumn<QString>("startText");
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("selectionLength");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("events");
        QTest::addColumn<bool>("kept");

        // Before typing: the selected index, or the text set with none selected; then the cursor.
        struct Start {
            int index;
            QString text;
            int selectionStart;
            int selectionLength = 0;
        };
        // After typing: the selected index, the field's text and its selected part, the events raised.
        struct Expect {
            int index;
            QString text;
            QString selected;
            int events;
        };
        struct Row {
            const char* name;
            QStringList items;
            Start start;
            QString keys;
            Expect expect;
        };
        const QStringList themes{noTheme, newTheme};
        // Item 0 with its whole text selected is the state a box is in after a Tab brings the
        // focus to it.
        const Start noThemeAll{0, {}, wholeText};
        // No item, an empty field and the cursor at 0.
        const Start empty{-1, {}, 0};
        // In the first row "в" replaces the selected "Без темы", matches item 1, and the field
        // holds the typed letter followed by the item's rest, which stays selected so the next key
        // can type over it; index 1, one event.
        const Row rows[] = {
            {"lower в over the wholly selected no-theme item selects the new-theme item",
             themes,
             noThemeAll,
             u"в"_s,
             {1, u"выбрать другую тему"_s, u"ыбрать другую тему"_s, 1}},
            {"upper В completes alike", themes, noThemeAll, u"В"_s, {1, newTheme, u"ыбрать другую тему"_s, 1}},
            {"в after the end of the no-theme item begins no item",
             themes,
             {0, {}, atEnd},
             u"в"_s,
             {-1, u"Без темыв"_s, {}, 1}},
            {"completing to the selected item again raises nothing",
             themes,
             noThemeAll,
             u"б"_s,
             {0, u"без темы"_s, u"ез темы"_s, 0}},
            {"typing on through the same item raises nothing",
             themes,
             noThemeAll,
             u"без т"_s,
             {0, u"без темы"_s, u"емы"_s, 0}},
            {"typing the whole item leaves nothing selected", themes, empty, u"без темы"_s, {0, u"без темы"_s, {}, 1}},
            {"each change of item raises once", {u"abc"_s, u"abd"_s}, empty, u"abd"_s, {1, u"abd"_s, {}, 2}},
            {"first matching item wins",
             {u"Work"_s, u"work"_s, u"Worker"_s},
             empty,
             u"wor"_s,
             {0, u"work"_s, u"k"_s, 1}},
            {"blank completes like any character", {u"a b"_s, u"a c"_s}, empty, u"a c"_s, {1, u"a c"_s, {}, 2}},
            {"Ё matches ё", {u"ёлка"_s}, empty, u"Ё"_s, {0, u"Ёлка"_s, u"лка"_s, 1}},
            {"prefix ends where the selection starts",
             {u"abc"_s, u"xyz"_s},
             {-1, u"abq"_s, 2, 1},
             u"c"_s,
             {0, u"abc"_s, {}, 1}},
            {"without a selection the prefix is the whole text, not the text before the cursor",
             {u"abX"_s, u"aXb"_s},
             {-1, u"ab"_s, 1},
             u"X"_s,
             {0, u"abX"_s, {}, 1}},
            {"no match types at the cursor", {u"abX"_s}, {-1, u"ab"_s, 1}, u"Y"_s, {-1, u"aYb"_s, {}, 1}},
            {"no match in an empty field", themes, empty, u"x"_s, {-1, u"x"_s, {}, 1}},
            {"empty list: typing only edits", {}, empty, u"ab"_s, {-1, u"ab"_s, {}, 2}},
            {"Backspace removes the completed rest and selects nothing",
             themes,
             noThemeAll,
             u"в\b"_s,
             {-1, u"в"_s, {}, 2}},
            {"Backspace at the end removes the last character",
             themes,
             {0, {}, atEnd},
             u"\b"_s,
             {-1, u"Без тем"_s, {}, 1}},
            {"Backspace over the whole text empties it", themes, {1, {}, wholeText}, u"\b"_s, {-1, {}, {}, 1}},
            {"Backspace that removes nothing still raises, selection kept",
             themes,
             {0, {}, 0},
             u"\b"_s,
             {0, noTheme, {}, 1}},
            {"Backspace in an empty field raises", {}, empty, u"\b"_s, {-1, {}, {}, 1}},
            {"typing after Backspace completes again",
             themes,
             noThemeAll,
             u"\bв"_s,
             {1, u"выбрать другую тему"_s, u"ыбрать другую тему"_s, 2}},
        };
        // The focus proxy sends the keyboard to the box; keys sent to its line edit must behave alike.
        for (const bool kept : {false, true}) {
            // The target name ends up in the data tag, and typing() reads "(line edit)" from the
            // tag to pick the receiver.
            for (const char* target : {"box", "line edit"}) {
                for (const Row& row : rows) {
                    QTest::addRow("%s (%s)%s", row.name, target, kept ? " [kept items]" : "")
                        << row.items << row.start.index << row.start.text << row.start.selectionStart
                        << row.start.selectionLength << row.keys << row.expect.index << row.expect.text
                        << row.expect.selected << row.expect.events << kept;
                }
            }
        }
    }
    void typing() {
        QFETCH(QStringList, items);
        QFETCH(int, startIndex);
        QFETCH(QString, startText);
        QFETCH(int, selectionStart);
        QFETCH(int, selectionLength);
        QFETCH(QString, keys);
        QFETCH(int, index);
        QFETCH(QString, text);
        QFETCH(QString, selected);
        QFETCH(int, events);
        QFETCH(bool, kept);

        // If fill() failed, the row stops here instead of typing into a list it did not build.
        fill(items, kept);
        if (QTest::currentTestFailed()) {
            return;
        }
        start(startIndex, startText, selectionStart, selectionLength);
        // The receiver is taken from the tag rather than from its own column.
        const bool toLineEdit = QByteArray(QTest::currentDataTag()).contains("(line edit)");
        type(toLineEdit ? static_cast<QWidget*>(edit()) : box, keys);

        QCOMPARE(box->itemIndex(), index);
        QCOMPARE(box->text(), text);
        QCOMPARE(edit()->selectedText(), selected);
        QCOMPARE(seen.size(), events);
    }

    // The handler reads the field while the event runs, so this proves the completed text is in
    // place before onChange is called.
    void handlerSeesTheCompletedItem() {
        fill({noTheme, newTheme});
        box->setItemIndex(0);
        QString textSeen;
        // This handler replaces the one set in init() and still appends to seen.
        box->onChange = [&] {
            seen.append(box->itemIndex());
            textSeen = box->text();
        };
        type(box, u"в"_s);
        QCOMPARE(seen, QList<int>{1});
        QCOMPARE(textSeen, u"выбрать другую тему"_s);
    }

    // setText, clearItems, addItem and setItemIndex are all called from code here; the final check
    // shows none of them raised onChange.
    void programChangesRaiseNothing() {
        box->setText(noTheme);
        QCOMPARE(box->itemIndex(), -1);

        box->clearItems();
        QCOMPARE(box->count(), 0);
        QCOMPARE(box->text(), QString());

        // The first item put into an empty list is not selected, and the field keeps its text.
        box->setText(u"typed"_s);
        box->addItem(noTheme);
        QCOMPARE(box->itemIndex(), -1);
        QCOMPARE(box->text(), u"typed"_s);

        box->addItem(u"Работа"_s);
        box->setItemIndex(1);
        QCOMPARE(box->text(), u"Работа"_s);
        QCOMPARE(edit()->selectedText(), u"Работа"_s);
        box->addItem(newTheme);
        QCOMPARE(box->itemIndex(), 1);
        box->setItemIndex(0);
        QCOMPARE(box->text(), noTheme);

        box->setText(u"other"_s);
        QCOMPARE(box->itemIndex(), -1);
        QCOMPARE(box->text(), u"other"_s);

        // Index -1 empties the field; an index past the end, 7 with three items, leaves nothing
        // selected.
        box->setItemIndex(2);
        box->setItemIndex(-1);
        QCOMPARE(box->text(), QString());
        box->setItemIndex(7);
        QCOMPARE(box->itemIndex(), -1);

        box->clearItems();
        QCOMPARE(seen.size(), 0);
    }

    // A box without the focus shows no selection: a line edit draws one with or without it.
    void itemSetWithoutFocusIsNotHighlighted() {
        fill({noTheme, u"Работа"_s, newTheme});
        box->setItemIndex(1);
        QCOMPARE(edit()->selectedText(), u"Работа"_s);
        // Once the focus has moved to the other field, neither the old selection nor a new item
        // set without the focus may show as selected text.
        other->setFocus();
        QVERIFY(!edit()->hasSelectedText());
        box->setItemIndex(0);
        QCOMPARE(box->text(), noTheme);
        QVERIFY(!edit()->hasSelectedText());
        // Back in the box by Tab, the whole text is selected for typing over.
        QTest::keyClick(other, Qt::Key_Tab);
        // The focus moves through the event loop, so QTRY_VERIFY waits for it.
        QTRY_VERIFY(edit()->hasFocus());
        QCOMPARE(edit()->selectedText(), noTheme);
    }

    // The handler refills the list the way the new-theme prompt does; that must not raise it again.
    void handlerMayRefillTheList() {
        fill({noTheme, newTheme});
        box->setItemIndex(0);
        // The handler clears the list, refills it and selects an item; seen must still hold a
        // single entry afterwards.
        box->onChange = [this] {
            seen.append(box->itemIndex());
            fill({noTheme, u"Новая"_s, newTheme});
            box->setItemIndex(1);
        };
        type(box, u"в"_s);
        QCOMPARE(seen, QList<int>{1});
        QCOMPARE(box->count(), 3);
        QCOMPARE(box->itemIndex(), 1);
        QCOMPARE(box->text(), u"Новая"_s);
    }

    void arrowKeys_data() {
        QTest::addColumn<int>("startIndex");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("toLineEdit");
        QTest::addColumn<int>("index");
        QTest::addColumn<QList<int>>("events");
        // Down from nothing selected picks item 0; at either end the arrows do not wrap and raise
        // nothing.
        QTest::newRow("Down") << 0 << int(Qt::Key_Down) << false << 1 << QList<int>{1};
        QTest::newRow("Down into the line edit") << 0 << int(Qt::Key_Down) << true << 1 << QList<int>{1};
        QTest::newRow("Up") << 2 << int(Qt::Key_Up) << false << 1 << QList<int>{1};
        QTest::newRow("Up into the line edit") << 2 << int(Qt::Key_Up) << true << 1 << QList<int>{1};
        QTest::newRow("Down from nothing selected") << -1 << int(Qt::Key_Down) << false << 0 << QList<int>{0};
        QTest::newRow("Down on the last item") << 2 << int(Qt::Key_Down) << false << 2 << QList<int>{};
        QTest::newRow("Up on the first item") << 0 << int(Qt::Key_Up) << false << 0 << QList<int>{};
    }
    void arrowKeys() {
        QFETCH(int, startIndex);
        QFETCH(int, key);
        QFETCH(bool, toLineEdit);
        QFETCH(int, index);
        QFETCH(QList<int>, events);

        fill({noTheme, u"Работа"_s, newTheme});
        // "xyz" is used only when startIndex is -1; the cursor sits at the end of the field.
        start(startIndex, u"xyz"_s, atEnd, 0);
        QTest::keyClick(toLineEdit ? static_cast<QWidget*>(edit()) : box, Qt::Key(key));
        QCOMPARE(box->itemIndex(), index);
        QCOMPARE(seen, events);
        // When the arrow moved to an item, the field shows that item's text wholly selected.
        if (!events.isEmpty()) {
            QCOMPARE(box->text(), box->itemText(index));
            QCOMPARE(edit()->selectedText(), box->itemText(index));
        }
    }

    void pickingFromTheListRaisesOnce() {
        fill({noTheme, u"Работа"_s, newTheme});
        box->setItemIndex(0);
        box->showPopup();
        QAbstractItemView* list = box->view();
        QTRY_VERIFY(list->isVisible());
        // Clicks the centre of the third row's rectangle in the popup's viewport.
        const QPoint last = list->visualRect(list->model()->index(2, 0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, last);
        // The popup closes asynchronously after the click, hence the wait.
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(box->itemIndex(), 2);
        QCOMPARE(box->text(), newTheme);
        QCOMPARE(seen, QList<int>{2});
    }

    void enterOnTheList() {
        fill({noTheme, u"Работа"_s, newTheme});
        box->setItemIndex(0);
        box->showPopup();
        QAbstractItemView* list = box->view();
        QTRY_VERIFY(list->isVisible());
        // In the open list the arrows move the highlight; Enter picks.
        QTest::keyClick(list, Qt::Key_Down);
        // The highlight moved but nothing was picked, so no event has run yet.
        QCOMPARE(seen, QList<int>{});
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(box->itemIndex(), 1);
        QCOMPARE(seen, QList<int>{1});
    }

    // A letter typed into the open list moves the highlight to the next item that begins with it,
    // from the one after the highlighted, round to the top; it picks nothing. The items between
    // the first and the last are kept elsewhere, so the search crosses from run to run.
    void typingInTheOpenList_data() {
        // Items are [no-theme, abc, Abd, xyz, new-theme]; from highlight 2, "a" searches xyz,
        // new-theme, no-theme, then abc and stops at 1; from 4, "Б" wraps to 0.
        QTest::addColumn<int>("highlighted");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<int>("moved");
        QTest::newRow("into the kept run") << 0 << u"a"_s << 1;
        QTest::newRow("the next one, ignoring case") << 1 << u"a"_s << 2;
        QTest::newRow("round to the top") << 2 << u"a"_s << 1;
        QTest::newRow("from the kept run to the last item") << 1 << u"в"_s << 4;
        QTest::newRow("round to the first item") << 4 << u"Б"_s << 0;
        QTest::newRow("no item begins with it") << 3 << u"q"_s << 3;
    }
    void typingInTheOpenList() {
        QFETCH(int, highlighted);
        QFETCH(QString, letter);
        QFETCH(int, moved);
        fill({noTheme, u"abc"_s, u"Abd"_s, u"xyz"_s, newTheme}, true);
        box->setItemIndex(0);
        box->showPopup();
        QAbstractItemView* list = box->view();
        QTRY_VERIFY(list->isVisible());
        // Sets the highlight directly, without picking an item.
        list->setCurrentIndex(list->model()->index(highlighted, 0));
        velmora::test::typeText(list, letter);
        QCOMPARE(list->currentIndex().row(), moved);
        QVERIFY(list->isVisible());
        // The highlight moved but the selected item stays 0 and no event ran.
        QCOMPARE(box->itemIndex(), 0);
        QCOMPARE(seen, QList<int>{});
    }

    // QComboBox on its own selects the item equal to the field's text when editing finishes.
    void enterAndLeavingSelectNothing() {
        // Item 1's text equals "a", so this test checks that ending the edit with the text "a" in
        // the field still leaves nothing selected.
        fill({u"ab"_s, u"a"_s});
        type(box, u"a\b"_s); // completes "ab", then Backspace leaves "a" with nothing selected
        QCOMPARE(box->text(), u"a"_s);
        QCOMPARE(box->itemIndex(), -1);
        QCOMPARE(seen.size(), 2);

        // Neither Return nor the focus leaving the box turns the text "a" into a selection of item
        // 1; seen stays at 2.
        QTest::keyClick(box, Qt::Key_Return);
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QCOMPARE(box->itemIndex(), -1);
        QCOMPARE(box->text(), u"a"_s);
        QCOMPARE(seen.size(), 2);
    }

    void otherEdits_data() {
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("events");
        QTest::addColumn<bool>("kept");
        // Modifiers are kept as int to fit the int column and are cast back in otherEdits().
        const int ctrl = int(Qt::ControlModifier);
        // Delete at 0 removes the first letter, so the text matches no item and the index drops to
        // -1 with one event.
        QTest::newRow("Delete") << 0 << int(Qt::Key_Delete) << 0 << QString() << u"ез темы"_s << -1 << 1;
        // Delete at the end changes nothing and raises nothing, while Backspace at 0 still raises
        // (see the typing rows).
        QTest::newRow("Delete at the end removes nothing")
            << atEnd << int(Qt::Key_Delete) << 0 << QString() << noTheme << 0 << 0;
        QTest::newRow("paste over the selection")
            << wholeText << int(Qt::Key_V) << ctrl << u"Выбрать"_s << u"Выбрать"_s << -1 << 1;
        QTest::newRow("paste at the end") << atEnd << int(Qt::Key_V) << ctrl << u" 2"_s << u"Без темы 2"_s << -1 << 1;
        QTest::newRow("cut") << wholeText << int(Qt::Key_X) << ctrl << QString() << QString() << -1 << 1;
        // Ctrl+Backspace deletes the word before the cursor, leaving "Без " with its trailing
        // blank.
        QTest::newRow("Ctrl+Backspace") << atEnd << int(Qt::Key_Backspace) << ctrl << QString() << u"Без "_s << -1 << 1;
        QTest::newRow("copy changes nothing") << wholeText << int(Qt::Key_C) << ctrl << QString() << noTheme << 0 << 0;
    }
    void otherEdits() {
        QFETCH(int, cursor);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, clipboard);
        QFETCH(QString, text);
        QFETCH(int, index);
        QFETCH(int, events);

        // The clipboard is set for every row, empty for rows that do not paste, so an earlier
        // row's text cannot leak in.
        QApplication::clipboard()->setText(clipboard);
        fill({noTheme, newTheme});
        // Every row starts from item 0 with the cursor or selection given by the row.
        start(0, {}, cursor, 0);
        QTest::keyClick(box, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(box->text(), text);
        QCOMPARE(box->itemIndex(), index);
        QCOMPARE(seen.size(), events);
    }

    void noLimitOnText() {
        // QLineEdit's default maximum length is 32767, so 40000 characters stay whole only if the
        // box lifts that limit.
        const QString longText(40000, u'x');
        box->setText(longText);
        type(box, u"y"_s);
        QCOMPARE(box->text(), longText + u"y"_s);
    }

    void failingHandlerIsShownAndTheBoxGoesOn() {
        // The recorder gathers the error messages shown while it lives; the test checks that
        // exactly one was shown.
        velmora::test::DialogRecorder boxes;
        fill({noTheme, newTheme});
        box->setItemIndex(0);
        box->onChange = [] { throw velmora::Error(u"no theme table"_s); };
        type(box, u"в"_s);
        QCOMPARE(boxes.errors.size(), 1u);
        // The message shown is the error's text with a full stop added.
        QCOMPARE(boxes.errors.front().text, u"no theme table."_s);
        // The completion to item 1 stays even though the handler threw.
        QCOMPARE(box->itemIndex(), 1);
        type(box, u"ы"_s);
        // "ы" replaces the selected rest and still matches item 1, so the field holds "вы"
        // followed by the item's remaining letters.
        QCOMPARE(box->text(), u"вы"_s + newTheme.mid(2));
    }
};

// The class is declared in this .cpp with Q_OBJECT, which is why the generated moc file is
// included below.
QTEST_MAIN(TestComboBox)
#include "tst_combobox.moc"

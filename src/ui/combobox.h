// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>

#include <functional>
#include <memory>

class QKeyEvent;

namespace velmora::ui {

class ItemListModel;
class ItemTexts;

// An editable drop-down list that completes what the user types from its items and raises its
// change event (onChange) on the user's actions only: picking from the list, arrow keys, typing,
// Backspace, Delete, paste and cut. Clearing, adding and selecting items in code never raise it.
// Every onChange runs through ui::runHandler, so an error in it is shown and goes no further.
//
// Typing a character completes: the field's text up to its selected part (all of it when nothing is
// selected) plus the character is looked up as a prefix among the items, ignoring case, first item
// first. A match selects that item and shows the typed text and the rest of the item, the rest
// selected; the event then fires only when the selected index changed. No match types the character
// as a plain edit would, selects no item and fires. Any other edit of the text by the user (Backspace,
// Delete, paste, cut, undo) also selects no item and fires; Backspace fires even when it removes
// nothing. In the open list the arrow keys move the highlight only; a click or Enter picks.
class TComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TComboBox(QWidget* parent = nullptr);

    std::function<void()> onChange;

    // -1 when no item is selected.
    int itemIndex() const { return currentIndex(); }
    // Selects an item and shows its text, wholly selected while the box has the focus; -1 (or an
    // index out of range) selects none and empties the field. Raises no change event.
    void setItemIndex(int index);
    // Removes every item and empties the edit field. Raises no change event.
    void clearItems();
    // Appends an item. Unlike QComboBox::addItem it never selects the first item put into an empty
    // list, and it leaves the edit field as it is. Raises no change event.
    void addItem(const QString& text);
    // Appends items in one go, by the same rule.
    void addItems(const QStringList& texts);
    // Appends a run of items whose texts are kept elsewhere, by the same rule; the box reads them
    // where they are kept (only those it draws or searches) until it is cleared.
    void addItems(std::shared_ptr<const ItemTexts> texts);
    // The edit field's text.
    QString text() const { return currentText(); }
    // Sets the edit field's text without selecting anything. Raises no change event.
    void setText(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Completion, Backspace and plain typing; false for every other key.
    bool typeKey(QKeyEvent* event);
    void typeCharacter(QKeyEvent* event);
    void typeBackspace(QKeyEvent* event);
    // The first item that begins with prefix, ignoring case; -1 for none.
    int findPrefix(const QString& prefix) const;
    // Selects no item while the field keeps its text, cursor and selection.
    void selectNoneKeepingText();
    void onUserEdit();
    void onPicked();
    void raiseChange();
    // Appends by `append`, keeping the rule of addItem.
    template <typename Append> void appendItems(Append&& append);

    // True while a key of ours is inside the line edit, whose textEdited must then not raise the
    // event a second time.
    bool typing_ = false;
    // The items: a text each, some of them kept elsewhere; no item object per text.
    ItemListModel* items_;
};

} // namespace velmora::ui

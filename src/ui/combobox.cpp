// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/combobox.h"

#include "ui/application.h"
#include "ui/itemlistmodel.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QScopedValueRollback>

#include <limits>

namespace velmora::ui {

namespace {

// A key that types text: printable characters without a command modifier. Ctrl+Alt together is
// AltGr on some keyboards and still types.
bool isTypedCharacter(const QKeyEvent* event) {
    const QString text = event->text();
    if (text.isEmpty()) {
        return false;
    }
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control) {
            return false;
        }
    }
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool altGr = (mods & Qt::ControlModifier) && (mods & Qt::AltModifier);
    return altGr || !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

bool isPlainBackspace(const QKeyEvent* event) {
    return event->key() == Qt::Key_Backspace &&
           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent), items_(new ItemListModel(this)) {
    setModel(items_);
    // Every item is one line of text in the box's font, so the open list lays out its rows by one
    // size instead of asking each item for its own.
    if (auto* list = qobject_cast<QListView*>(view())) {
        list->setUniformItemSizes(true);
    }
    setEditable(true);
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    QLineEdit* edit = lineEdit();
    edit->setMaxLength(std::numeric_limits<int>::max());

    // QComboBox selects the item whose text equals the field's text when editing finishes (Enter or
    // leaving the box) and reports it as activated: a selection the user never made.
    disconnect(edit, &QLineEdit::editingFinished, this, nullptr);

    // Keys reach the line edit directly only when someone sends them there; the focus proxy sends
    // the keyboard to the box itself. Both ways must complete alike.
    edit->installEventFilter(this);

    connect(edit, &QLineEdit::textEdited, this, &TComboBox::onUserEdit);
    // Picks from the open list, arrow keys on the closed box and the wheel.
    connect(this, &QComboBox::activated, this, &TComboBox::onPicked);
}

void TComboBox::setItemIndex(int index) {
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
    // A line edit draws its selection with or without the focus; a box without it shows none
    // (entering the box by Tab selects the whole text anyway).
    if (lineEdit()->hasFocus()) {
        lineEdit()->selectAll();
    } else {
        lineEdit()->deselect();
    }
}

void TComboBox::clearItems() {
    items_->clear();
    lineEdit()->clear();
}

void TComboBox::addItem(const QString& text) {
    addItems(QStringList{text});
}

void TComboBox::addItems(const QStringList& texts) {
    appendItems([&] { items_->append(texts); });
}

void TComboBox::addItems(std::shared_ptr<const ItemTexts> texts) {
    appendItems([&] { items_->append(std::move(texts)); });
}

template <typename Append> void TComboBox::appendItems(Append&& append) {
    // QComboBox selects the first item put into an empty list.
    const bool wasEmpty = count() == 0;
    const QString shown = lineEdit()->text();
    append();
    if (wasEmpty && currentIndex() != -1) {
        setCurrentIndex(-1);
        lineEdit()->setText(shown);
    }
}

void TComboBox::setText(const QString& text) {
    setCurrentIndex(-1);
    lineEdit()->setText(text);
}

void TComboBox::keyPressEvent(QKeyEvent* event) {
    if (!typeKey(event)) {
        QComboBox::keyPressEvent(event);
    }
}

bool TComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        // Keys the line edit would take itself; the rest (arrows among them) it ignores, and they
        // come on to keyPressEvent.
        return typeKey(static_cast<QKeyEvent*>(event));
    }
    return QComboBox::eventFilter(watched, event);
}

bool TComboBox::typeKey(QKeyEvent* event) {
    if (isPlainBackspace(event)) {
        typeBackspace(event);
        return true;
    }
    if (isTypedCharacter(event)) {
        typeCharacter(event);
        return true;
    }
    return false;
}

void TComboBox::typeCharacter(QKeyEvent* event) {
    QLineEdit* edit = lineEdit();
    const QString text = edit->text();
    const QString typed = (edit->hasSelectedText() ? text.left(edit->selectionStart()) : text) + event->text();
    const int match = findPrefix(typed);
    if (match >= 0) {
        event->accept();
        const int before = currentIndex();
        setCurrentIndex(match);
        // Case-insensitive matching keeps the length, so the item's rest starts where typed ends.
        const QString rest = itemText(match).mid(typed.size());
        edit->setText(typed + rest);
        // A line edit's text fits an int; the casts only spell out what Qt's API takes.
        const int typedLength = static_cast<int>(typed.size());
        if (rest.isEmpty()) {
            edit->setCursorPosition(typedLength);
        } else {
            edit->setSelection(typedLength, static_cast<int>(rest.size()));
        }
        if (match != before) {
            raiseChange();
        }
        return;
    }
    {
        const QScopedValueRollback<bool> typing(typing_, true);
        QComboBox::keyPressEvent(event); // hands the key to the line edit
    }
    selectNoneKeepingText();
    raiseChange();
}

void TComboBox::typeBackspace(QKeyEvent* event) {
    const QString before = lineEdit()->text();
    {
        const QScopedValueRollback<bool> typing(typing_, true);
        QComboBox::keyPressEvent(event);
    }
    if (lineEdit()->text() != before) {
        selectNoneKeepingText();
    }
    raiseChange();
}

int TComboBox::findPrefix(const QString& prefix) const {
    return items_->findPrefix(prefix);
}

void TComboBox::selectNoneKeepingText() {
    if (currentIndex() == -1) {
        return;
    }
    QLineEdit* edit = lineEdit();
    const QString text = edit->text();
    const int cursor = edit->cursorPosition();
    const int selectionStart = edit->selectionStart();
    const int selectionLength = static_cast<int>(edit->selectedText().size());
    setCurrentIndex(-1); // empties the field
    edit->setText(text);
    if (selectionStart < 0) {
        edit->setCursorPosition(cursor);
    } else if (cursor == selectionStart) {
        edit->setSelection(selectionStart + selectionLength, -selectionLength);
    } else {
        edit->setSelection(selectionStart, selectionLength);
    }
}

void TComboBox::onUserEdit() {
    if (typing_) {
        return;
    }
    selectNoneKeepingText();
    raiseChange();
}

void TComboBox::onPicked() {
    lineEdit()->selectAll();
    raiseChange();
}

void TComboBox::raiseChange() {
    // A copy, so a handler that replaces onChange does not destroy what is running.
    const std::function<void()> handler = onChange;
    runHandler(handler);
}

} // namespace velmora::ui

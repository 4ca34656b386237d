// SPDX-License-Identifier: GPL-3.0-or-later
// TMemo's keys, input method and clicks: what acts on characters, words and lines acts on a long
// line's pieces as on one line.
#include "ui/memo.h"

#include "ui/memoblocks.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>

namespace velmora::ui {

using namespace memoblocks;

namespace {

bool isEnter(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

void TMemo::insertTyped(const QString& typed) {
    QTextCursor cursor = textCursor();
    insertText(cursor, typed);
    alignChangedLines();
    setTextCursor(cursor);
    ensureCursorVisible();
}

void TMemo::keyPressEvent(QKeyEvent* event) {
    const auto modifiers = event->modifiers();
    if (isEnter(event)) {
        // Enter starts a new line, with Ctrl or Shift too; with Alt or Meta it does nothing, and
        // it never reaches the window's default button.
        if (!(modifiers & (Qt::AltModifier | Qt::MetaModifier)) && !isReadOnly()) {
            QTextCursor cursor = textCursor();
            cursor.beginEditBlock();
            cursor.removeSelectedText();
            insertBoundary(cursor, Boundary::LineBreak);
            cursor.endEditBlock();
            setTextCursor(cursor);
            ensureCursorVisible();
        }
        event->accept();
        return;
    }
    // A typed paragraph separator stays one, as a pasted one does; QPlainTextEdit would make it a
    // plain line break.
    const QString typed = event->text();
    if (!isReadOnly() && !(modifiers & Qt::ControlModifier) && std::any_of(typed.begin(), typed.end(), breaksBlock)) {
        insertTyped(typed);
        event->accept();
        return;
    }
    // Shift+Delete cuts the selection; with nothing selected it deletes as Delete does, as
    // Shift+Backspace does Backspace's work: a held Shift never makes a key do nothing.
    if (event->key() == Qt::Key_Delete && (modifiers & ~Qt::KeypadModifier) == Qt::ShiftModifier &&
        !textCursor().hasSelection()) {
        QKeyEvent plain(event->type(), Qt::Key_Delete, modifiers & Qt::KeypadModifier, event->text(),
                        event->isAutoRepeat(), static_cast<quint16>(event->count()));
        keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    // Typing after a placeholder must not take its mark along.
    if (textCursor().charFormat().hasProperty(kStandsFor)) {
        QTextCharFormat format = textCursor().charFormat();
        format.clearProperty(kStandsFor);
        setCurrentCharFormat(format);
    }
    if (inLongLine(textCursor().block()) && keyOnLongLine(event)) {
        event->accept();
    } else {
        QPlainTextEdit::keyPressEvent(event);
    }
    alignChangedLines();
}

bool TMemo::keyOnLongLine(QKeyEvent* event) {
    QTextCursor cursor = textCursor();
    const QTextBlock block = cursor.block();
    const bool atLineStart = cursor.atBlockStart() && !continues(block);
    const bool atLineEnd = cursor.atBlockEnd() && !continues(block.next());

    // Backspace and Delete at a cut take the neighbouring character, as they would within the
    // line, not the boundary that the text does not have. Anywhere in the line they and what is
    // typed are edits of our own, so that the cuts they move are part of the same step to undo:
    // QPlainTextEdit's own edit would stand apart from them.
    const auto modifiers = event->modifiers();
    const bool plain = !(modifiers & ~(Qt::KeypadModifier | Qt::ShiftModifier));
    const QString typed = event->text();
    if (plain && !isReadOnly() && !typed.isEmpty() &&
        std::all_of(typed.begin(), typed.end(), [](QChar c) { return c.isPrint() || c.isSurrogate(); })) {
        insertTyped(typed);
        return true;
    }
    if (plain && !cursor.hasSelection() && (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)) {
        return deleteOnLongLine(cursor, event->key() == Qt::Key_Backspace, atLineStart, atLineEnd);
    }
    return moveOnLongLine(event, cursor, atLineStart, atLineEnd);
}

bool TMemo::deleteOnLongLine(QTextCursor cursor, bool back, bool atLineStart, bool atLineEnd) {
    if (isReadOnly()) {
        return false;
    }
    bool moved = false;
    while (back ? cursor.atBlockStart() && continuesLine(cursor.block())
                : cursor.atBlockEnd() && continuesLine(cursor.block().next())) {
        cursor.movePosition(back ? QTextCursor::PreviousBlock : QTextCursor::NextBlock);
        if (back) {
            cursor.movePosition(QTextCursor::EndOfBlock);
        }
        moved = true;
    }
    if (!moved && (back ? atLineStart : atLineEnd)) {
        return false; // across a line break, as QPlainTextEdit does it
    }
    cursor.beginEditBlock();
    if (back) {
        cursor.deletePreviousChar();
    } else {
        cursor.deleteChar();
    }
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
    alignChangedLines();
    return true;
}

bool TMemo::moveOnLongLine(QKeyEvent* event, QTextCursor cursor, bool atLineStart, bool atLineEnd) {
    const QTextBlock block = cursor.block();
    // Motions by character and by word, and deletion by word, over the whole line. At the line's
    // ends, where they cross a line break, QPlainTextEdit's own are the same.
    struct Motion {
        QKeySequence::StandardKey key;
        QTextCursor::MoveOperation operation;
        bool select;
        bool remove;
    };
    static const Motion motions[] = {
        {QKeySequence::MoveToNextChar, QTextCursor::NextCharacter, false, false},
        {QKeySequence::MoveToPreviousChar, QTextCursor::PreviousCharacter, false, false},
        {QKeySequence::SelectNextChar, QTextCursor::NextCharacter, true, false},
        {QKeySequence::SelectPreviousChar, QTextCursor::PreviousCharacter, true, false},
        {QKeySequence::MoveToNextWord, QTextCursor::NextWord, false, false},
        {QKeySequence::MoveToPreviousWord, QTextCursor::PreviousWord, false, false},
        {QKeySequence::SelectNextWord, QTextCursor::NextWord, true, false},
        {QKeySequence::SelectPreviousWord, QTextCursor::PreviousWord, true, false},
        {QKeySequence::DeleteEndOfWord, QTextCursor::NextWord, true, true},
        {QKeySequence::DeleteStartOfWord, QTextCursor::PreviousWord, true, true},
    };
    for (const Motion& motion : motions) {
        if (!event->matches(motion.key)) {
            continue;
        }
        const bool forward =
            motion.operation == QTextCursor::NextCharacter || motion.operation == QTextCursor::NextWord;
        // A selection is collapsed or removed as a whole, which no cut changes.
        if ((cursor.hasSelection() && !(motion.select && !motion.remove)) || (forward ? atLineEnd : atLineStart) ||
            (motion.remove && isReadOnly())) {
            return false;
        }
        const int target = onWholeLine(block, cursor.position(), [&motion](QTextCursor& c) {
                               c.movePosition(motion.operation);
                           }).second;
        cursor.setPosition(target, motion.select ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
        if (motion.remove) {
            cursor.removeSelectedText();
        }
        setTextCursor(cursor);
        ensureCursorVisible();
        return true;
    }
    return false;
}

void TMemo::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    if (!isReadOnly() && event->replacementLength() == 0 && std::any_of(commit.begin(), commit.end(), breaksBlock)) {
        // The committed text goes in as a paste would; the rest of the event (the text being
        // composed) as it came.
        insertTyped(commit);
        QInputMethodEvent rest(event->preeditString(), event->attributes());
        QPlainTextEdit::inputMethodEvent(&rest);
        event->accept();
    } else {
        QPlainTextEdit::inputMethodEvent(event);
    }
    alignChangedLines();
}

void TMemo::mouseDoubleClickEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton) {
        return;
    }
    doubleClicked_.start();
    doubleClickPoint_ = event->position().toPoint();
    const QTextCursor clicked = cursorForPosition(doubleClickPoint_);
    if (!inLongLine(clicked.block())) {
        return;
    }
    // The word under the mouse, over the cuts of the line.
    const auto [anchor, position] = onWholeLine(clicked.block(), clicked.position(),
                                                [](QTextCursor& c) { c.select(QTextCursor::WordUnderCursor); });
    QTextCursor word = textCursor();
    word.setPosition(anchor);
    word.setPosition(position, QTextCursor::KeepAnchor);
    selectInPlace(word);
}

void TMemo::selectInPlace(const QTextCursor& selection) {
    // A click selects where the mouse is: the view stays, however far the selection reaches.
    const int scrolled = verticalScrollBar()->value();
    setTextCursor(selection);
    verticalScrollBar()->setValue(scrolled);
}

void TMemo::mousePressEvent(QMouseEvent* event) {
    const bool triple =
        event->button() == Qt::LeftButton && doubleClicked_.isValid() &&
        !doubleClicked_.hasExpired(QApplication::doubleClickInterval()) &&
        (event->position().toPoint() - doubleClickPoint_).manhattanLength() < QApplication::startDragDistance();
    doubleClicked_.invalidate();
    QPlainTextEdit::mousePressEvent(event);
    if (!triple) {
        return;
    }
    // A triple click selects the line with the line break after it: all of its pieces.
    const QTextBlock block = document()->findBlock(textCursor().selectionStart());
    if (!inLongLine(block)) {
        return;
    }
    const QTextBlock last = lastPiece(block);
    QTextCursor line = textCursor();
    line.setPosition(firstPiece(block).position());
    line.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
    line.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    selectInPlace(line);
}

} // namespace velmora::ui

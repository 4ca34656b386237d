// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/memoaccessible.h"

#include "ui/memo.h"

#include <QFontMetrics>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace velmora::ui {

// Each change of the document empties the cached text, so that the next wholeText call reads the
// memo again; the memo is the connection's context, so the connection ends with the memo, and the
// destructor ends it sooner when this interface goes first.
MemoAccessible::MemoAccessible(TMemo* memo) : QAccessibleWidget(memo, QAccessible::EditableText) {
    changes_ = QObject::connect(memo->document(), &QTextDocument::contentsChanged, memo, [this] {
        textValid_ = false;
        text_.clear();
    });
}

MemoAccessible::~MemoAccessible() {
    QObject::disconnect(changes_);
}

TMemo* MemoAccessible::memo() const {
    return static_cast<TMemo*>(widget());
}

// Editable and read-only are read from the memo at each call, so switching the memo to read-only
// shows at once.
QAccessible::State MemoAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.multiLine = true;
    state.editable = !memo()->isReadOnly();
    state.readOnly = memo()->isReadOnly();
    state.selectableText = true;
    return state;
}

void* MemoAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface) {
        return static_cast<QAccessibleTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

// Between two changes of the document every call shares this one copy.
const QString& MemoAccessible::wholeText() const {
    if (!textValid_) {
        // One character per line break, as in the document, so that offsets and positions differ
        // only by the cuts between pieces.
        text_ = memo()->text();
        text_.replace(u"\r\n"_s, u"\n"_s);
        textValid_ = true;
    }
    return text_;
}

// A block that continues its line starts one position after a cut that the text lacks, so each
// such block starting at or before `position` takes one off. Example: with pieces of 4096 and 10
// characters the second starts at position 4097, and position 4100 has one cut before it, giving
// offset 4099.
int MemoAccessible::offsetOf(int position) const {
    int cuts = 0;
    for (QTextBlock block = memo()->document()->begin().next(); block.isValid() && block.position() <= position;
         block = block.next()) {
        if (TMemo::continuesLine(block)) {
            ++cuts;
        }
    }
    return position - cuts;
}

// Negative offsets count as 0. Example with pieces of 4096 and 10 characters: offset 4099 passes
// the 4096 characters of the first piece and lands 3 into the second, at position 4100.
int MemoAccessible::positionOf(int offset) const {
    // Walk the blocks: each holds (length - 1) characters and, unless it continues the line before,
    // one boundary before it that counts as a character.
    int remaining = std::max(0, offset);
    for (QTextBlock block = memo()->document()->begin(); block.isValid(); block = block.next()) {
        if (block != memo()->document()->begin() && !TMemo::continuesLine(block)) {
            if (remaining == 0) {
                // At the line break itself: the end of the block before.
                return block.position() - 1;
            }
            --remaining;
        }
        const int length = block.length() - 1;
        // At the very end of a piece that the next block continues, the offset goes to the next
        // piece's start, where typing goes on: offset 4096 in the example gives 4097, not 4096,
        // and offsetOf gives 4096 for both.
        if (remaining <= length && !(remaining == length && TMemo::continuesLine(block.next()))) {
            return block.position() + remaining;
        }
        remaining -= length;
    }
    // Past the text: the last position, before the final block end that characterCount counts.
    return memo()->document()->characterCount() - 1;
}

// Only the cursor's selection exists; any other index, or nothing selected, reports 0 to 0.
void MemoAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    const QTextCursor cursor = memo()->textCursor();
    if (selectionIndex == 0 && cursor.hasSelection()) {
        *startOffset = offsetOf(cursor.selectionStart());
        *endOffset = offsetOf(cursor.selectionEnd());
    }
}

int MemoAccessible::selectionCount() const {
    return memo()->textCursor().hasSelection() ? 1 : 0;
}

void MemoAccessible::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

void MemoAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex == 0) {
        QTextCursor cursor = memo()->textCursor();
        cursor.clearSelection();
        memo()->setTextCursor(cursor);
    }
}

// The start becomes the anchor, so an end before the start makes a selection running backwards,
// with the cursor at the end offset.
void MemoAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex != 0) {
        return;
    }
    QTextCursor cursor = memo()->textCursor();
    cursor.setPosition(positionOf(startOffset));
    cursor.setPosition(positionOf(endOffset), QTextCursor::KeepAnchor);
    memo()->setTextCursor(cursor);
}

int MemoAccessible::cursorPosition() const {
    return offsetOf(memo()->textCursor().position());
}

void MemoAccessible::setCursorPosition(int position) {
    QTextCursor cursor = memo()->textCursor();
    cursor.setPosition(positionOf(position));
    memo()->setTextCursor(cursor);
}

// Offsets are clamped into the text; a negative end means its end, and an end before the start
// gives an empty string.
QString MemoAccessible::text(int startOffset, int endOffset) const {
    const QString& whole = wholeText();
    const int start = std::clamp(startOffset, 0, static_cast<int>(whole.size()));
    const int end =
        endOffset < 0 ? static_cast<int>(whole.size()) : std::clamp(endOffset, start, static_cast<int>(whole.size()));
    return whole.mid(start, end - start);
}

int MemoAccessible::characterCount() const {
    return static_cast<int>(wholeText().size());
}

// Top, left and height come from the cursor at the offset, the width from the font's advance of
// the character there, at least 1 so that a line break or the text's end still has a rect; the
// result is in global coordinates.
QRect MemoAccessible::characterRect(int offset) const {
    QTextCursor cursor(memo()->document());
    cursor.setPosition(positionOf(offset));
    QRect rect = memo()->cursorRect(cursor);
    const QString character = text(offset, offset + 1);
    rect.setWidth(std::max(1, QFontMetrics(memo()->font()).horizontalAdvance(character)));
    return QRect(memo()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

int MemoAccessible::offsetAtPoint(const QPoint& point) const {
    const QPoint local = memo()->viewport()->mapFromGlobal(point);
    if (!memo()->viewport()->rect().contains(local)) {
        return -1;
    }
    return offsetOf(memo()->cursorForPosition(local).position());
}

// The end is scrolled to first and the start last, so the start is in view when the substring is
// taller than the viewport; the cursor is left at the start with no selection.
void MemoAccessible::scrollToSubstring(int startIndex, int endIndex) {
    QTextCursor cursor = memo()->textCursor();
    cursor.setPosition(positionOf(endIndex));
    memo()->setTextCursor(cursor);
    memo()->ensureCursorVisible();
    cursor.setPosition(positionOf(startIndex));
    memo()->setTextCursor(cursor);
    memo()->ensureCursorVisible();
}

QString MemoAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    // One plain text: no attributes, the same over the whole of it.
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

} // namespace velmora::ui

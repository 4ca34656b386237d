#include "ui/memo.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>

#include <algorithm>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace velmora::ui {

namespace {

// Marks a block that continues the line of the block before it. The mark lives on the block that
// starts after the boundary, so that whatever removes a boundary (Backspace, a deleted selection)
// removes its mark with it, and undo brings both back.
constexpr int kContinuesLine = QTextFormat::UserProperty + 1;

QTextBlockFormat lineFormat(QTextBlockFormat format, bool continues) {
    if (continues) {
        format.setProperty(kContinuesLine, true);
    } else {
        format.clearProperty(kContinuesLine);
    }
    return format;
}

// Where to cut a line that is longer than a piece: after the last blank of the piece's last
// quarter, so that word wrapping looks as it would; else at the last grapheme boundary, so that a
// surrogate pair or a combining mark is never cut apart.
qsizetype pieceEnd(const QString& line, qsizetype from) {
    const qsizetype limit = from + TMemo::kPieceLength;
    if (line.size() <= limit) {
        return line.size();
    }
    for (qsizetype i = limit; i > limit - TMemo::kPieceLength / 4; --i) {
        if (line.at(i - 1).isSpace()) {
            return i;
        }
    }
    // A grapheme is a few characters long: the finder looks at the text around the cut only, not
    // at the whole line once per piece.
    constexpr qsizetype context = 64;
    const qsizetype windowStart = std::max(from, limit - context);
    const QString window = line.mid(windowStart, limit + context - windowStart);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, window);
    finder.setPosition(limit - windowStart);
    if (!finder.isAtBoundary()) {
        const qsizetype previous = finder.toPreviousBoundary();
        if (previous > 0) {
            return windowStart + previous;
        }
    }
    return limit;
}

bool isEnter(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A word longer than the line breaks at the edge too: there is no horizontal scroll bar.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

bool TMemo::continuesLine(const QTextBlock& block) {
    return block.blockFormat().boolProperty(kContinuesLine);
}

QString TMemo::text() const {
    return textBetween(0, document()->characterCount() - 1, u"\r\n"_s);
}

QString TMemo::textBetween(int from, int to, const QString& lineBreak) const {
    QString result;
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        if (block.position() > from && !continuesLine(block)) {
            result += lineBreak;
        }
        // The block's raw text: QTextBlock::text() keeps non-breaking spaces and U+2028, which
        // toPlainText() would change.
        const int start = std::max(from, block.position()) - block.position();
        const int end = std::min(to, block.position() + block.length() - 1) - block.position();
        result += QStringView(block.text()).mid(start, end - start);
    }
    return result;
}

void TMemo::setText(const QString& text) {
    clear();
    QTextCursor cursor(document());
    insertText(cursor, text);
    // At the start, as QPlainTextEdit::setPlainText leaves it.
    cursor.movePosition(QTextCursor::Start);
    setTextCursor(cursor);
    document()->clearUndoRedoStacks();
}

int TMemo::lineCount() const {
    const QString all = text();
    if (all.isEmpty()) {
        return 0;
    }
    // A line separator shows as a line break as well.
    const auto lines = all.count(u"\r\n"_s) + all.count(QChar::LineSeparator) + 1;
    const bool lastEmpty = all.endsWith(u'\n') || all.endsWith(QChar::LineSeparator);
    return static_cast<int>(lastEmpty ? lines - 1 : lines);
}

void TMemo::insertText(QTextCursor& cursor, const QString& text) {
    // One undo step, and one layout pass when it ends: no block is laid out before it is cut.
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    const int from = cursor.position();
    const QTextBlockFormat format = lineFormat(cursor.blockFormat(), false);
    qsizetype lineStart = 0;
    while (true) {
        // The document cannot hold a paragraph separator as a character: it is its own block
        // boundary, so a pasted one becomes a line break like "\r\n", "\n" and "\r".
        qsizetype lineEnd = lineStart;
        while (lineEnd < text.size() && text.at(lineEnd) != u'\r' && text.at(lineEnd) != u'\n' &&
               text.at(lineEnd) != QChar::ParagraphSeparator) {
            ++lineEnd;
        }
        cursor.insertText(text.mid(lineStart, lineEnd - lineStart));
        if (lineEnd == text.size()) {
            break;
        }
        cursor.insertBlock(format);
        lineStart = lineEnd + (text.mid(lineEnd, 2) == u"\r\n"_s ? 2 : 1);
    }
    // Cut every block the text went into that is now too long, the text around the insertion
    // included: pastes of long lines one after another must not build up one long block.
    const QTextBlock last = cursor.block();
    for (QTextBlock block = cursor.document()->findBlock(from); block.isValid(); block = block.next()) {
        const QString blockText = block.text();
        std::vector<int> cuts;
        for (qsizetype piece = 0; (piece = pieceEnd(blockText, piece)) < blockText.size();) {
            cuts.push_back(static_cast<int>(piece));
        }
        // From the last cut back, so that the earlier positions stay where they were; each cut
        // leaves the block's own mark on its first part and marks the part after it.
        const QTextBlockFormat continues = lineFormat(block.blockFormat(), true);
        const int position = block.position();
        const bool isLast = block == last;
        for (auto cut = cuts.rbegin(); cut != cuts.rend(); ++cut) {
            QTextCursor splitter(cursor.document());
            splitter.setPosition(position + *cut);
            splitter.insertBlock(continues);
        }
        if (isLast) {
            break;
        }
        for (std::size_t i = 0; i < cuts.size(); ++i) {
            block = block.next();
        }
    }
    cursor.endEditBlock();
}

void TMemo::insertFromMimeData(const QMimeData* source) {
    if (source == nullptr || !source->hasText() || isReadOnly()) {
        return;
    }
    QTextCursor cursor = textCursor();
    insertText(cursor, source->text());
    setTextCursor(cursor);
    ensureCursorVisible();
}

QMimeData* TMemo::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    auto* mime = new QMimeData;
    mime->setText(textBetween(cursor.selectionStart(), cursor.selectionEnd(), u"\n"_s));
    return mime;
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
            cursor.insertBlock(lineFormat(cursor.blockFormat(), false));
            cursor.endEditBlock();
            setTextCursor(cursor);
            ensureCursorVisible();
        }
        event->accept();
        return;
    }
    // Backspace and Delete at a boundary between pieces of one line take the neighbouring
    // character, as they would within the line, not the boundary that the text does not have.
    QTextCursor cursor = textCursor();
    const bool plain = !(modifiers & ~(Qt::KeypadModifier | Qt::ShiftModifier));
    if (plain && !cursor.hasSelection() && !isReadOnly() &&
        (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)) {
        const bool back = event->key() == Qt::Key_Backspace;
        bool moved = false;
        while (back ? cursor.atBlockStart() && continuesLine(cursor.block())
                    : cursor.atBlockEnd() && continuesLine(cursor.block().next())) {
            cursor.movePosition(back ? QTextCursor::PreviousBlock : QTextCursor::NextBlock);
            if (back) {
                cursor.movePosition(QTextCursor::EndOfBlock);
            }
            moved = true;
        }
        if (moved) {
            if (back) {
                cursor.deletePreviousChar();
            } else {
                cursor.deleteChar();
            }
            setTextCursor(cursor);
            ensureCursorVisible();
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

} // namespace velmora::ui

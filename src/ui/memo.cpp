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

// What stands between a block and the one before it: a line break (no mark), nothing (the block
// continues the line: a piece of a long line), or a pasted paragraph separator, which the document
// cannot hold as a character since it is its own block boundary. The mark is a property of the
// block's character format, which the document keeps on the boundary itself: removing the boundary
// (Backspace, a deleted selection, even when the block before it is empty) removes the mark, undo
// brings both back, and a block split off later gets the format its insertBlock call gives. The
// block format would not do: Qt keeps the later block's format when it drops an emptied block.
constexpr int kBoundary = QTextFormat::UserProperty + 1;
enum class Boundary { LineBreak = 0, Continues = 1, ParagraphSeparator = 2 };

QTextCharFormat boundaryFormat(Boundary boundary) {
    QTextCharFormat format;
    if (boundary != Boundary::LineBreak) {
        format.setProperty(kBoundary, static_cast<int>(boundary));
    }
    return format;
}

// Starts a new block at the cursor, after a boundary of the given kind. The character format is
// always given: the cursor's own may carry the mark of the block it stands in.
void insertBoundary(QTextCursor& cursor, Boundary boundary) {
    cursor.insertBlock(cursor.blockFormat(), boundaryFormat(boundary));
}

Boundary boundaryBefore(const QTextBlock& block) {
    return static_cast<Boundary>(block.charFormat().intProperty(kBoundary));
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
    return boundaryBefore(block) == Boundary::Continues;
}

QString TMemo::text() const {
    return textBetween(0, document()->characterCount() - 1, u"\r\n"_s);
}

QString TMemo::textBetween(int from, int to, const QString& lineBreak) const {
    QString result;
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        if (block.position() > from) {
            switch (boundaryBefore(block)) {
            case Boundary::LineBreak:
                result += lineBreak;
                break;
            case Boundary::ParagraphSeparator:
                result += QChar::ParagraphSeparator;
                break;
            case Boundary::Continues:
                break;
            }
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
    // Line and paragraph separators show as line breaks as well.
    const auto lines =
        all.count(u"\r\n"_s) + all.count(QChar::LineSeparator) + all.count(QChar::ParagraphSeparator) + 1;
    const bool lastEmpty =
        all.endsWith(u'\n') || all.endsWith(QChar::LineSeparator) || all.endsWith(QChar::ParagraphSeparator);
    return static_cast<int>(lastEmpty ? lines - 1 : lines);
}

void TMemo::insertText(QTextCursor& cursor, const QString& text) {
    // One undo step, and one layout pass when it ends: no block is laid out before it is cut.
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    const int from = cursor.position();
    qsizetype lineStart = 0;
    while (true) {
        // "\r\n", "\n" and "\r" become line breaks; a paragraph separator a boundary of its own.
        qsizetype lineEnd = lineStart;
        while (lineEnd < text.size() && text.at(lineEnd) != u'\r' && text.at(lineEnd) != u'\n' &&
               text.at(lineEnd) != QChar::ParagraphSeparator) {
            ++lineEnd;
        }
        cursor.insertText(text.mid(lineStart, lineEnd - lineStart), QTextCharFormat());
        if (lineEnd == text.size()) {
            break;
        }
        const bool paragraph = text.at(lineEnd) == QChar::ParagraphSeparator;
        insertBoundary(cursor, paragraph ? Boundary::ParagraphSeparator : Boundary::LineBreak);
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
        const int position = block.position();
        const bool isLast = block == last;
        for (auto cut = cuts.rbegin(); cut != cuts.rend(); ++cut) {
            QTextCursor splitter(cursor.document());
            splitter.setPosition(position + *cut);
            insertBoundary(splitter, Boundary::Continues);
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
            insertBoundary(cursor, Boundary::LineBreak);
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

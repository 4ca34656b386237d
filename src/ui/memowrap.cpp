// SPDX-License-Identifier: GPL-3.0-or-later
// Where TMemo cuts its long lines: at the places the lines wrap on screen, so that no cut shows.
#include "ui/memo.h"

#include "ui/memoblocks.h"

#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace velmora::ui {

using namespace memoblocks;

qreal TMemo::wrapWidth() const {
    if (lineWrapMode() != QPlainTextEdit::WidgetWidth || !isVisible()) {
        return 0;
    }
    return std::max(0.0, viewport()->width() - 2 * document()->documentMargin());
}

qsizetype TMemo::wrappedPieceEnd(const QString& text) const {
    // A little more than a piece: the last line that starts within the piece is ended as it
    // would be in the whole line.
    QTextLayout layout(text.left(kPieceLength + 64), document()->defaultFont());
    layout.setTextOption(document()->defaultTextOption());
    layout.setCacheEnabled(false);
    const qreal width = wrapWidth();
    qsizetype end = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (line.textStart() > kPieceLength) {
            break;
        }
        end = line.textStart();
    }
    layout.endLayout();
    return end;
}

void TMemo::showEvent(QShowEvent* event) {
    QPlainTextEdit::showEvent(event);
    alignAllLines();
}

void TMemo::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    alignAllLines();
}

bool TMemo::viewportEvent(QEvent* event) {
    // Before the pieces are drawn: Qt lays out the blocks in view then, and these only.
    if (event->type() == QEvent::Paint) {
        alignShownPieces();
    }
    return QPlainTextEdit::viewportEvent(event);
}

qsizetype TMemo::wrappedLineEnd(const QTextBlock& block, qsizetype from, qreal width) const {
    const qsizetype own = block.length() - 1;
    // The rest of the piece and a little of the line after it; more while the first line on
    // screen reaches the end of what is laid out, which could cut it short.
    for (qsizetype wanted = own + 256;; wanted *= 2) {
        const QString text = pieceTextFrom(block, wanted);
        const bool wholeLine = text.size() < wanted;
        const QString rest = text.mid(from, wanted - from);
        QTextLayout layout(rest, document()->defaultFont());
        layout.setTextOption(document()->defaultTextOption());
        layout.setCacheEnabled(false);
        layout.beginLayout();
        layout.createLine().setLineWidth(width);
        const QTextLine second = layout.createLine();
        const qsizetype end = second.isValid() ? second.textStart() : -1;
        layout.endLayout();
        if (end >= 0) {
            return from + end;
        }
        if (wholeLine) {
            return text.size();
        }
    }
}

qsizetype TMemo::shownPieceEnd(const QTextBlock& block) const {
    const QTextLayout* layout = block.layout();
    const qsizetype own = block.length() - 1;
    const int lines = layout->lineCount();
    if (lines == 0) {
        return own;
    }
    // Lines before the last are those of the whole line: only the last one's end is in question.
    qsizetype end = 0;
    if (own > kPieceLength) {
        // Grown by typing: cut back at the last line on screen that starts within a piece.
        for (int i = 1; i < lines && layout->lineAt(i).textStart() <= kPieceLength; ++i) {
            end = layout->lineAt(i).textStart();
        }
    }
    if (end == 0) {
        const qsizetype lastStart = layout->lineAt(lines - 1).textStart();
        const qsizetype lineEnd = wrappedLineEnd(block, lastStart, layout->lineAt(0).width());
        if (lineEnd == own) {
            return own;
        }
        // A last line cut short ends where the whole line wraps; one that reaches past the cut
        // moves on to the next piece, unless it is the piece's only line.
        end = lineEnd < own || lastStart == 0 ? lineEnd : lastStart;
    }
    const QString text = pieceTextFrom(block, end + 16);
    return end >= text.size() ? end : graphemeBoundaryAt(text, end);
}

void TMemo::alignShownPieces() {
    if (aligning_ || wrapWidth() <= 0 || document()->isRedoAvailable()) {
        return;
    }
    QTextDocument* doc = document();
    const bool couldUndo = doc->isUndoAvailable();
    bool edited = false;
    aligning_ = true;
    const qreal bottom = viewport()->height();
    QTextBlock block = firstVisibleBlock();
    qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
    // A bound on the moves for one drawing, should a piece's cut never settle.
    int movesLeft = 64;
    while (block.isValid() && top < bottom) {
        // Lays the block out, as drawing it would.
        const qreal height = blockBoundingRect(block).height();
        if (continues(block.next()) && movesLeft > 0) {
            const qsizetype end = shownPieceEnd(block);
            if (end != block.length() - 1) {
                // Each move its own edit, so that the layout follows it before the next look.
                QTextCursor editor(doc);
                editor.joinPreviousEditBlock();
                const int position = block.position();
                moveCut(editor, block, end);
                editor.endEditBlock();
                edited = true;
                --movesLeft;
                block = doc->findBlock(position);
                continue;
            }
        }
        top += height;
        block = block.next();
    }
    aligning_ = false;
    if (edited && !couldUndo) {
        doc->clearUndoRedoStacks();
    }
}

void TMemo::alignAllLines() {
    const qreal width = wrapWidth();
    if (width <= 0 || width == alignedWidth_) {
        return;
    }
    alignedWidth_ = width;
    const bool couldUndo = document()->isUndoAvailable();
    changedFrom_ = 0;
    changedTo_ = document()->characterCount();
    alignChangedLines();
    if (!couldUndo) {
        document()->clearUndoRedoStacks();
    }
}

qsizetype TMemo::alignedPieceEnd(const QTextBlock& piece) const {
    // This piece and what follows it on the line, enough for one piece.
    QString window = piece.text();
    for (QTextBlock b = piece.next(); window.size() < kPieceLength + 64 && continues(b); b = b.next()) {
        window += b.text();
    }
    qsizetype end = window.size() <= kPieceLength ? window.size() : wrappedPieceEnd(window);
    if (end > 0 && end < window.size()) {
        // Qt may wrap between a blank and the combining mark on it.
        end = graphemeBoundaryAt(window, end);
    }
    if (end == 0) {
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, window);
        end = pieceEnd(window, 0, graphemes);
    }
    return end;
}

void TMemo::alignChangedLines() {
    if (changedFrom_ < 0) {
        return;
    }
    const int from = changedFrom_;
    int to = changedTo_;
    changedFrom_ = changedTo_ = -1;
    // After an undo the cuts are back where they were for that text; moving them now would also
    // take the redo steps away.
    if (wrapWidth() <= 0 || document()->isRedoAvailable()) {
        // Left as they are cut: the next show or resize aligns them.
        alignedWidth_ = 0;
        return;
    }
    QTextDocument* doc = document();
    aligning_ = true;
    QTextCursor editor(doc);
    bool editing = false;
    // From the piece before the change, whose last line on screen the change may reach.
    QTextBlock piece = doc->findBlock(from);
    if (continues(piece)) {
        piece = piece.previous();
    }
    while (piece.isValid() && piece.position() <= to) {
        const int own = piece.length() - 1;
        if (!continues(piece) && !continues(piece.next()) && own <= kPieceLength) {
            piece = piece.next(); // a short line in one block
            continue;
        }
        // Lines too long to lay out stay as they were cut.
        qsizetype lineLength = 0;
        for (QTextBlock b = firstPiece(piece); b.isValid() && lineLength <= kWrappedLineLength; b = b.next()) {
            lineLength += b.length() - 1;
            if (!continues(b.next())) {
                break;
            }
        }
        if (lineLength > kWrappedLineLength) {
            piece = lastPiece(piece).next();
            continue;
        }
        const qsizetype end = alignedPieceEnd(piece);
        if (end != own) {
            if (!editing) {
                editor.joinPreviousEditBlock();
                editing = true;
            }
            const int position = piece.position();
            // The next piece now starts elsewhere: it is looked at too.
            to = std::max(to, position + static_cast<int>(end) + 1);
            if (end < own) {
                editor.setPosition(position + static_cast<int>(end));
                insertBoundary(editor, Boundary::Continues);
            } else {
                // The next piece joins this one; the next round cuts it again where it wraps.
                editor.setPosition(position + own);
                editor.deleteChar();
            }
            piece = doc->findBlock(position);
            continue;
        }
        // Past the change, a cut that stayed where it was leaves the rest of the line as it was.
        piece = piece.position() + own >= to ? lastPiece(piece).next() : piece.next();
    }
    if (editing) {
        editor.endEditBlock();
    }
    aligning_ = false;
}

} // namespace velmora::ui

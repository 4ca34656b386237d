// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/memo.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <utility>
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
// quarter, so that word wrapping looks as it would; else at the last grapheme boundary. Both only
// where `graphemes`, which looks at the whole line, finds a boundary: a blank and the combining
// mark after it, the two halves of a flag or a surrogate pair are never cut apart.
qsizetype pieceEnd(const QString& line, qsizetype from, QTextBoundaryFinder& graphemes) {
    const qsizetype limit = from + TMemo::kPieceLength;
    if (line.size() <= limit) {
        return line.size();
    }
    const auto atBoundary = [&graphemes](qsizetype i) {
        graphemes.setPosition(i);
        return graphemes.isAtBoundary();
    };
    for (qsizetype i = limit; i > limit - TMemo::kPieceLength / 4; --i) {
        if (line.at(i - 1).isSpace() && atBoundary(i)) {
            return i;
        }
    }
    if (atBoundary(limit)) {
        return limit;
    }
    const qsizetype previous = graphemes.toPreviousBoundary();
    if (previous > from) {
        return previous;
    }
    // One cluster longer than a piece: the piece holds it whole.
    graphemes.setPosition(limit);
    const qsizetype next = graphemes.toNextBoundary();
    return next < 0 ? line.size() : next;
}

// U+FDD0 and U+FDD1 are the document's own frame marks: inserted as text they become block breaks.
// They are held as a replacement character whose format says what it stands for.
constexpr int kStandsFor = QTextFormat::UserProperty + 2;
constexpr QChar kPlaceholder = QChar::ReplacementCharacter;

bool isFrameMark(QChar c) {
    return c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1;
}

// Inserts a run of text without line breaks; frame marks as their placeholder.
void insertRun(QTextCursor& cursor, QStringView run) {
    qsizetype start = 0;
    for (qsizetype i = 0; i < run.size(); ++i) {
        if (isFrameMark(run.at(i))) {
            cursor.insertText(run.mid(start, i - start).toString(), QTextCharFormat());
            QTextCharFormat format;
            format.setProperty(kStandsFor, static_cast<int>(run.at(i).unicode()));
            cursor.insertText(QString(kPlaceholder), format);
            start = i + 1;
        }
    }
    cursor.insertText(run.mid(start).toString(), QTextCharFormat());
}

// Characters other than line breaks that QPlainTextEdit would turn into a block break when typed.
bool breaksBlock(QChar c) {
    return c == QChar::ParagraphSeparator || isFrameMark(c);
}

// The pieces of one line around a block, joined: what a motion sees as one block.
struct LineWindow {
    QString text;
    std::vector<std::pair<int, qsizetype>> pieces; // document position and text offset of each piece
    bool startsLine = false;
    bool endsLine = false;

    // A text offset at a cut goes to the start of the later piece, where typing goes on.
    int toDocument(qsizetype offset) const {
        auto piece = std::upper_bound(pieces.begin(), pieces.end(), offset,
                                      [](qsizetype o, const auto& p) { return o < p.second; });
        --piece;
        return piece->first + static_cast<int>(offset - piece->second);
    }
    qsizetype toText(int position) const {
        auto piece = std::upper_bound(pieces.begin(), pieces.end(), position,
                                      [](int pos, const auto& p) { return pos < p.first; });
        --piece;
        return piece->second + (position - piece->first);
    }
};

bool continues(const QTextBlock& block) {
    return block.isValid() && TMemo::continuesLine(block);
}

// Whether a block is one of several pieces of a line.
bool inLongLine(const QTextBlock& block) {
    return continues(block) || continues(block.next());
}

QTextBlock firstPiece(QTextBlock block) {
    while (continues(block)) {
        block = block.previous();
    }
    return block;
}

QTextBlock lastPiece(QTextBlock block) {
    while (continues(block.next())) {
        block = block.next();
    }
    return block;
}

// The pieces up to `radius` before and after `block` on its line.
LineWindow windowAround(const QTextBlock& block, int radius) {
    QTextBlock first = block;
    for (int i = 0; i < radius && continues(first); ++i) {
        first = first.previous();
    }
    LineWindow window;
    window.startsLine = !continues(first);
    QTextBlock piece = first;
    for (int i = 0;; ++i) {
        window.pieces.emplace_back(piece.position(), window.text.size());
        window.text += piece.text();
        if (!continues(piece.next())) {
            window.endsLine = true;
            break;
        }
        if (piece.blockNumber() >= block.blockNumber() + radius) {
            break;
        }
        piece = piece.next();
    }
    return window;
}

// Runs `act` on a cursor at `position` in a document holding the line around it as one block,
// and gives back where its anchor and position land in this document. The window around the
// position grows until what `act` finds lies well inside it, or it holds the whole line.
std::pair<int, int> onWholeLine(const QTextBlock& block, int position, const std::function<void(QTextCursor&)>& act) {
    // A word boundary is decided by a character or two on either side.
    constexpr qsizetype context = 8;
    for (int radius = 1;; radius *= 4) {
        const LineWindow window = windowAround(block, radius);
        QTextDocument scratch;
        QTextCursor cursor(&scratch);
        cursor.insertText(window.text);
        cursor.setPosition(static_cast<int>(window.toText(position)));
        act(cursor);
        const auto nearEdge = [&window](qsizetype at) {
            return (!window.startsLine && at < context) || (!window.endsLine && at > window.text.size() - context);
        };
        if (!nearEdge(cursor.anchor()) && !nearEdge(cursor.position())) {
            return {window.toDocument(cursor.anchor()), window.toDocument(cursor.position())};
        }
    }
}

// `at`, or when it falls inside a grapheme cluster of `text` the boundary before it (after it when
// the one before is the start). `text` starts where a piece starts, at a boundary of the whole line.
qsizetype graphemeBoundaryAt(const QString& text, qsizetype at) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.setPosition(at);
    if (graphemes.isAtBoundary()) {
        return at;
    }
    const qsizetype previous = graphemes.toPreviousBoundary();
    if (previous > 0) {
        return previous;
    }
    graphemes.setPosition(at);
    const qsizetype next = graphemes.toNextBoundary();
    return next < 0 ? text.size() : next;
}

// The text of `block` and of the pieces after it on its line, up to at least `size` characters.
QString pieceTextFrom(const QTextBlock& block, qsizetype size) {
    QString text = block.text();
    for (QTextBlock next = block.next(); text.size() < size && continues(next); next = next.next()) {
        text += next.text();
    }
    return text;
}

// Moves the cut at the end of the piece `block` to `cut` characters from the block's start, by edits
// of `editor`: the piece joins the pieces after it as far as the new cut reaches, which is then
// made; a cut at or past the line's end is none.
void moveCut(QTextCursor& editor, const QTextBlock& block, qsizetype cut) {
    const QTextDocument* doc = block.document();
    const int start = block.position();
    QTextBlock merged = block;
    do {
        editor.setPosition(start + merged.length() - 1);
        editor.deleteChar();
        merged = doc->findBlock(start);
    } while (merged.length() - 1 < cut && continues(merged.next()));
    if (cut < merged.length() - 1) {
        editor.setPosition(start + static_cast<int>(cut));
        insertBoundary(editor, Boundary::Continues);
    }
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
    connect(document(), &QTextDocument::contentsChange, this, [this](int position, int, int added) {
        if (aligning_) {
            return;
        }
        changedFrom_ = changedFrom_ < 0 ? position : std::min(changedFrom_, position);
        changedTo_ = std::max(changedTo_, position + added);
        // Edits that come by other ways than keys and pastes (the context menu, a drop) are
        // aligned once they are done.
        QTimer::singleShot(0, this, &TMemo::alignChangedLines);
    });
}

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
        const QString blockText = block.text();
        const QStringView part = QStringView(blockText).mid(start, end - start);
        const qsizetype partAt = result.size();
        result += part;
        if (!part.contains(kPlaceholder)) {
            continue;
        }
        // Placeholders give back the character they stand for; a replacement character that was
        // typed or pasted as such has no mark and stays.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().hasProperty(kStandsFor)) {
                continue;
            }
            const QChar original(fragment.charFormat().intProperty(kStandsFor));
            const int fragmentStart = fragment.position() - block.position();
            const int first = std::max(start, fragmentStart);
            const int last = std::min(end, fragmentStart + fragment.length());
            for (int i = first; i < last; ++i) {
                if (blockText.at(i) == kPlaceholder) {
                    result[partAt + i - start] = original;
                }
            }
        }
    }
    return result;
}

void TMemo::setText(const QString& text) {
    clear();
    QTextCursor cursor(document());
    insertText(cursor, text);
    alignChangedLines();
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
        insertRun(cursor, QStringView(text).mid(lineStart, lineEnd - lineStart));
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
        if (blockText.size() > kPieceLength) {
            QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, blockText);
            for (qsizetype piece = 0; (piece = pieceEnd(blockText, piece, graphemes)) < blockText.size();) {
                cuts.push_back(static_cast<int>(piece));
            }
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
    alignChangedLines();
    setTextCursor(cursor);
    ensureCursorVisible();
}

QMimeData* TMemo::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    auto* mime = new QMimeData;
    mime->setText(textBetween(cursor.selectionStart(), cursor.selectionEnd(), u"\n"_s));
    return mime;
}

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
        if (isReadOnly()) {
            return false;
        }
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

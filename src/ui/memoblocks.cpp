// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/memoblocks.h"

#include "ui/memo.h"

#include <QTextBoundaryFinder>
#include <QTextDocument>

#include <algorithm>
#include <vector>

namespace velmora::ui::memoblocks {

namespace {

// A line break leaves the property unset, and boundaryBefore reads a missing property as 0, which
// is LineBreak.
QTextCharFormat boundaryFormat(Boundary boundary) {
    QTextCharFormat format;
    if (boundary != Boundary::LineBreak) {
        format.setProperty(kBoundary, static_cast<int>(boundary));
    }
    return format;
}

bool isFrameMark(QChar c) {
    return c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1;
}

// The pieces of one line around a block, joined: what a motion sees as one block.
struct LineWindow {
    QString text;
    // Both columns ascend, and the first entry is the window's first piece at text offset 0.
    std::vector<std::pair<int, qsizetype>> pieces; // document position and text offset of each piece
    // Whether the window reaches the start or end of the whole line, so that its edges there are
    // real line ends.
    bool startsLine = false;
    bool endsLine = false;

    // A text offset at a cut goes to the start of the later piece, where typing goes on.
    int toDocument(qsizetype offset) const {
        // The last piece whose text offset is at or before `offset`: with pieces (0, 0) and (4097,
        // 4096), offset 4096 goes to the second piece, position 4097.
        auto piece = std::upper_bound(pieces.begin(), pieces.end(), offset,
                                      [](qsizetype o, const auto& p) { return o < p.second; });
        --piece;
        return piece->first + static_cast<int>(offset - piece->second);
    }
    qsizetype toText(int position) const {
        // By document position the other way round: position 4096, the block end after the first
        // piece, gives text offset 4096, as the second piece's start does.
        auto piece = std::upper_bound(pieces.begin(), pieces.end(), position,
                                      [](int pos, const auto& p) { return pos < p.first; });
        --piece;
        return piece->second + (position - piece->first);
    }
};

// The pieces up to `radius` before and after `block` on its line.
LineWindow windowAround(const QTextBlock& block, int radius) {
    // Back by up to `radius` pieces, then forward until the line ends or `radius` blocks past
    // `block`, so the window holds at most 2 × radius + 1 pieces.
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

} // namespace

void insertBoundary(QTextCursor& cursor, Boundary boundary) {
    cursor.insertBlock(cursor.blockFormat(), boundaryFormat(boundary));
}

Boundary boundaryBefore(const QTextBlock& block) {
    return static_cast<Boundary>(block.charFormat().intProperty(kBoundary));
}

// Example for a line of 10000 characters from 0: the limit is 4096; the search looks from 4096
// down to 3073 for a cut right after a blank, then tries 4096 itself, then the boundary before it.
// A rest of 4096 characters or fewer is the last piece.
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
    // atBoundary left the finder at the limit, so this steps back from there.
    const qsizetype previous = graphemes.toPreviousBoundary();
    if (previous > from) {
        return previous;
    }
    // One cluster longer than a piece: the piece holds it whole.
    graphemes.setPosition(limit);
    const qsizetype next = graphemes.toNextBoundary();
    return next < 0 ? line.size() : next;
}

// Each frame mark ends the run before it, which goes in with an empty format so that no
// placeholder mark spreads, and becomes a placeholder carrying its code.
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

bool breaksBlock(QChar c) {
    return c == QChar::ParagraphSeparator || isFrameMark(c);
}

bool continues(const QTextBlock& block) {
    return block.isValid() && TMemo::continuesLine(block);
}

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

// Radii 1, 4, 16 and so on: each round copies the window into a scratch document and runs `act`
// there. A result within 8 characters of a window edge that is not a line end might change with
// the text beyond it, so the window grows; a window holding the whole line has no such edge, which
// ends the loop.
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

// Example: with a surrogate pair at 9 and 10, `at` 10 gives 9; inside a cluster that starts at 0
// it gives the cluster's end, or the text's size when no boundary follows.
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

// Whole pieces are added, so the text may run past `size` by up to a piece; it stops short when
// the line ends first.
QString pieceTextFrom(const QTextBlock& block, qsizetype size) {
    QString text = block.text();
    for (QTextBlock next = block.next(); text.size() < size && continues(next); next = next.next()) {
        text += next.text();
    }
    return text;
}

// The first block end is deleted before any test, so `block` must be followed by a piece that
// continues it. Example: pieces of 4096 and 10 with cut 4000 join into 4106 characters and are cut
// again into 4000 and 106; cut 5000 joins them and leaves one piece.
void moveCut(QTextCursor& editor, const QTextBlock& block, qsizetype cut) {
    const QTextDocument* doc = block.document();
    const int start = block.position();
    QTextBlock merged = block;
    do {
        editor.setPosition(start + merged.length() - 1);
        editor.deleteChar();
        // Fetched again after each deletion, since the join changed the block at `start`.
        merged = doc->findBlock(start);
    } while (merged.length() - 1 < cut && continues(merged.next()));
    if (cut < merged.length() - 1) {
        editor.setPosition(start + static_cast<int>(cut));
        insertBoundary(editor, Boundary::Continues);
    }
}

} // namespace velmora::ui::memoblocks

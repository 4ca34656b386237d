// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How TMemo keeps its text in the blocks of its document: the marks between blocks, the
// placeholders of characters the document cannot hold, and the pieces of a long line. For the
// memo's own files only.

#include <QTextBlock>
#include <QTextCursor>
#include <QTextFormat>

#include <functional>
#include <utility>

class QTextBoundaryFinder;

namespace velmora::ui::memoblocks {

// What stands between a block and the one before it: a line break (no mark), nothing (the block
// continues the line: a piece of a long line), or a pasted paragraph separator, which the document
// cannot hold as a character since it is its own block boundary. The mark is a property of the
// block's character format, which the document keeps on the boundary itself: removing the boundary
// (Backspace, a deleted selection, even when the block before it is empty) removes the mark, undo
// brings both back, and a block split off later gets the format its insertBlock call gives. The
// block format would not do: Qt keeps the later block's format when it drops an emptied block.
constexpr int kBoundary = QTextFormat::UserProperty + 1;
enum class Boundary { LineBreak = 0, Continues = 1, ParagraphSeparator = 2 };

// Starts a new block at the cursor, after a boundary of the given kind. The character format is
// always given: the cursor's own may carry the mark of the block it stands in.
void insertBoundary(QTextCursor& cursor, Boundary boundary);
Boundary boundaryBefore(const QTextBlock& block);

// Where to cut a line that is longer than a piece: after the last blank of the piece's last
// quarter, so that word wrapping looks as it would; else at the last grapheme boundary. Both only
// where `graphemes`, which looks at the whole line, finds a boundary: a blank and the combining
// mark after it, the two halves of a flag or a surrogate pair are never cut apart.
qsizetype pieceEnd(const QString& line, qsizetype from, QTextBoundaryFinder& graphemes);

// U+FDD0 and U+FDD1 are the document's own frame marks: inserted as text they become block breaks.
// They are held as a replacement character whose format says what it stands for.
constexpr int kStandsFor = QTextFormat::UserProperty + 2;
constexpr QChar kPlaceholder = QChar::ReplacementCharacter;

// Inserts a run of text without line breaks; frame marks as their placeholder.
void insertRun(QTextCursor& cursor, QStringView run);

// Characters other than line breaks that QPlainTextEdit would turn into a block break when typed.
bool breaksBlock(QChar c);

// Whether `block` is valid and continues the line of the block before it.
bool continues(const QTextBlock& block);
// Whether a block is one of several pieces of a line.
bool inLongLine(const QTextBlock& block);
QTextBlock firstPiece(QTextBlock block);
QTextBlock lastPiece(QTextBlock block);

// Runs `act` on a cursor at `position` in a document holding the line around it as one block,
// and gives back where its anchor and position land in this document. The window around the
// position grows until what `act` finds lies well inside it, or it holds the whole line.
std::pair<int, int> onWholeLine(const QTextBlock& block, int position, const std::function<void(QTextCursor&)>& act);

// `at`, or when it falls inside a grapheme cluster of `text` the boundary before it (after it when
// the one before is the start). `text` starts where a piece starts, at a boundary of the whole line.
qsizetype graphemeBoundaryAt(const QString& text, qsizetype at);

// The text of `block` and of the pieces after it on its line, up to at least `size` characters.
QString pieceTextFrom(const QTextBlock& block, qsizetype size);

// Moves the cut at the end of the piece `block` to `cut` characters from the block's start, by edits
// of `editor`: the piece joins the pieces after it as far as the new cut reaches, which is then
// made; a cut at or past the line's end is none.
void moveCut(QTextCursor& editor, const QTextBlock& block, qsizetype cut);

} // namespace velmora::ui::memoblocks

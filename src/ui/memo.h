// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QPlainTextEdit>

namespace velmora::ui {

// The note editor. Its text is CR LF text: every line break the user typed is "\r\n", nothing
// is trimmed or added, and a non-breaking space and pasted line and paragraph separators (U+2028,
// U+2029) stay as they are. Enter, Ctrl+Enter and Shift+Enter start a new line; Alt+Enter and
// Meta+Enter do nothing; Tab moves the focus on. Long lines wrap; the vertical scroll bar is
// always shown.
//
// A line longer than kPieceLength is held in several blocks of the document, the later ones
// marked as continuing the one before: Qt lays out and redraws a whole block at every key and
// cursor blink, which stalls the window for seconds on a pasted line of megabytes (a block of a
// million characters costs more than a second per key). The marks make the pieces one line again
// in text() and in what is copied, and the keys and clicks that act on characters, words and
// lines (arrows, word motions, deletion by character and by word, double and triple click) act on
// the whole line as they do on a short one. A cut never falls inside a grapheme cluster, and
// each piece in view ends where the whole line wraps on screen, so that no cut shows. Moving a cut
// is part of the last undo step; while there is something to redo, the cuts stay where they are.
//
// The document cannot hold U+2029, U+FDD0 and U+FDD1 as characters (it reads them as block
// breaks): a typed or pasted U+2029 is a boundary mark of its own, and U+FDD0 and U+FDD1 are held
// as a replacement character that remembers what it stands for.
class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TMemo(QWidget* parent = nullptr);

    // The longest piece of a line that one block holds.
    static constexpr int kPieceLength = 4096;
    // Lines up to this length are cut where the memo wraps them at every edit. Longer ones are
    // cut without laying them out, and each piece is cut again where the line wraps when it comes
    // into view (laying out megabytes at a paste would stall the window for seconds): no cut shows
    // in either.
    static constexpr int kWrappedLineLength = 32 * 1024;

    // The whole text with CR LF line breaks.
    QString text() const;
    // Replaces the text; "\r\n", "\n" and "\r" all become line breaks.
    void setText(const QString& text);
    // The number of lines the memo holds (text lines between line breaks, not lines wrapped on
    // screen), less one when the last line is empty: 0 exactly when the memo holds no character,
    // 1 for "abc" and for "abc" with a line break after it.
    int lineCount() const;

    // Whether a block continues the line of the block before it (a piece of a long line).
    static bool continuesLine(const QTextBlock& block);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    // Inserts plain text at the cursor in place of its selection, long lines in pieces.
    static void insertText(QTextCursor& cursor, const QString& text);
    // The text between two document positions, pieces joined, with `lineBreak` between lines.
    QString textBetween(int from, int to, const QString& lineBreak) const;
    // Handles the keys that would stop at a cut between pieces of a line; false when the key is
    // left to QPlainTextEdit.
    bool keyOnLongLine(QKeyEvent* event);
    // Its Backspace (`back`) or Delete with nothing selected, at `cursor`: across a cut, the
    // character beyond it; false when the key is left to QPlainTextEdit.
    bool deleteOnLongLine(QTextCursor cursor, bool back, bool atLineStart, bool atLineEnd);
    // Its motions by character and by word, and deletion by word, over the whole line from
    // `cursor`; false when the key is none of them or is left to QPlainTextEdit.
    bool moveOnLongLine(QKeyEvent* event, QTextCursor cursor, bool atLineStart, bool atLineEnd);
    // Inserts what the user typed where QPlainTextEdit would turn a character into a line break.
    void insertTyped(const QString& typed);
    // The width the memo wraps its lines at; 0 when it wraps none or is not shown yet.
    qreal wrapWidth() const;
    // Moves the cuts of the lines that changed since the last call to where the lines wrap on
    // screen (for lines up to kWrappedLineLength), as part of the last undo step.
    void alignChangedLines();
    // Aligns the cuts of every line again when the width the memo wraps at has changed (a text
    // set before the memo was shown, a resize); this is no edit of the user's, so when there was
    // nothing to undo before, there is nothing afterwards either.
    void alignAllLines();
    qreal alignedWidth_ = 0;
    // Moves the cut at the end of each piece in view to where its line wraps, as part of the last
    // undo step; the pieces out of view are left as they are until they are shown.
    void alignShownPieces();
    // Where the piece `block`, laid out, should end so that its last line on screen is the one
    // the whole line has there: its own length when it is aligned.
    qsizetype shownPieceEnd(const QTextBlock& block) const;
    // Where the line on screen that starts `from` characters into `block` ends in the whole
    // line, as an offset from the block's start; it may lie in a later piece.
    qsizetype wrappedLineEnd(const QTextBlock& block, qsizetype from, qreal width) const;
    // Where to end the piece of a line that starts `text`: the start of its last line on screen
    // within kPieceLength, or 0 when there is none.
    qsizetype wrappedPieceEnd(const QString& text) const;
    // Where a piece of a line short enough to lay out should end: where the line wraps
    // on screen within kPieceLength, else where pieceEnd would cut it.
    qsizetype alignedPieceEnd(const QTextBlock& piece) const;

    // What changed since the cuts were last aligned (document positions), and whether the memo
    // is aligning them itself.
    int changedFrom_ = -1;
    int changedTo_ = -1;
    bool aligning_ = false;

    // Selects what a click selected without moving the view.
    void selectInPlace(const QTextCursor& selection);

    // When the last double click was, so that a press soon after it near it is a triple click.
    QElapsedTimer doubleClicked_;
    QPoint doubleClickPoint_;
};

} // namespace velmora::ui

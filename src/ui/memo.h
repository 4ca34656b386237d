#pragma once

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
// cursor blink, which stalls the window for seconds on a pasted line of megabytes. The marks
// make the pieces one line again in text(), in what is copied, and for Backspace and Delete. A
// pasted U+2029, which the document holds only as a block boundary, is such a mark as well.
class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TMemo(QWidget* parent = nullptr);

    // The longest piece of a line that one block holds.
    static constexpr int kPieceLength = 4096;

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
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    // Inserts plain text at the cursor in place of its selection, long lines in pieces.
    static void insertText(QTextCursor& cursor, const QString& text);
    // The text between two document positions, pieces joined, with `lineBreak` between lines.
    QString textBetween(int from, int to, const QString& lineBreak) const;
};

} // namespace velmora::ui

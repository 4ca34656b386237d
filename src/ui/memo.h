#pragma once

#include <QPlainTextEdit>

namespace velmora::ui {

// The note editor. Its text is CR LF text: every line break the user typed is "\r\n", nothing
// is trimmed or added, and a non-breaking space stays one. Enter starts a new line; Tab moves
// the focus on. Long lines wrap; the vertical scroll bar is always shown.
class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TMemo(QWidget* parent = nullptr);

    // The whole text with CR LF line breaks.
    QString text() const;
    // Replaces the text; "\r\n", "\n" and "\r" all become line breaks.
    void setText(const QString& text);
    // The number of lines the memo holds (text lines between line breaks, not lines wrapped on
    // screen), less one when the last line is empty: 0 exactly when the memo holds no character,
    // 1 for "abc" and for "abc" with a line break after it.
    int lineCount() const;
};

} // namespace velmora::ui

#include "ui/memo.h"

#include <QTextDocument>

using namespace Qt::Literals::StringLiterals;

namespace velmora::ui {

namespace {

// The document holds a line break as U+2029 between blocks, or as U+2028 inside a block
// (Shift+Enter).
bool isBreak(QChar c) {
    return c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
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

QString TMemo::text() const {
    // toPlainText() would turn non-breaking spaces into blanks; the raw text keeps every character.
    const QString raw = document()->toRawText();
    QString result;
    result.reserve(raw.size() + raw.size() / 8);
    for (const QChar c : raw) {
        if (isBreak(c)) {
            result += u"\r\n"_s;
        } else {
            result += c;
        }
    }
    return result;
}

void TMemo::setText(const QString& text) {
    // The document takes "\r\n", "\n" and "\r" each as one break, here and when text is pasted.
    setPlainText(text);
}

int TMemo::lineCount() const {
    const QString raw = document()->toRawText();
    if (raw.isEmpty()) {
        return 0;
    }
    int lines = 1;
    for (const QChar c : raw) {
        if (isBreak(c)) {
            ++lines;
        }
    }
    return isBreak(raw.back()) ? lines - 1 : lines;
}

} // namespace velmora::ui

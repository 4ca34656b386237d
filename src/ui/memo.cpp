// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/memo.h"

#include "ui/memoblocks.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace velmora::ui {

using namespace memoblocks;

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

} // namespace velmora::ui

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessibleWidget>
#include <QMetaObject>

namespace velmora::ui {

class TMemo;

// The note as assistive technology reads it: exactly the user's text, with one "\n" for each line
// break the user made, and nothing where the memo holds a long line in several pieces. Offsets
// count characters of that text, whatever the pieces.
class MemoAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit MemoAccessible(TMemo* memo);
    ~MemoAccessible() override;

    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    using QAccessibleWidget::text;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // A document position as an offset into the text, and back.
    int offsetOf(int position) const;
    int positionOf(int offset) const;

private:
    TMemo* memo() const;
    const QString& wholeText() const;

    // The text as last read; the document's every change empties it.
    mutable QString text_;
    mutable bool textValid_ = false;
    QMetaObject::Connection changes_;
};

} // namespace velmora::ui

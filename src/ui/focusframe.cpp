// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/focusframe.h"

#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOption>

namespace velmora::ui {

namespace {

class FocusFrameStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        // The button is first drawn as the proxied style draws it, and the frame goes on top, only
        // for a push button that has the focus.
        QProxyStyle::drawControl(element, option, painter, widget);
        if (element != CE_PushButton || !(option->state & State_HasFocus)) {
            return;
        }
        // Save and restore keep this pen, brush and hint out of whatever the style paints next.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(QPen(option->palette.color(QPalette::ButtonText), 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        // With a one-pixel pen drawRect reaches one pixel past the right and bottom edges, so -4
        // there gives the same 3-pixel inset as on the left and top.
        painter->drawRect(option->rect.adjusted(3, 3, -4, -4));
        painter->restore();
    }
};

} // namespace

void showFocusClearly(QPushButton* button) {
    auto* style = new FocusFrameStyle;
    // The style is parented to the button so that it is deleted with it, because setStyle does not
    // take ownership.
    style->setParent(button);
    button->setStyle(style);
}

} // namespace velmora::ui

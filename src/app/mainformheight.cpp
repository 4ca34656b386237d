// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's height on screen: the layout's height with the window manager's frame, fitted
// to the screen.
#include "app/mainform.h"
#include "app/mainformsizes.h"

#include "ui/memo.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace velmora::app {

namespace {

// After show, how long to watch for the window manager's frame.
constexpr int kFramePollInterval = 20;
constexpr int kFramePollCount = 50;

} // namespace

QPoint grownFramePosition(const QRect& available, const QRect& frame) {
    const int overflow = frame.bottom() - available.bottom();
    if (overflow <= 0) {
        return frame.topLeft();
    }
    return {frame.left(), std::max(available.top(), frame.top() - overflow)};
}

ScreenFit fitToScreen(const QRect& available, const QRect& frame, int maxNoteShrink) {
    const int shrink = std::clamp(frame.height() - available.height(), 0, std::max(0, maxNoteShrink));
    const QRect fitted(frame.topLeft(), QSize(frame.width(), frame.height() - shrink));
    QPoint position = grownFramePosition(available, fitted);
    // Wholly on the screen sideways too: moved left just enough, never past the area's left edge.
    if (fitted.right() > available.right()) {
        position.setX(std::max(available.left(), available.right() + 1 - fitted.width()));
    }
    return {position, shrink};
}

double scaleToFit(const QSize& available) {
    // The compact window with a frame of a few pixels around it; the expanded one gives up part
    // of its note where it does not fit (fitToScreen).
    const QSize needed(kClientWidth + 8, kCompactHeight);
    const double factor =
        std::min(double(available.width()) / needed.width(), double(available.height()) / needed.height());
    return std::min(1.0, factor);
}

void TMainForm::setOuterHeight(int height) {
    outerHeight_ = height;
    applyOuterHeight();
}

void TMainForm::applyOuterHeight() {
    // Fitting the window to the screen moves the Add button, which brings us back here.
    if (Button1 == nullptr || applying_) {
        return;
    }
    const QScopedValueRollback guard(applying_, true);
    // The frame as it stands now: a height set after the window system framed the window must not
    // wait for the next poll to count it.
    if (isVisible()) {
        frameHeight_ = frameGeometry().height() - geometry().height();
    }
    // Until a handler sets a height, the designed size stands. Whatever the frame, the check box
    // and the Add button stay whole, and a date panel lying below them stays out of view; they
    // count where the handlers put them, so that a fit made for another frame is made anew.
    const int lowest = std::max(Button1->geometry().bottom(), CheckBox1->geometry().bottom()) + 1 + noteShrink_;
    int client = outerHeight_ == 0 ? height() : std::max(outerHeight_ - frameHeight_, lowest);
    if (outerHeight_ != 0 && GroupBox1->y() >= lowest) {
        client = std::min(client, GroupBox1->y());
    }
    int shrink = 0;
    if (screen() != nullptr) {
        // At a fractional scale the frame's device pixels come to a fraction of a pixel here,
        // rounded away; count a pixel more so that the lower edge stays on the screen.
        const qreal ratio = devicePixelRatioF();
        const int rounding = ratio == std::floor(ratio) ? 0 : 1;
        const QRect frame(frameGeometry().topLeft(), QSize(frameGeometry().width(), frameHeight_ + client + rounding));
        // Only the expanded layout gives up part of its note: the compact one stays as designed.
        const int maxShrink = expanded_ ? Memo->height() + noteShrink_ - kMinNoteHeight : 0;
        const ScreenFit fit = fitToScreen(screen()->availableGeometry(), frame, maxShrink);
        shrink = fit.noteShrink;
        // A window running past the screen's lower edge, as shown at its designed place or grown at
        // its lower edge, moves up just enough. Only a change of layout or frame comes here, never
        // a window the user dragged.
        if (isVisible() && fit.position != frame.topLeft()) {
            move(fit.position);
        }
    }
    shrinkNote(shrink);
    setFixedSize(width(), client - shrink);
}

// The note gives up `pixels` of its height, counted from its height as the handlers left it; the
// check box and the Add button below it move up by as much, so their distance to it stays.
void TMainForm::shrinkNote(int pixels) {
    const int change = pixels - noteShrink_;
    if (change == 0) {
        return;
    }
    noteShrink_ = pixels;
    Memo->resize(Memo->width(), Memo->height() - change);
    CheckBox1->move(CheckBox1->x(), CheckBox1->y() - change);
    Button1->move(Button1->x(), Button1->y() - change);
}

void TMainForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (framePoll_ == nullptr) {
        applyOuterHeight();
        framePoll_ = new QTimer(this);
        framePoll_->setInterval(kFramePollInterval);
        connect(framePoll_, &QTimer::timeout, this, [this] {
            const int frame = frameGeometry().height() - geometry().height();
            if (frame != frameHeight_) {
                frameHeight_ = frame;
                applyOuterHeight();
            }
            if (++framePolls_ >= kFramePollCount) {
                framePoll_->stop();
            }
        });
        framePoll_->start();
    }
}

} // namespace velmora::app

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/calendar.h"

#include "common/errors.h"
#include "ui/application.h"
#include "ui/clock.h"
#include "ui/russiandates.h"

#include <QAccessible>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

namespace velmora::ui {

namespace {

constexpr int lastYear = 9999;
constexpr int weekLength = 7;
constexpr int wheelNotch = 120; // QWheelEvent::angleDelta() units of one notch

const QColor backgroundColor{0xC0, 0xC0, 0xC0}; // light grey (silver)
const QColor gridLineColor{0x80, 0x80, 0x80};

// The inherited font, made smaller only when its lines would not fit into the cells, so that the
// grid keeps its size whatever the font and the text stays readable.
QFont fittingFont(QFont font, int cellHeight) {
    constexpr int smallestPixelSize = 6;
    if (QFontMetrics(font).height() <= cellHeight) {
        return font;
    }
    for (int size = QFontInfo(font).pixelSize() - 1; size >= smallestPixelSize; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).height() <= cellHeight) {
            break;
        }
    }
    return font;
}

} // namespace

TCalendar::TCalendar(QWidget* parent) : QWidget(parent), date_(today()) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TCalendar::setSystemColours(bool on) {
    systemColours_ = on;
    update();
}

void TCalendar::setYear(int year) {
    // A year above 9999 never exists here, however large: it raises the date error in setParts()
    // and the date stays, rather than being cut to some smaller year.
    if (year < 1 || year == date_.year()) {
        return;
    }
    setParts(year, month(), day());
}

void TCalendar::setMonth(int month) {
    if (month < 1 || month > 12 || month == date_.month()) {
        return;
    }
    setParts(year(), month, day());
}

void TCalendar::setDay(int day) {
    if (day < 1 || day > date_.daysInMonth() || day == date_.day()) {
        return;
    }
    setParts(year(), month(), day);
}

void TCalendar::setParts(int year, int month, int day) {
    // QDate goes far beyond the year 9999, so the upper bound is checked here.
    const QDate date = year <= lastYear ? QDate(year, month, day) : QDate();
    if (!date.isValid()) {
        throw EConvertError(u"Invalid argument to date encode"_s);
    }
    date_ = date;
    pressedDay_ = 0;
    update();
    tellSelection();
    emit changed();
}

void TCalendar::tellSelection() {
    if (!QAccessible::isActive()) {
        return;
    }
    // The chosen day's cell is a child of the table that assistive technology sees; a screen
    // reader speaks it when it becomes the selected, and while the calendar has the focus the
    // focused, one.
    const QPoint cell = selectedCell();
    const int child = cell.y() * columnCount + cell.x();
    QAccessibleEvent selection(this, QAccessible::Selection);
    selection.setChild(child);
    QAccessible::updateAccessibility(&selection);
    if (hasFocus()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(child);
        QAccessible::updateAccessibility(&focus);
    }
}

void TCalendar::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Qt tells of the calendar's own focus after this handler; the chosen cell's comes after it.
    QTimer::singleShot(0, this, [this] {
        if (hasFocus()) {
            tellSelection();
        }
    });
}

int TCalendar::firstColumn() const {
    const int weekday = QDate(year(), month(), 1).dayOfWeek() % weekLength; // 0 = Sunday
    return (weekday - startOfWeek() + weekLength) % weekLength;
}

QPoint TCalendar::cellOfDay(int day) const {
    if (day < 1 || day > date_.daysInMonth()) {
        return {-1, -1};
    }
    const int index = firstColumn() + day - 1;
    return {index % columnCount, 1 + index / columnCount};
}

int TCalendar::dayAt(int column, int row) const {
    if (column < 0 || column >= columnCount || row < 1 || row >= rowCount) {
        return 0;
    }
    const int day = (row - 1) * columnCount + column - firstColumn() + 1;
    return day >= 1 && day <= date_.daysInMonth() ? day : 0;
}

QPoint TCalendar::cellAt(const QPoint& pos) const {
    if (!rect().contains(pos)) {
        return {-1, -1};
    }
    int column = 0;
    while (column + 1 < columnCount && edge(column + 1, width(), columnCount) <= pos.x()) {
        ++column;
    }
    int row = 0;
    while (row + 1 < rowCount && edge(row + 1, height(), rowCount) <= pos.y()) {
        ++row;
    }
    return {column, row};
}

QRect TCalendar::cellRect(int column, int row) const {
    if (column < 0 || column >= columnCount || row < 0 || row >= rowCount) {
        return {};
    }
    const int left = edge(column, width(), columnCount);
    const int top = edge(row, height(), rowCount);
    return QRect(QPoint(left, top),
                 QPoint(edge(column + 1, width(), columnCount) - 1, edge(row + 1, height(), rowCount) - 1));
}

QPoint TCalendar::selectedCell() const {
    return cellOfDay(pressedDay_ > 0 ? pressedDay_ : day());
}

QString TCalendar::headerText(int column) const {
    if (column < 0 || column >= columnCount) {
        return {};
    }
    // Russian whatever the system's locale, as every other word on the window.
    return russianWeekdayName(startOfWeek() + column, true);
}

QSize TCalendar::sizeHint() const {
    const QFontMetrics metrics(font());
    int textWidth = metrics.horizontalAdvance(u"00"_s);
    for (int column = 0; column < columnCount; ++column) {
        textWidth = std::max(textWidth, metrics.horizontalAdvance(headerText(column)));
    }
    const int cellWidth = textWidth + 8;
    const int cellHeight = metrics.height() + 2;
    return {columnCount * cellWidth, rowCount * cellHeight};
}

QSize TCalendar::minimumSizeHint() const {
    // Small enough for the window's designed 247 x 97; text is clipped to its cell below that.
    return {columnCount * 10, rowCount * 8};
}

void TCalendar::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), systemColours_ ? palette().color(QPalette::Base) : backgroundColor);

    // Every cell's last pixel column and row hold the grid lines; the text area is the rest.
    int textHeight = height();
    for (int row = 0; row < rowCount; ++row) {
        textHeight = std::min(textHeight, cellRect(0, row).height() - (row == 0 ? 2 : 1));
    }
    painter.setFont(fittingFont(font(), textHeight));

    const QPoint selected = selectedCell();
    const QColor textColor = palette().color(systemColours_ ? QPalette::Text : foregroundRole());
    for (int row = 0; row < rowCount; ++row) {
        for (int column = 0; column < columnCount; ++column) {
            // The frame's left and top lines lie in the first column and row.
            const QRect area = cellRect(column, row).adjusted(column == 0 ? 1 : 0, row == 0 ? 1 : 0, -1, -1);
            QString text;
            if (row == 0) {
                text = headerText(column);
            } else if (const int day = dayAt(column, row); day > 0) {
                text = QString::number(day);
            }
            if (QPoint(column, row) == selected) {
                painter.fillRect(area, palette().color(QPalette::Highlight));
                painter.setPen(palette().color(QPalette::HighlightedText));
                if (hasFocus()) {
                    painter.save();
                    painter.setPen(QPen(palette().color(QPalette::HighlightedText), 1, Qt::DotLine));
                    painter.drawRect(area.adjusted(0, 0, -1, -1));
                    painter.restore();
                }
            } else {
                painter.setPen(textColor);
            }
            if (!text.isEmpty()) {
                painter.save();
                painter.setClipRect(area);
                painter.drawText(area, Qt::AlignCenter, text);
                painter.restore();
            }
        }
    }

    painter.setPen(QPen(systemColours_ ? palette().color(QPalette::Text) : gridLineColor, 1));
    painter.drawLine(0, 0, 0, height() - 1);
    painter.drawLine(0, 0, width() - 1, 0);
    for (int column = 0; column < columnCount; ++column) {
        const int x = cellRect(column, 0).right();
        painter.drawLine(x, 0, x, height() - 1);
    }
    for (int row = 0; row < rowCount; ++row) {
        const int y = cellRect(0, row).bottom();
        painter.drawLine(0, y, width() - 1, y);
    }
}

void TCalendar::pickDay(int day) {
    if (day < 1 || day > date_.daysInMonth()) {
        return; // a blank cell, the header row or outside the grid
    }
    runHandler([this, day] { setDay(day); });
}

void TCalendar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint cell = cellAt(event->position().toPoint());
    if (const int day = dayAt(cell.x(), cell.y()); day > 0) {
        pressedDay_ = day;
        update();
    }
    event->accept();
}

void TCalendar::mouseMoveEvent(QMouseEvent* event) {
    // While the button is held, the selection follows the mouse over day cells.
    if (pressedDay_ > 0 && (event->buttons() & Qt::LeftButton)) {
        const QPoint cell = cellAt(event->position().toPoint());
        if (const int day = dayAt(cell.x(), cell.y()); day > 0 && day != pressedDay_) {
            pressedDay_ = day;
            update();
        }
    }
    event->accept();
}

void TCalendar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || pressedDay_ == 0) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const int day = pressedDay_;
    pressedDay_ = 0;
    update();
    pickDay(day);
    event->accept();
}

void TCalendar::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int current = day();
    const int last = date_.daysInMonth();
    int target = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        target = current - 1; // reading order: from a row's first column to the row above's last
        break;
    case Qt::Key_Right:
        target = current + 1;
        break;
    case Qt::Key_Up:
        target = current - weekLength;
        break;
    case Qt::Key_Down:
        target = current + weekLength;
        break;
    case Qt::Key_Home:
        target = 1;
        break;
    case Qt::Key_End:
        target = last;
        break;
    case Qt::Key_PageUp: // the topmost day cell of the column
        target = current - weekLength * ((current - 1) / weekLength);
        break;
    case Qt::Key_PageDown: // the lowest day cell of the column
        target = current + weekLength * ((last - current) / weekLength);
        break;
    default:
        // Enter, Escape and the rest belong to the window.
        QWidget::keyPressEvent(event);
        return;
    }
    pickDay(target);
    event->accept();
}

void TCalendar::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        QWidget::wheelEvent(event);
        return;
    }
    // Wheels with finer steps than a notch add up until a whole notch is reached.
    if ((wheelRemainder_ > 0) != (delta > 0)) {
        wheelRemainder_ = 0;
    }
    wheelRemainder_ += delta;
    const int notches = wheelRemainder_ / wheelNotch;
    wheelRemainder_ %= wheelNotch;
    // Rolling towards the user (negative delta) goes on to later weeks; each notch is a week, and
    // the first notch that would leave the month stops the move there.
    int target = day();
    for (int i = 0; i < std::abs(notches); ++i) {
        const int next = target + (notches < 0 ? weekLength : -weekLength);
        if (next < 1 || next > date_.daysInMonth()) {
            wheelRemainder_ = 0;
            break;
        }
        target = next;
    }
    if (target != day()) {
        pickDay(target);
    }
    event->accept();
}

} // namespace velmora::ui

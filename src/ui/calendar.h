// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QPoint>
#include <QRect>
#include <QWidget>

class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class QWheelEvent;

namespace velmora::ui {

// A month calendar over one date (years 1 to 9999, proleptic Gregorian), shown as a 7 x 7 grid:
// a header row of abbreviated weekday names, then six week rows with day 1 in row 1 in the column
// of its weekday, Sunday first. The selected cell is always the date's day. Its date starts at
// ui::today() when it is built.
//
// The user picks a day with the mouse (press selects a day cell, release takes it), the keyboard
// (arrows a day or a week, Home/End the first/last day, PageUp/PageDown the first/last day of the
// same weekday) or the wheel (a week per notch, down is later). A move that would leave the month
// shown changes nothing. Every pick goes through setDay() inside ui::runHandler.
//
// The layout does not depend on the font: the widget is cut into 7 x 7 cells of width()/7 by
// height()/7 pixels; text is centred in its cell and clipped to it.
class TCalendar : public QWidget {
    Q_OBJECT
public:
    explicit TCalendar(QWidget* parent = nullptr);

    QDate date() const { return date_; }
    int year() const { return date_.year(); }
    int month() const { return date_.month(); }
    int day() const { return date_.day(); }

    // Setting a part: a value below 1 is ignored; a month above 12, a day above the month's length
    // and a value equal to the current part are ignored; a new date that does not exist (the day
    // beyond the new month's length, 29 February outside a leap year, a year above 9999) throws
    // EConvertError "Invalid argument to date encode" and keeps the old date.
    void setYear(int year);
    void setMonth(int month);
    void setDay(int day);

    int startOfWeek() const { return 0; }

    // Draws in the system's colours (high contrast) instead of its own silver grid.
    void setSystemColours(bool on);
    bool systemColours() const { return systemColours_; }

    static constexpr int columnCount = 7;
    static constexpr int rowCount = 7;

    // The cell (x = column, y = row) of a day of the month shown; (-1, -1) for a day outside it.
    QPoint cellOfDay(int day) const;
    // The day shown in a cell; 0 for the header row, a blank cell or a cell outside the grid.
    int dayAt(int column, int row) const;
    // The cell under a point in widget coordinates; (-1, -1) outside the grid.
    QPoint cellAt(const QPoint& pos) const;
    // A cell's area in widget coordinates, grid lines included.
    QRect cellRect(int column, int row) const;
    // The highlighted cell: the date's day, or the day cell under a mouse press not yet released.
    QPoint selectedCell() const;
    // The text of a header cell: the abbreviated Russian name of the column's weekday.
    QString headerText(int column) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The date changed.
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    // Tells assistive technology which cell is the chosen day's.
    void tellSelection();
    void setParts(int year, int month, int day);
    // Column of day 1 in row 1.
    int firstColumn() const;
    // Left edge of a column, or top edge of a row, for `count` cells spread over `extent` pixels.
    static int edge(int index, int extent, int count) { return index * extent / count; }
    // Selects `day` as the user's pick when it lies in the month shown; otherwise nothing changes.
    void pickDay(int day);

    QDate date_;
    int pressedDay_ = 0;     // day cell under a mouse press, 0 when none
    int wheelRemainder_ = 0; // wheel rotation short of a whole notch
    bool systemColours_ = false;
};

} // namespace velmora::ui

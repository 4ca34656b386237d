#pragma once

#include <QDate>
#include <QWidget>

namespace velmora::ui {

// A month calendar over one date (years 1 to 9999, proleptic Gregorian), shown as a 7 x 7 grid:
// a header row of abbreviated weekday names, then six week rows with day 1 in row 1 in the column
// of its weekday, Sunday first. The selected cell is always the date's day. Its date starts at
// ui::today() when it is built.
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

signals:
    // The date changed.
    void changed();

private:
    void setParts(int year, int month, int day);
    QDate date_;
};

} // namespace velmora::ui

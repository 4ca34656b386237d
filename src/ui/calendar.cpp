#include "ui/calendar.h"

#include "common/errors.h"
#include "ui/clock.h"

// Placeholder until the widget is built in full.
namespace velmora::ui {
TCalendar::TCalendar(QWidget* parent) : QWidget(parent), date_(today()) {}
void TCalendar::setYear(int year) { if (year >= 1 && year != date_.year()) { setParts(year, month(), day()); } }
void TCalendar::setMonth(int month) { if (month >= 1 && month <= 12 && month != date_.month()) { setParts(year(), month, day()); } }
void TCalendar::setDay(int day) { if (day >= 1 && day <= date_.daysInMonth() && day != date_.day()) { setParts(year(), month(), day); } }
void TCalendar::setParts(int year, int month, int day) {
    const QDate d(year, month, day);
    if (!d.isValid() || year > 9999) { throw EConvertError(QStringLiteral("Invalid argument to date encode")); }
    date_ = d; update(); emit changed();
}
} // namespace velmora::ui

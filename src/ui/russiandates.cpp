// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/russiandates.h"

#include <QLocale>

using namespace Qt::Literals::StringLiterals;

namespace velmora::ui {

namespace {
const QLocale& russian() {
    static const QLocale locale(QLocale::Russian, QLocale::Russia);
    return locale;
}
} // namespace

QString russianWeekdayName(int weekday, bool shortName) {
    const int sundayZero = ((weekday % 7) + 7) % 7;
    // QLocale counts 1 = Monday ... 7 = Sunday.
    return russian().dayName(sundayZero == 0 ? 7 : sundayZero, shortName ? QLocale::ShortFormat : QLocale::LongFormat);
}

QString russianDayName(const QDate& date) {
    // "d MMMM" gives the month's name in the genitive: "15 марта".
    return u"%1, %2"_s.arg(russianWeekdayName(date.dayOfWeek() % 7, false),
                           russian().toString(date, u"d MMMM yyyy 'г.'"_s));
}

} // namespace velmora::ui

// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/day.h"
#include "common/mutant.h"

namespace velmora::report {

// The shape is checked before any digit is read, so "2026/03/31" or a nine-unit text gives -1
// without a loop; eight digits reach at most 99999999, well inside a qint32.
qint32 dayNumber(QStringView text) noexcept {
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-') {
        return -1;
    }
    qint32 number = 0;
    for (qsizetype i = 0; i < 10; ++i) {
        if (i == 4 || i == 7) {
            continue;
        }
        const char16_t c = text[i].unicode();
        if ((c < u'0' || c > u'9') && !VELMORA_MUTANT("report.day-any-characters")) {
            return -1;
        }
        number = number * 10 + static_cast<qint32>(c - u'0');
    }
    return number;
}

QDate parseDay(QStringView text) {
    const qint32 number = dayNumber(text);
    // Negative only for a wrong shape; 20260331 splits into 2026, 3 and 31, and QDate itself turns
    // a month 13 or a day 2026-02-30 into an invalid date.
    if (number < 0) {
        return {};
    }
    // Four digits make years 0 to 9999, and the calendar has no year 0.
    return QDate(number / 10000, number / 100 % 100, number % 100);
}

} // namespace velmora::report

#include "report/period.h"

using namespace Qt::Literals::StringLiterals;

namespace velmora::report {

namespace {

const QDate kFirstDay(1, 1, 1);
const QDate kLastDay(9999, 12, 31);

} // namespace

QDate parseDay(const QString& text) {
    // By hand rather than by pattern: the page's chart reads the day of every entry.
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-') {
        return {};
    }
    int parts[3] = {0, 0, 0};
    for (qsizetype i = 0, part = 0; i < 10; ++i) {
        if (i == 4 || i == 7) {
            ++part;
            continue;
        }
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') {
            return {};
        }
        parts[part] = parts[part] * 10 + (c - u'0');
    }
    const QDate day(parts[0], parts[1], parts[2]);
    return day.isValid() && day >= kFirstDay && day <= kLastDay ? day : QDate();
}

} // namespace velmora::report

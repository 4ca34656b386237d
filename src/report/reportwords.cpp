#include "report/reportwords.h"

#include <QStringList>

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace velmora::report {

namespace {

QString weekday(QDate day) {
    static const std::array<QString, 7> names{u"Monday"_s, u"Tuesday"_s,  u"Wednesday"_s, u"Thursday"_s,
                                              u"Friday"_s, u"Saturday"_s, u"Sunday"_s};
    return day.isValid() ? names[static_cast<std::size_t>(day.dayOfWeek() - 1)] : QString();
}

QString plural(qint64 n, const QString& one, const QString& many) {
    return u"%1 %2"_s.arg(n).arg(n == 1 ? one : many);
}

} // namespace

QString reportTitle(const ReadOptions& options) {
    return u"Journal: "_s + options.title;
}

QString filterLine(const Selection& selection) {
    QStringList filters;
    if (selection.theme) {
        filters << u"theme \u00AB%1\u00BB"_s.arg(*selection.theme);
    }
    if (!selection.search.isEmpty()) {
        filters << u"notes holding \u00AB%1\u00BB"_s.arg(selection.search.join(u"\u00BB, \u00AB"_s));
    }
    return filters.isEmpty() ? QString() : u"Only "_s + filters.join(u" and "_s) + u"."_s;
}

QString dayHeading(const QString& date) {
    const QDate day = parseDay(date);
    return day.isValid() ? u"%1, %2"_s.arg(date, weekday(day)) : date;
}

QString countsLine(qint64 entries, const std::vector<ThemeCount>& themes, QString (*label)(const QString&)) {
    QString line = plural(entries, u"entry"_s, u"entries"_s) + u": "_s;
    bool first = true;
    for (const ThemeCount& c : themes) {
        if (!first) {
            line += u", "_s;
        }
        first = false;
        // In brackets: theme names often end in a number of their own.
        line += label(c.label);
        line += u" ("_s;
        line += QString::number(c.entries);
        line += u')';
    }
    return line;
}

QString totalsLine(qint64 entries, qint64 days) {
    return u"%1 on %2."_s.arg(plural(entries, u"entry"_s, u"entries"_s), plural(days, u"day"_s, u"days"_s));
}

QString noEntriesLine() {
    return u"No entries."_s;
}

QString totalsHeading() {
    return u"Totals"_s;
}

} // namespace velmora::report

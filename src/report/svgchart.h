#pragma once

#include "report/output.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QString>

namespace velmora::report {

// Entries per theme per day, week or month over a period, drawn as stacked SVG bars with a legend:
// days up to two months, weeks up to two years, months beyond.
class SvgChart {
public:
    SvgChart(QDate first, QDate last);

    // Counts one entry; a day outside the period, or no day, is left out.
    void add(const QString& date, const QString& label);
    // The chart as an HTML figure.
    void write(Utf8Writer& out) const;

private:
    enum class Unit { Day, Week, Month };

    int bucketOf(QDate day) const;
    QDate bucketStart(int b) const;
    QString bucketName(int b) const;
    QString bucketLabel(int b) const;

    QDate first_;
    QDate last_;
    Unit unit_ = Unit::Day;
    QMap<int, QHash<QString, qint64>> counts_;
    QHash<QString, qint64> totals_;
};

} // namespace velmora::report

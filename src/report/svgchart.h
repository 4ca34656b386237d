// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/output.h"
#include "report/period.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QString>

#include <vector>

namespace velmora::report {

// The step between the value axis' lines: 1, 2 or 5 times a power of ten, the smallest that
// draws `highest` in at most `lines` steps.
qint64 axisStep(qint64 highest, int lines = 5);

// A theme's label and its entries over the chart's period.
struct ChartSeries {
    QString label;
    qint64 entries;
};

// The steps of SvgChart::write() share these (svgchart.cpp).
struct ChartLayers;
struct ChartPlot;

// Entries per theme per day, week or month over a period, drawn as stacked SVG bars with a legend:
// days up to two months, weeks up to two years, months beyond.
class SvgChart {
public:
    // `fit`: a period longer than a year is drawn over the days that hold its entries only, found
    // as they come, for entries read without a look at their range first.
    SvgChart(QDate first, QDate last, Language language, bool fit = false);

    // Counts one entry; a day outside the period, or no day, is left out.
    void add(const QString& date, const QString& label);
    // The chart as an HTML figure; nothing for a period without a dated entry, which the page
    // says once on its own.
    void write(Utf8Writer& out);

private:
    enum class Unit { Day, Week, Month };

    // Chooses the unit and the first bucket for the days drawn.
    void layOut(QDate first, QDate last);
    int bucketOf(QDate day) const;
    QDate bucketStart(int b) const;
    QString bucketName(int b) const;
    QString bucketLabel(int b) const;
    QString chartCaption(bool byTheme) const;
    // The steps of write(), in order.
    void fitToEntries();
    ChartLayers chooseLayers() const;
    std::vector<std::vector<qint64>> stackBuckets(const ChartLayers& layers, int buckets, qint64& highest) const;
    ChartPlot planPlot(int buckets, qint64 highest) const;
    void writeGrid(Utf8Writer& out, const ChartPlot& plot) const;
    void writeBars(Utf8Writer& out, const ChartPlot& plot, const ChartLayers& layers,
                   const std::vector<std::vector<qint64>>& stacks) const;
    void writeLegend(Utf8Writer& out, const ChartLayers& layers) const;
    void writeTotals(Utf8Writer& out, const std::vector<ChartSeries>& themes) const;

    QDate periodFirst_;
    QDate periodLast_;
    bool fit_;
    QDate first_;
    QDate last_;
    Language language_;
    bool years_ = false; // the period spans more than one year: labels name it
    Unit unit_ = Unit::Day;
    // Counted by day and put in buckets when written, once the days drawn are known.
    QMap<qint64, QHash<QString, qint64>> days_;
    QHash<QString, qint64> totals_;
};

} // namespace velmora::report

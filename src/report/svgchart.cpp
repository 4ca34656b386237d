// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/svgchart.h"

#include "common/day.h"
#include "common/surrogates.h"
#include "report/documenttext.h"
#include "report/escaping.h"
#include "report/nameorder.h"
#include "report/reportwords.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace velmora::report {

namespace {

using Series = ChartSeries;

// Most entries first, then by label, so equal counts come out in the same order every time.
std::vector<Series> ranked(const QHash<QString, qint64>& counts, Language language) {
    std::vector<Series> list;
    list.reserve(static_cast<std::size_t>(counts.size()));
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        list.push_back({it.key(), it.value()});
    }
    const NameOrder order(language);
    std::sort(list.begin(), list.end(), [&order](const Series& a, const Series& b) {
        return a.entries != b.entries ? a.entries > b.entries : order(a.label, b.label);
    });
    return list;
}

// Sixteen colours that stay apart from each other on screen and on paper.
constexpr std::array<const char*, 16> kPalette{"#4e79a7", "#f28e2b", "#e15759", "#76b7b2", "#59a14f", "#edc948",
                                               "#b07aa1", "#ff9da7", "#9c755f", "#1f4e79", "#a0cbe8", "#8cd17d",
                                               "#b6992d", "#d37295", "#86bcb6", "#d4a6c8"};
// The themes past the eighth share one grey, so it never looks like a theme of its own.
constexpr const char* kOthersColour = "#9a9a9a";
constexpr std::size_t kNamed = 8;

// FNV-1a over the name's UTF-16 code units: fixed for ever, unlike a seeded hash.
std::size_t paletteIndex(const QString& label) {
    quint32 hash = 2166136261u;
    for (const QChar c : label) {
        hash = (hash ^ c.unicode()) * 16777619u;
    }
    return hash % kPalette.size();
}

// A coordinate as the drawing writes it: one decimal.
QString num(double v) {
    return QString::number(v, 'f', 1);
}

} // namespace

qint64 axisStep(qint64 highest, int lines) {
    const qint64 steps = std::max(lines, 1);
    const qint64 top = std::max<qint64>(highest, 1);
    const qint64 wanted = top / steps + (top % steps != 0 ? 1 : 0);
    for (qint64 power = 1;; power *= 10) {
        for (const qint64 m : {1, 2, 5}) {
            if (m * power >= wanted) {
                return m * power;
            }
        }
        if (power > std::numeric_limits<qint64>::max() / 10) {
            return 5 * power; // the largest such step; no journal holds nearly as many entries
        }
    }
}

SvgChart::SvgChart(QDate first, QDate last, Language language, bool fit)
    : periodFirst_(first), periodLast_(std::max(first, last)), fit_(fit), language_(language) {
    layOut(periodFirst_, periodLast_);
}

void SvgChart::layOut(QDate first, QDate last) {
    first_ = first;
    last_ = std::max(first, last);
    const qint64 days = first_.daysTo(last_) + 1;
    years_ = first_.year() != last_.year();
    unit_ = days <= 62 ? Unit::Day : days <= 7 * 105 ? Unit::Week : Unit::Month;
    if (unit_ == Unit::Week) {
        first_ = first_.addDays(1 - first_.dayOfWeek());
    } else if (unit_ == Unit::Month) {
        first_ = QDate(first_.year(), first_.month(), 1);
    }
}

void SvgChart::add(const QString& date, const QString& label) {
    const QDate day = parseDay(date);
    if (!day.isValid() || day < periodFirst_ || day > periodLast_) {
        return;
    }
    days_[day.toJulianDay()][label] += 1;
    totals_[label] += 1;
}

// The bars' layers: the eight themes with most entries are named, each in its own colour; the rest
// share one. When those eight hold less than two thirds of the entries, the shared grey would be
// most of every bar: the bars then count entries alone, and a second chart compares every theme's
// total over the period.
struct ChartLayers {
    std::vector<Series> themes; // most entries first
    bool byTheme = true;
    std::size_t count = 1;  // layers in a bar
    std::size_t others = 0; // themes in the shared grey layer
    QHash<QString, std::size_t> layerOf;
    std::vector<const char*> colours;
    QString othersName;
    QString allName;

    QString name(std::size_t layer) const {
        return !byTheme ? allName : layer < kNamed ? themes[layer].label : othersName;
    }
};

// Where the bars go in the drawing, and the value at its top line.
struct ChartPlot {
    static constexpr double kWidth = 960;
    static constexpr double kHeight = 320;
    static constexpr double kLeft = 48;
    static constexpr double kTop = 12;
    static constexpr double kBottom = 36;
    double right;
    double width;
    double height;
    double slot;
    double gap;
    qint64 tick;    // between the grid's lines
    qint64 highest; // the value at the top line
};

void SvgChart::write(Utf8Writer& out) {
    if (totals_.isEmpty()) {
        return;
    }
    fitToEntries();
    const ChartLayers layers = chooseLayers();
    const int buckets = bucketOf(last_) + 1;
    qint64 highest = 1;
    const std::vector<std::vector<qint64>> stacks = stackBuckets(layers, buckets, highest);
    const QString caption = chartCaption(layers.byTheme);
    out.ascii("<figure class=\"chart\">\n<figcaption>");
    out << htmlText(caption);
    out.ascii("</figcaption>\n");
    const ChartPlot plot = planPlot(buckets, highest);
    out.ascii("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 960 320\" role=\"img\" aria-label=\"");
    out << htmlText(caption);
    out.ascii("\">\n");
    writeGrid(out, plot);
    writeBars(out, plot, layers, stacks);
    out.ascii("</svg>\n");
    if (layers.byTheme) {
        writeLegend(out, layers);
    }
    out.ascii("</figure>\n");
    if (!layers.byTheme) {
        writeTotals(out, layers.themes);
    }
}

// As a journal's chart of every entry spans the days that hold one: years, not millennia. A week
// or a month keeps its empty days, which say something too.
void SvgChart::fitToEntries() {
    if (fit_ && periodFirst_.daysTo(periodLast_) > 366) {
        layOut(std::max(periodFirst_, QDate::fromJulianDay(days_.firstKey())),
               std::min(periodLast_, QDate::fromJulianDay(days_.lastKey())));
    }
}

ChartLayers SvgChart::chooseLayers() const {
    ChartLayers layers;
    layers.themes = ranked(totals_, language_);
    const std::vector<Series>& themes = layers.themes;
    qint64 all = 0;
    qint64 named = 0;
    for (std::size_t i = 0; i < themes.size(); ++i) {
        all += themes[i].entries;
        named += i < kNamed ? themes[i].entries : 0;
    }
    const bool byTheme = themes.size() <= kNamed || named * 3 >= all * 2;
    layers.byTheme = byTheme;
    for (std::size_t i = 0; i < themes.size(); ++i) {
        layers.layerOf.insert(themes[i].label, byTheme ? std::min(i, kNamed) : 0);
    }
    layers.count = byTheme ? std::min(themes.size(), kNamed + 1) : 1;
    layers.others = byTheme && themes.size() > kNamed ? themes.size() - kNamed : 0;
    // Each named theme takes its own colour; only when two of one chart share it does the smaller
    // take the next free one, so the page never shows two themes alike.
    std::array<bool, kPalette.size()> taken{};
    for (std::size_t s = 0; s < std::min(themes.size(), byTheme ? kNamed : 0); ++s) {
        std::size_t at = paletteIndex(themes[s].label);
        while (taken[at]) {
            at = (at + 1) % kPalette.size();
        }
        taken[at] = true;
        layers.colours.push_back(kPalette[at]);
    }
    if (layers.others > 0) {
        layers.colours.push_back(kOthersColour);
    }
    if (!byTheme) {
        layers.colours.push_back(kPalette[0]);
    }
    layers.othersName =
        said(language_, VELMORA_DOCUMENT_COUNT("Chart", "other themes (%n)"), static_cast<qint64>(layers.others));
    layers.allName = said(language_, VELMORA_DOCUMENT_TEXT("Chart", "all themes"));
    return layers;
}

// Each bucket's entries per layer, and the most entries one bucket holds (at least 1).
std::vector<std::vector<qint64>> SvgChart::stackBuckets(const ChartLayers& layers, int buckets, qint64& highest) const {
    QMap<int, QHash<QString, qint64>> counts;
    for (auto d = days_.cbegin(); d != days_.cend(); ++d) {
        auto& bucket = counts[bucketOf(QDate::fromJulianDay(d.key()))];
        for (auto t = d.value().cbegin(); t != d.value().cend(); ++t) {
            bucket[t.key()] += t.value();
        }
    }
    std::vector<std::vector<qint64>> stacks(static_cast<std::size_t>(buckets), std::vector<qint64>(layers.count, 0));
    highest = 1;
    for (auto b = counts.cbegin(); b != counts.cend(); ++b) {
        auto& stack = stacks[static_cast<std::size_t>(b.key())];
        for (auto t = b.value().cbegin(); t != b.value().cend(); ++t) {
            stack[layers.layerOf.value(t.key())] += t.value();
        }
        qint64 sum = 0;
        for (qint64 v : stack) {
            sum += v;
        }
        highest = std::max(highest, sum);
    }
    return stacks;
}

ChartPlot SvgChart::planPlot(int buckets, qint64 highest) const {
    ChartPlot plot{};
    // The last label is centred under the last bar: room for half of it at the printed size, a
    // little over half an em per character, or it is cut at the edge.
    plot.right = std::max(8.0, std::ceil(static_cast<double>(bucketLabel(buckets - 1).size()) * 16 * 0.62 / 2));
    plot.width = ChartPlot::kWidth - ChartPlot::kLeft - plot.right;
    plot.height = ChartPlot::kHeight - ChartPlot::kTop - ChartPlot::kBottom;
    plot.slot = plot.width / buckets;
    plot.gap = plot.slot > 4 ? plot.slot * 0.15 : 0;
    // The scale's top on one of the grid's lines.
    plot.tick = axisStep(highest);
    plot.highest = (highest + plot.tick - 1) / plot.tick * plot.tick;
    return plot;
}

// Lines at 1, 2 or 5 times a power of ten, about five, each with its value.
void SvgChart::writeGrid(Utf8Writer& out, const ChartPlot& plot) const {
    for (qint64 value = 0; value <= plot.highest; value += plot.tick) {
        const double y = ChartPlot::kTop + plot.height -
                         plot.height * static_cast<double>(value) / static_cast<double>(plot.highest);
        out << u"<line x1=\"%1\" x2=\"%2\" y1=\"%3\" y2=\"%3\" class=\"grid\"/>"
               u"<text x=\"%4\" y=\"%5\" class=\"axis\" text-anchor=\"end\">%6</text>\n"_s.arg(num(ChartPlot::kLeft))
                   .arg(num(ChartPlot::kWidth - plot.right))
                   .arg(num(y))
                   .arg(num(ChartPlot::kLeft - 6))
                   .arg(num(y + 4))
                   .arg(value);
    }
}

// Each bucket's bar, its layers stacked from the bottom, each with a title naming it; a label
// under some of the bars.
void SvgChart::writeBars(Utf8Writer& out, const ChartPlot& plot, const ChartLayers& layers,
                         const std::vector<std::vector<qint64>>& stacks) const {
    // Labels a day apart would overlap once dates carry their year: fewer of them then.
    const double perLabel = years_ && unit_ != Unit::Month ? 90.0 : 64.0;
    const int labelEvery = std::max(1, static_cast<int>(std::ceil(perLabel / plot.slot)));
    const int buckets = static_cast<int>(stacks.size());
    for (int b = 0; b < buckets; ++b) {
        const double x = ChartPlot::kLeft + plot.slot * b + plot.gap / 2;
        double y = ChartPlot::kTop + plot.height;
        const auto& stack = stacks[static_cast<std::size_t>(b)];
        for (std::size_t s = 0; s < layers.count; ++s) {
            if (stack[s] == 0) {
                continue;
            }
            const double h = plot.height * static_cast<double>(stack[s]) / static_cast<double>(plot.highest);
            y -= h;
            out << u"<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\""_s.arg(
                num(x), num(y), num(plot.slot - plot.gap), num(h));
            out.ascii(layers.colours[s]).ascii("\"><title>");
            out << htmlText(bucketName(b) + u": "_s + layers.name(s) + u", "_s + QString::number(stack[s]));
            out.ascii("</title></rect>\n");
        }
        if (b % labelEvery == 0) {
            out << u"<text x=\"%1\" y=\"%2\" class=\"axis\" text-anchor=\"middle\">%3</text>\n"_s.arg(
                num(ChartPlot::kLeft + plot.slot * (b + 0.5)), num(ChartPlot::kHeight - ChartPlot::kBottom + 16),
                bucketLabel(b));
        }
    }
}

void SvgChart::writeLegend(Utf8Writer& out, const ChartLayers& layers) const {
    out.ascii("<ul class=\"legend\">\n");
    for (std::size_t s = 0; s < layers.count; ++s) {
        out.ascii("<li><span class=\"swatch\" style=\"background:").ascii(layers.colours[s]).ascii("\"></span>");
        out << htmlText(layers.name(s));
        out.ascii("</li>\n");
    }
    out.ascii("</ul>\n");
}

QString SvgChart::chartCaption(bool byTheme) const {
    if (!byTheme) {
        return said(language_, unit_ == Unit::Day    ? VELMORA_DOCUMENT_TEXT("Chart", "Entries per day")
                               : unit_ == Unit::Week ? VELMORA_DOCUMENT_TEXT("Chart", "Entries per week")
                                                     : VELMORA_DOCUMENT_TEXT("Chart", "Entries per month"));
    }
    return said(language_, unit_ == Unit::Day    ? VELMORA_DOCUMENT_TEXT("Chart", "Entries per theme per day")
                           : unit_ == Unit::Week ? VELMORA_DOCUMENT_TEXT("Chart", "Entries per theme per week")
                                                 : VELMORA_DOCUMENT_TEXT("Chart", "Entries per theme per month"));
}

// Every theme's entries over the period as one bar each, most first: lengths a reader compares at
// a glance, however many themes there are.
void SvgChart::writeTotals(Utf8Writer& out, const std::vector<ChartSeries>& themes) const {
    const QString caption = said(language_, VELMORA_DOCUMENT_TEXT("Chart", "Entries per theme over the period"));
    constexpr double kWidth = 960;
    constexpr double kRow = 22;
    constexpr double kLabels = 260;    // the names' column
    constexpr double kCount = 64;      // room for the count after the longest bar
    constexpr std::size_t kShown = 32; // the label's characters, to fit its column; the whole name is the bar's title
    const double height = kRow * static_cast<double>(themes.size()) + 8;
    const double most = static_cast<double>(std::max<qint64>(themes.front().entries, 1));
    out.ascii("<figure class=\"chart totals\">\n<figcaption>");
    out << htmlText(caption);
    out.ascii("</figcaption>\n");
    out << u"<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 960 %1\" role=\"img\" aria-label=\""_s.arg(
        num(height));
    out << htmlText(caption);
    out.ascii("\">\n");
    for (std::size_t i = 0; i < themes.size(); ++i) {
        const Series& theme = themes[i];
        const double y = 4 + kRow * static_cast<double>(i);
        const double w = (kWidth - kLabels - kCount) * static_cast<double>(theme.entries) / most;
        QString label = theme.label;
        if (static_cast<std::size_t>(label.size()) > kShown) {
            label = label.left(pairSafeLength(label, static_cast<qsizetype>(kShown) - 1)) + u'\u2026';
        }
        out << u"<text x=\"%1\" y=\"%2\" class=\"axis\" text-anchor=\"end\">"_s.arg(num(kLabels - 8), num(y + 15));
        out << htmlText(label);
        out << u"</text><rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\""_s.arg(
            num(kLabels), num(y + 3), num(std::max(w, 1.0)), num(kRow - 6));
        out.ascii(kPalette[0]).ascii("\"><title>");
        out << htmlText(theme.label + u": "_s + QString::number(theme.entries));
        out << u"</title></rect><text x=\"%1\" y=\"%2\" class=\"axis\">%3</text>\n"_s.arg(
            num(kLabels + w + 6), num(y + 15), number(language_, theme.entries));
    }
    out.ascii("</svg>\n</figure>\n");
}

int SvgChart::bucketOf(QDate day) const {
    switch (unit_) {
    case Unit::Day:
        return static_cast<int>(first_.daysTo(day));
    case Unit::Week:
        return static_cast<int>(first_.daysTo(day) / 7);
    case Unit::Month:
        return (day.year() - first_.year()) * 12 + day.month() - first_.month();
    }
    return 0;
}

QDate SvgChart::bucketStart(int b) const {
    switch (unit_) {
    case Unit::Day:
        return first_.addDays(b);
    case Unit::Week:
        return first_.addDays(7 * qint64{b});
    case Unit::Month:
        return first_.addMonths(b);
    }
    return first_;
}

QString SvgChart::bucketName(int b) const {
    const QDate start = bucketStart(b);
    switch (unit_) {
    case Unit::Day:
        return dayInWords(language_, start);
    case Unit::Week:
        return said(language_, VELMORA_DOCUMENT_TEXT("Chart", "week of %1")).arg(dayInWords(language_, start));
    case Unit::Month:
        return monthInWords(language_, start);
    }
    return {};
}

// Short: day and month, with the year once the period spans more than one.
QString SvgChart::bucketLabel(int b) const {
    const QDate start = bucketStart(b);
    if (unit_ == Unit::Month) {
        return start.toString(said(language_, VELMORA_DOCUMENT_TEXT("Chart", "yyyy-MM")));
    }
    return start.toString(years_ ? said(language_, VELMORA_DOCUMENT_TEXT("Chart", "yyyy-MM-dd"))
                                 : said(language_, VELMORA_DOCUMENT_TEXT("Chart", "MM-dd")));
}

} // namespace velmora::report

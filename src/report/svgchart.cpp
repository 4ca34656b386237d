#include "report/svgchart.h"

#include "report/day.h"
#include "report/escaping.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace velmora::report {

namespace {

struct Series {
    QString label;
    qint64 entries;
};

// Most entries first, then by label, so equal counts come out in the same order every time.
std::vector<Series> ranked(const QHash<QString, qint64>& counts) {
    std::vector<Series> list;
    list.reserve(static_cast<std::size_t>(counts.size()));
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        list.push_back({it.key(), it.value()});
    }
    std::sort(list.begin(), list.end(), [](const Series& a, const Series& b) {
        return a.entries != b.entries ? a.entries > b.entries : a.label < b.label;
    });
    return list;
}

} // namespace

SvgChart::SvgChart(QDate first, QDate last) : first_(first), last_(std::max(first, last)) {
    const qint64 days = first_.daysTo(last_) + 1;
    unit_ = days <= 62 ? Unit::Day : days <= 7 * 105 ? Unit::Week : Unit::Month;
    if (unit_ == Unit::Week) {
        first_ = first_.addDays(1 - first_.dayOfWeek());
    } else if (unit_ == Unit::Month) {
        first_ = QDate(first_.year(), first_.month(), 1);
    }
}

void SvgChart::add(const QString& date, const QString& label) {
    const QDate day = parseDay(date);
    if (!day.isValid() || day < first_ || day > last_) {
        return;
    }
    counts_[bucketOf(day)][label] += 1;
    totals_[label] += 1;
}

void SvgChart::write(Utf8Writer& out) const {
    const char* unitName = unit_ == Unit::Day ? "day" : unit_ == Unit::Week ? "week" : "month";
    out.ascii("<figure class=\"chart\">\n<figcaption>Entries per theme per ").ascii(unitName).ascii("</figcaption>\n");
    if (totals_.isEmpty()) {
        out.ascii("<p>No entries in this period.</p>\n</figure>\n");
        return;
    }
    static const std::array<const char*, 9> colours{"#4e79a7", "#f28e2b", "#e15759", "#76b7b2", "#59a14f",
                                                    "#edc948", "#b07aa1", "#ff9da7", "#9c755f"};
    // The eight themes with most entries have a colour each; the rest share the ninth.
    constexpr std::size_t kSeries = 8;
    const std::vector<Series> themes = ranked(totals_);
    QHash<QString, std::size_t> series;
    for (std::size_t i = 0; i < themes.size(); ++i) {
        series.insert(themes[i].label, std::min(i, kSeries));
    }
    const std::size_t seriesCount = std::min(themes.size(), kSeries + 1);
    const int buckets = bucketOf(last_) + 1;
    std::vector<std::vector<qint64>> stacks(static_cast<std::size_t>(buckets), std::vector<qint64>(seriesCount, 0));
    qint64 highest = 1;
    for (auto b = counts_.cbegin(); b != counts_.cend(); ++b) {
        auto& stack = stacks[static_cast<std::size_t>(b.key())];
        for (auto t = b.value().cbegin(); t != b.value().cend(); ++t) {
            stack[series.value(t.key())] += t.value();
        }
        qint64 sum = 0;
        for (qint64 v : stack) {
            sum += v;
        }
        highest = std::max(highest, sum);
    }
    const auto seriesName = [&themes](std::size_t s) { return s < kSeries ? themes[s].label : u"other themes"_s; };

    constexpr double kWidth = 960;
    constexpr double kHeight = 320;
    constexpr double kLeft = 48;
    constexpr double kRight = 8;
    constexpr double kTop = 12;
    constexpr double kBottom = 36;
    const double plotWidth = kWidth - kLeft - kRight;
    const double plotHeight = kHeight - kTop - kBottom;
    const double slot = plotWidth / buckets;
    const double gap = slot > 4 ? slot * 0.15 : 0;
    const auto num = [](double v) { return QString::number(v, 'f', 1); };

    out.ascii("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 960 320\" role=\"img\" "
              "aria-label=\"Entries per theme per ")
        .ascii(unitName)
        .ascii("\">\n");
    // Whole-number ticks, about five, with the scale's top on one of them.
    const qint64 tick = std::max<qint64>(1, (highest + 4) / 5);
    highest = (highest + tick - 1) / tick * tick;
    for (qint64 value = 0; value <= highest; value += tick) {
        const double y = kTop + plotHeight - plotHeight * static_cast<double>(value) / static_cast<double>(highest);
        out << u"<line x1=\"%1\" x2=\"%2\" y1=\"%3\" y2=\"%3\" class=\"grid\"/>"
               u"<text x=\"%4\" y=\"%5\" class=\"axis\" text-anchor=\"end\">%6</text>\n"_s.arg(num(kLeft))
                   .arg(num(kWidth - kRight))
                   .arg(num(y))
                   .arg(num(kLeft - 6))
                   .arg(num(y + 4))
                   .arg(value);
    }
    const int labelEvery = std::max(1, static_cast<int>(std::ceil(buckets / 12.0)));
    for (int b = 0; b < buckets; ++b) {
        const double x = kLeft + slot * b + gap / 2;
        double y = kTop + plotHeight;
        const auto& stack = stacks[static_cast<std::size_t>(b)];
        for (std::size_t s = 0; s < seriesCount; ++s) {
            if (stack[s] == 0) {
                continue;
            }
            const double h = plotHeight * static_cast<double>(stack[s]) / static_cast<double>(highest);
            y -= h;
            out << u"<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\""_s.arg(num(x), num(y), num(slot - gap),
                                                                                       num(h));
            out.ascii(colours[s]).ascii("\"><title>");
            out << htmlText(bucketName(b) + u": "_s + seriesName(s) + u", "_s + QString::number(stack[s]));
            out.ascii("</title></rect>\n");
        }
        if (b % labelEvery == 0) {
            out << u"<text x=\"%1\" y=\"%2\" class=\"axis\" text-anchor=\"middle\">%3</text>\n"_s.arg(
                num(kLeft + slot * (b + 0.5)), num(kHeight - kBottom + 16), bucketLabel(b));
        }
    }
    out.ascii("</svg>\n<ul class=\"legend\">\n");
    for (std::size_t s = 0; s < seriesCount; ++s) {
        out.ascii("<li><span class=\"swatch\" style=\"background:").ascii(colours[s]).ascii("\"></span>");
        out << htmlText(seriesName(s));
        out.ascii("</li>\n");
    }
    out.ascii("</ul>\n</figure>\n");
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
        return start.toString(u"yyyy-MM-dd"_s);
    case Unit::Week:
        return u"week of "_s + start.toString(u"yyyy-MM-dd"_s);
    case Unit::Month:
        return start.toString(u"yyyy-MM"_s);
    }
    return {};
}

QString SvgChart::bucketLabel(int b) const {
    const QDate start = bucketStart(b);
    return unit_ == Unit::Month ? start.toString(u"yyyy-MM"_s) : start.toString(u"MM-dd"_s);
}

} // namespace velmora::report

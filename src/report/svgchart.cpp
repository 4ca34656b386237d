// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/svgchart.h"

#include "common/day.h"
#include "common/surrogates.h"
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

void SvgChart::write(Utf8Writer& out) {
    if (totals_.isEmpty()) {
        return;
    }
    // As a journal's chart of every entry spans the days that hold one: years, not millennia. A
    // week or a month keeps its empty days, which say something too.
    if (fit_ && periodFirst_.daysTo(periodLast_) > 366) {
        layOut(std::max(periodFirst_, QDate::fromJulianDay(days_.firstKey())),
               std::min(periodLast_, QDate::fromJulianDay(days_.lastKey())));
    }
    QMap<int, QHash<QString, qint64>> counts;
    for (auto d = days_.cbegin(); d != days_.cend(); ++d) {
        auto& bucket = counts[bucketOf(QDate::fromJulianDay(d.key()))];
        for (auto t = d.value().cbegin(); t != d.value().cend(); ++t) {
            bucket[t.key()] += t.value();
        }
    }
    const bool ru = language_ == Language::Russian;
    // The eight themes with most entries are named, each in its own colour; the rest share one.
    // When those eight hold less than two thirds of the entries, the shared grey would be most of
    // every bar: the bars then count entries alone, and a second chart compares every theme's
    // total over the period.
    const std::vector<Series> themes = ranked(totals_, language_);
    qint64 all = 0;
    qint64 named = 0;
    for (std::size_t i = 0; i < themes.size(); ++i) {
        all += themes[i].entries;
        named += i < kNamed ? themes[i].entries : 0;
    }
    const bool byTheme = themes.size() <= kNamed || named * 3 >= all * 2;
    QHash<QString, std::size_t> series;
    for (std::size_t i = 0; i < themes.size(); ++i) {
        series.insert(themes[i].label, byTheme ? std::min(i, kNamed) : 0);
    }
    const std::size_t seriesCount = byTheme ? std::min(themes.size(), kNamed + 1) : 1;
    const std::size_t others = byTheme && themes.size() > kNamed ? themes.size() - kNamed : 0;
    // Each named theme takes its own colour; only when two of one chart share it does the smaller
    // take the next free one, so the page never shows two themes alike.
    std::vector<const char*> colours;
    std::array<bool, kPalette.size()> taken{};
    for (std::size_t s = 0; s < std::min(themes.size(), byTheme ? kNamed : 0); ++s) {
        std::size_t at = paletteIndex(themes[s].label);
        while (taken[at]) {
            at = (at + 1) % kPalette.size();
        }
        taken[at] = true;
        colours.push_back(kPalette[at]);
    }
    if (others > 0) {
        colours.push_back(kOthersColour);
    }
    if (!byTheme) {
        colours.push_back(kPalette[0]);
    }
    const int buckets = bucketOf(last_) + 1;
    std::vector<std::vector<qint64>> stacks(static_cast<std::size_t>(buckets), std::vector<qint64>(seriesCount, 0));
    qint64 highest = 1;
    for (auto b = counts.cbegin(); b != counts.cend(); ++b) {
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
    const QString caption = chartCaption(byTheme);
    out.ascii("<figure class=\"chart\">\n<figcaption>");
    out << htmlText(caption);
    out.ascii("</figcaption>\n");
    const QString othersName = ru ? u"другие (%1)"_s.arg(counted(language_, static_cast<qint64>(others), Noun::Theme))
                                  : u"other themes (%1)"_s.arg(others);
    const QString allName = ru ? u"все темы"_s : u"all themes"_s;
    const auto seriesName = [&](std::size_t s) {
        return !byTheme ? allName : s < kNamed ? themes[s].label : othersName;
    };

    constexpr double kWidth = 960;
    constexpr double kHeight = 320;
    constexpr double kLeft = 48;
    // The last label is centred under the last bar: room for half of it at the printed size, a
    // little over half an em per character, or it is cut at the edge.
    const double right = std::max(8.0, std::ceil(static_cast<double>(bucketLabel(buckets - 1).size()) * 16 * 0.62 / 2));
    constexpr double kTop = 12;
    constexpr double kBottom = 36;
    const double plotWidth = kWidth - kLeft - right;
    const double plotHeight = kHeight - kTop - kBottom;
    const double slot = plotWidth / buckets;
    const double gap = slot > 4 ? slot * 0.15 : 0;
    const auto num = [](double v) { return QString::number(v, 'f', 1); };

    out.ascii("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 960 320\" role=\"img\" aria-label=\"");
    out << htmlText(caption);
    out.ascii("\">\n");
    // Lines at 1, 2 or 5 times a power of ten, about five, with the scale's top on one of them.
    const qint64 tick = axisStep(highest);
    highest = (highest + tick - 1) / tick * tick;
    for (qint64 value = 0; value <= highest; value += tick) {
        const double y = kTop + plotHeight - plotHeight * static_cast<double>(value) / static_cast<double>(highest);
        out << u"<line x1=\"%1\" x2=\"%2\" y1=\"%3\" y2=\"%3\" class=\"grid\"/>"
               u"<text x=\"%4\" y=\"%5\" class=\"axis\" text-anchor=\"end\">%6</text>\n"_s.arg(num(kLeft))
                   .arg(num(kWidth - right))
                   .arg(num(y))
                   .arg(num(kLeft - 6))
                   .arg(num(y + 4))
                   .arg(value);
    }
    // Labels a day apart would overlap once dates carry their year: fewer of them then.
    const double perLabel = years_ && unit_ != Unit::Month ? 90.0 : 64.0;
    const int labelEvery = std::max(1, static_cast<int>(std::ceil(perLabel / slot)));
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
    out.ascii("</svg>\n");
    if (byTheme) {
        out.ascii("<ul class=\"legend\">\n");
        for (std::size_t s = 0; s < seriesCount; ++s) {
            out.ascii("<li><span class=\"swatch\" style=\"background:").ascii(colours[s]).ascii("\"></span>");
            out << htmlText(seriesName(s));
            out.ascii("</li>\n");
        }
        out.ascii("</ul>\n");
    }
    out.ascii("</figure>\n");
    if (!byTheme) {
        writeTotals(out, themes);
    }
}

QString SvgChart::chartCaption(bool byTheme) const {
    const bool ru = language_ == Language::Russian;
    if (!byTheme) {
        return ru ? (unit_ == Unit::Day    ? u"Записи по дням"_s
                     : unit_ == Unit::Week ? u"Записи по неделям"_s
                                           : u"Записи по месяцам"_s)
                  : (unit_ == Unit::Day    ? u"Entries per day"_s
                     : unit_ == Unit::Week ? u"Entries per week"_s
                                           : u"Entries per month"_s);
    }
    return ru ? (unit_ == Unit::Day    ? u"Записи по темам, по дням"_s
                 : unit_ == Unit::Week ? u"Записи по темам, по неделям"_s
                                       : u"Записи по темам, по месяцам"_s)
              : (unit_ == Unit::Day    ? u"Entries per theme per day"_s
                 : unit_ == Unit::Week ? u"Entries per theme per week"_s
                                       : u"Entries per theme per month"_s);
}

// Every theme's entries over the period as one bar each, most first: lengths a reader compares at
// a glance, however many themes there are.
void SvgChart::writeTotals(Utf8Writer& out, const std::vector<ChartSeries>& themes) const {
    const bool ru = language_ == Language::Russian;
    const QString caption = ru ? u"Записи по темам за период"_s : u"Entries per theme over the period"_s;
    constexpr double kWidth = 960;
    constexpr double kRow = 22;
    constexpr double kLabels = 260;    // the names' column
    constexpr double kCount = 64;      // room for the count after the longest bar
    constexpr std::size_t kShown = 32; // the label's characters, to fit its column; the whole name is the bar's title
    const double height = kRow * static_cast<double>(themes.size()) + 8;
    const double most = static_cast<double>(std::max<qint64>(themes.front().entries, 1));
    const auto num = [](double v) { return QString::number(v, 'f', 1); };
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
        return (language_ == Language::Russian ? u"неделя с "_s : u"week of "_s) + dayInWords(language_, start);
    case Unit::Month:
        return monthInWords(language_, start);
    }
    return {};
}

// Short: day and month, with the year once the period spans more than one.
QString SvgChart::bucketLabel(int b) const {
    const QDate start = bucketStart(b);
    if (unit_ == Unit::Month) {
        return start.toString(language_ == Language::Russian ? u"MM.yyyy"_s : u"yyyy-MM"_s);
    }
    if (language_ == Language::Russian) {
        return start.toString(years_ ? u"dd.MM.yyyy"_s : u"dd.MM"_s);
    }
    return start.toString(years_ ? u"yyyy-MM-dd"_s : u"MM-dd"_s);
}

} // namespace velmora::report

#include "report/formats.h"

#include <QHash>
#include <QMap>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace velmora::report {

namespace {

enum class Style { Text, Markdown, Html };

// A note's lines: CR LF, a lone CR and a lone LF each end one.
template <typename F> void forEachLine(QStringView text, F&& f) {
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\r' || c == u'\n') {
            f(text.sliced(start, i - start));
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    f(text.sliced(start));
}

QString weekday(QDate day) {
    static const std::array<QString, 7> names{u"Monday"_s, u"Tuesday"_s,  u"Wednesday"_s, u"Thursday"_s,
                                              u"Friday"_s, u"Saturday"_s, u"Sunday"_s};
    return day.isValid() ? names[static_cast<std::size_t>(day.dayOfWeek() - 1)] : QString();
}

QString dayHeading(const QString& date) {
    const QDate day = parseDay(date);
    return day.isValid() ? u"%1, %2"_s.arg(date, weekday(day)) : date;
}

// Markdown that shows `text` as it is: characters that would start markup are escaped, and so
// is what would make a line a heading, a list item, a rule or a code block.
QString markdownLine(QStringView text) {
    QString out;
    out.reserve(text.size() + 8);
    qsizetype i = 0;
    for (; i < text.size() && (text[i] == u' ' || text[i] == u'\t'); ++i) {
        out += text[i] == u' ' ? u"&#32;"_s : u"&#9;"_s;
    }
    bool lineStart = true;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        switch (c) {
        case u'\\':
        case u'`':
        case u'*':
        case u'_':
        case u'[':
        case u']':
        case u'<':
        case u'>':
        case u'#':
        case u'|':
        case u'~':
        case u'&':
        case u'!':
            out += u'\\';
            break;
        case u'-':
        case u'+':
        case u'=':
            if (lineStart) {
                out += u'\\';
            }
            break;
        case u'.':
        case u')':
            // "1." or "1)" at a line's start would begin a numbered list.
            if (!out.isEmpty() && out.back().isDigit()) {
                qsizetype k = out.size();
                while (k > 0 && out[k - 1].isDigit()) {
                    --k;
                }
                if (k == 0) {
                    out += u'\\';
                }
            }
            break;
        default:
            break;
        }
        out += QChar(c);
        lineStart = false;
    }
    return out;
}

void html(Utf8Writer& out, QStringView text) {
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const char* entity = c == u'&'   ? "&amp;"
                             : c == u'<' ? "&lt;"
                             : c == u'>' ? "&gt;"
                             : c == u'"' ? "&quot;"
                                         : nullptr;
        if (entity != nullptr) {
            out << text.sliced(start, i - start);
            out.ascii(entity);
            start = i + 1;
        }
    }
    out << text.sliced(start);
}

struct Count {
    QString label;
    qint64 entries;
};

// Most entries first, then by label, so equal counts come out in the same order every time.
std::vector<Count> ranked(const QHash<QString, qint64>& counts) {
    std::vector<Count> list;
    list.reserve(static_cast<std::size_t>(counts.size()));
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        list.push_back({it.key(), it.value()});
    }
    std::sort(list.begin(), list.end(), [](const Count& a, const Count& b) {
        return a.entries != b.entries ? a.entries > b.entries : a.label < b.label;
    });
    return list;
}

QString plural(qint64 n, const QString& one, const QString& many) {
    return u"%1 %2"_s.arg(n).arg(n == 1 ? one : many);
}

// Entries per theme per day, week or month, drawn as stacked bars.
class Chart {
public:
    enum class Unit { Day, Week, Month };

    Chart(QDate first, QDate last) : first_(first), last_(std::max(first, last)) {
        const qint64 days = first_.daysTo(last_) + 1;
        unit_ = days <= 62 ? Unit::Day : days <= 7 * 105 ? Unit::Week : Unit::Month;
        if (unit_ == Unit::Week) {
            first_ = first_.addDays(1 - first_.dayOfWeek());
        } else if (unit_ == Unit::Month) {
            first_ = QDate(first_.year(), first_.month(), 1);
        }
    }

    void add(const QString& date, const QString& label) {
        const QDate day = parseDay(date);
        if (!day.isValid() || day < first_ || day > last_) {
            return;
        }
        counts_[bucketOf(day)][label] += 1;
        totals_[label] += 1;
    }

    void write(Utf8Writer& out) const {
        const char* unitName = unit_ == Unit::Day ? "day" : unit_ == Unit::Week ? "week" : "month";
        out.ascii("<figure class=\"chart\">\n<figcaption>Entries per theme per ")
            .ascii(unitName)
            .ascii("</figcaption>\n");
        if (totals_.isEmpty()) {
            out.ascii("<p>No entries in this period.</p>\n</figure>\n");
            return;
        }
        static const std::array<const char*, 9> colours{"#4e79a7", "#f28e2b", "#e15759", "#76b7b2", "#59a14f",
                                                        "#edc948", "#b07aa1", "#ff9da7", "#9c755f"};
        constexpr std::size_t kSeries = 8;
        const std::vector<Count> themes = ranked(totals_);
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
                out << u"<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\""_s.arg(num(x), num(y),
                                                                                           num(slot - gap), num(h));
                out.ascii(colours[s]).ascii("\"><title>");
                html(out, bucketName(b) + u": "_s + (s < kSeries ? themes[s].label : u"other themes"_s) + u", "_s +
                              QString::number(stack[s]));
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
            html(out, s < kSeries ? themes[s].label : u"other themes"_s);
            out.ascii("</li>\n");
        }
        out.ascii("</ul>\n</figure>\n");
    }

private:
    int bucketOf(QDate day) const {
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
    QDate bucketStart(int b) const {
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
    QString bucketName(int b) const {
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
    QString bucketLabel(int b) const {
        const QDate start = bucketStart(b);
        return unit_ == Unit::Month ? start.toString(u"yyyy-MM"_s) : start.toString(u"MM-dd"_s);
    }

    QDate first_;
    QDate last_;
    Unit unit_ = Unit::Day;
    QMap<int, QHash<QString, qint64>> counts_;
    QHash<QString, qint64> totals_;
};

constexpr const char* kStyle = R"(
body { font-family: "Liberation Sans", Arial, sans-serif; margin: 0; background: #f6f6f4; color: #222; }
main { display: flex; flex-direction: column; max-width: 60rem; margin: 0 auto; padding: 1rem 1.5rem 3rem; }
h1 { order: -3; font-size: 1.6rem; margin: 0.5rem 0; }
.filters { order: -2; color: #555; margin: 0 0 0.5rem; }
.chart { order: -1; margin: 0.5rem 0 1rem; background: #fff; border: 1px solid #ddd; border-radius: 6px; padding: 0.5rem 1rem; }
.chart figcaption { font-weight: bold; margin-bottom: 0.3rem; }
.chart svg { width: 100%; height: auto; }
.chart .grid { stroke: #e3e3e3; stroke-width: 1; }
.chart .axis { font-size: 11px; fill: #666; }
.legend { list-style: none; padding: 0; margin: 0.4rem 0 0; display: flex; flex-wrap: wrap; gap: 0.3rem 1.2rem; font-size: 0.9rem; }
.swatch { display: inline-block; width: 0.8rem; height: 0.8rem; border-radius: 2px; margin-right: 0.35rem; vertical-align: -0.05rem; }
section { background: #fff; border: 1px solid #ddd; border-radius: 6px; padding: 0.2rem 1rem 0.6rem; margin: 0.4rem 0; }
h2 { font-size: 1.15rem; margin: 0.6rem 0 0.4rem; }
ul.entries { list-style: none; padding: 0; margin: 0; }
ul.entries li { padding: 0.35rem 0; border-top: 1px solid #eee; display: flex; gap: 0.8rem; }
ul.entries li:first-child { border-top: none; }
.theme { flex: 0 0 11rem; color: #4e5f7a; font-weight: bold; overflow-wrap: anywhere; }
.theme.none { color: #888; font-weight: normal; font-style: italic; }
.note { white-space: pre-wrap; overflow-wrap: anywhere; flex: 1; }
.counts { color: #555; font-size: 0.9rem; margin: 0.5rem 0 0; }
table { border-collapse: collapse; }
td, th { text-align: left; padding: 0.2rem 1.2rem 0.2rem 0; }
td.n, th.n { text-align: right; }
)";

constexpr qint64 kNoThemeKey = std::numeric_limits<qint64>::min();

class ReportWriter : public EntryWriter {
public:
    ReportWriter(Style style, Utf8Writer& out, const ReadOptions& options, QDate first, QDate last)
        : style_(style), out_(out), options_(options), chart_(first, last) {}

    void begin() override {
        const QString title = u"Journal: "_s + options_.title;
        QStringList filters;
        if (options_.selection.theme) {
            filters << u"theme \u00AB%1\u00BB"_s.arg(*options_.selection.theme);
        }
        if (!options_.selection.search.isEmpty()) {
            filters << u"notes holding \u00AB%1\u00BB"_s.arg(options_.selection.search);
        }
        const QString filterLine = filters.isEmpty() ? QString() : u"Only "_s + filters.join(u" and "_s) + u"."_s;
        if (style_ == Style::Html) {
            out_.ascii("<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src "
                       "'unsafe-inline'\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>");
            html(out_, title);
            out_.ascii("</title>\n<style>").ascii(kStyle).ascii("</style>\n</head>\n<body>\n<main>\n<h1>");
            html(out_, title);
            out_.ascii("</h1>\n");
            if (!filterLine.isEmpty()) {
                out_.ascii("<p class=\"filters\">");
                html(out_, filterLine);
                out_.ascii("</p>\n");
            }
            return;
        }
        out_ << u"# "_s << inlineText(title) << u"\n"_s;
        if (!filterLine.isEmpty()) {
            out_ << u"\n"_s << inlineText(filterLine) << u"\n"_s;
        }
    }

    void entry(const Entry& e) override {
        if (!inDay_ || (e.date.constData() != day_.constData() && e.date != day_)) {
            closeDay();
            openDay(e.date);
        }
        // Counted by theme id, named when written: a hash of integers per entry, not of texts.
        const qint64 key = e.themeId.value_or(kNoThemeKey);
        auto known = themeIndex_.constFind(key);
        if (known == themeIndex_.cend()) {
            known = themeIndex_.insert(key, indexOf(e.themeLabel()));
        }
        const int index = *known;
        const QString& label = names_[static_cast<std::size_t>(index)];
        if (dayCounts_[static_cast<std::size_t>(index)]++ == 0) {
            dayThemes_.push_back(index);
        }
        ++entries_;
        if (style_ == Style::Html) {
            chart_.add(e.date, label);
        }
        if (style_ == Style::Html) {
            out_.ascii(e.themeName ? "<li><span class=\"theme\">" : "<li><span class=\"theme none\">");
            html(out_, label);
            out_.ascii("</span><div class=\"note\">");
            bool firstLine = true;
            forEachLine(e.note, [this, &firstLine](QStringView line) {
                if (!firstLine) {
                    out_ << '\n';
                }
                firstLine = false;
                html(out_, line);
            });
            out_.ascii("</div></li>\n");
            return;
        }
        out_ << u"- "_s;
        if (style_ == Style::Markdown) {
            out_ << u"**"_s << markdownLine(label) << u"**: "_s;
        } else {
            out_ << label << u": "_s;
        }
        // Continuation lines are indented to the item's text, so they stay part of it; in Markdown a
        // trailing backslash keeps each line break where the note has one.
        std::vector<QStringView>& lines = lines_;
        lines.clear();
        forEachLine(e.note, [&lines](QStringView line) { lines.push_back(line); });
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i > 0) {
                out_ << (lines[i].isEmpty() ? u""_s : u"  "_s);
            }
            if (style_ == Style::Markdown) {
                out_ << markdownLine(lines[i]);
                if (i + 1 < lines.size() && !lines[i].isEmpty() && !lines[i + 1].isEmpty()) {
                    out_ << '\\';
                }
            } else {
                out_ << lines[i];
            }
            out_ << '\n';
        }
    }

    void end() override {
        closeDay();
        if (style_ == Style::Html) {
            if (entries_ == 0) {
                out_.ascii("<p>No entries.</p>\n");
            }
            out_.ascii("<section class=\"totals\">\n<h2>Totals</h2>\n<p>");
            html(out_, totalsLine());
            out_.ascii("</p>\n");
            if (entries_ > 0) {
                out_.ascii("<table>\n<tr><th>Theme</th><th class=\"n\">Entries</th></tr>\n");
                for (const Count& c : rankedTotals()) {
                    out_.ascii("<tr><td>");
                    html(out_, c.label);
                    out_.ascii("</td><td class=\"n\">").number(c.entries).ascii("</td></tr>\n");
                }
                out_.ascii("</table>\n");
            }
            out_.ascii("</section>\n");
            chart_.write(out_);
            out_.ascii("</main>\n</body>\n</html>\n");
            return;
        }
        if (entries_ == 0) {
            out_ << u"\nNo entries.\n"_s;
        }
        out_ << u"\n## Totals\n\n"_s << totalsLine() << u"\n"_s;
        if (entries_ > 0) {
            out_ << u"\n"_s;
            for (const Count& c : rankedTotals()) {
                out_ << u"- "_s << inlineText(c.label) << u": "_s << QString::number(c.entries) << u"\n"_s;
            }
        }
    }

private:
    QString inlineText(const QString& text) const { return style_ == Style::Markdown ? markdownLine(text) : text; }

    // One index per theme name: themes of the same name count as one, as the reader sees one name.
    int indexOf(const QString& label) {
        auto it = nameIndex_.constFind(label);
        if (it == nameIndex_.cend()) {
            it = nameIndex_.insert(label, static_cast<int>(names_.size()));
            names_.push_back(label);
            dayCounts_.push_back(0);
            totals_.push_back(0);
        }
        return *it;
    }

    // The names' places in code-unit order, sorted again only when a name was added.
    void rankNames() {
        if (ranks_.size() == names_.size()) {
            return;
        }
        std::vector<int> order(names_.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            order[i] = static_cast<int>(i);
        }
        std::sort(order.begin(), order.end(), [this](int a, int b) {
            return names_[static_cast<std::size_t>(a)] < names_[static_cast<std::size_t>(b)];
        });
        ranks_.assign(names_.size(), 0);
        for (std::size_t i = 0; i < order.size(); ++i) {
            ranks_[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
        }
    }

    // Most entries first, then by name, so equal counts come out in the same order every time.
    std::vector<Count> rankedCounts(const std::vector<int>& indices, const std::vector<qint64>& counts) {
        rankNames();
        std::vector<int> order = indices;
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            const qint64 ca = counts[static_cast<std::size_t>(a)];
            const qint64 cb = counts[static_cast<std::size_t>(b)];
            return ca != cb ? ca > cb : ranks_[static_cast<std::size_t>(a)] < ranks_[static_cast<std::size_t>(b)];
        });
        std::vector<Count> list;
        list.reserve(order.size());
        for (int i : order) {
            list.push_back({names_[static_cast<std::size_t>(i)], counts[static_cast<std::size_t>(i)]});
        }
        return list;
    }

    std::vector<Count> rankedTotals() {
        std::vector<int> all;
        for (std::size_t i = 0; i < totals_.size(); ++i) {
            if (totals_[i] > 0) {
                all.push_back(static_cast<int>(i));
            }
        }
        return rankedCounts(all, totals_);
    }

    QString countsLine(qint64 total) {
        QString line = plural(total, u"entry"_s, u"entries"_s) + u": "_s;
        bool first = true;
        for (const Count& c : rankedCounts(dayThemes_, dayCounts_)) {
            if (!first) {
                line += u", "_s;
            }
            first = false;
            // In brackets: theme names often end in a number of their own.
            line += inlineText(c.label);
            line += u" ("_s;
            line += QString::number(c.entries);
            line += u')';
        }
        return line;
    }

    QString totalsLine() const {
        return u"%1 on %2."_s.arg(plural(entries_, u"entry"_s, u"entries"_s), plural(days_, u"day"_s, u"days"_s));
    }

    void openDay(const QString& date) {
        inDay_ = true;
        day_ = date;
        dayEntries_ = entries_;
        ++days_;
        if (style_ == Style::Html) {
            out_.ascii("<section class=\"day\">\n<h2>");
            html(out_, dayHeading(date));
            out_.ascii("</h2>\n<ul class=\"entries\">\n");
        } else {
            out_ << u"\n## "_s << inlineText(dayHeading(date)) << u"\n\n"_s;
        }
    }

    void closeDay() {
        if (!inDay_) {
            return;
        }
        inDay_ = false;
        const QString line = countsLine(entries_ - dayEntries_);
        for (int i : dayThemes_) {
            totals_[static_cast<std::size_t>(i)] += dayCounts_[static_cast<std::size_t>(i)];
            dayCounts_[static_cast<std::size_t>(i)] = 0;
        }
        dayThemes_.clear();
        if (style_ == Style::Html) {
            out_.ascii("</ul>\n<p class=\"counts\">");
            html(out_, line);
            out_.ascii("</p>\n</section>\n");
        } else {
            out_ << u"\n"_s << line << u"\n"_s;
        }
    }

    Style style_;
    Utf8Writer& out_;
    const ReadOptions& options_;
    Chart chart_;
    bool inDay_ = false;
    QString day_;
    // Theme id (or none) to the index of its name; names, their counts of the day and of the period.
    QHash<qint64, int> themeIndex_;
    QHash<QString, int> nameIndex_;
    std::vector<QString> names_;
    std::vector<int> ranks_;
    std::vector<qint64> dayCounts_;
    std::vector<int> dayThemes_;
    std::vector<qint64> totals_;
    std::vector<QStringView> lines_;
    qint64 entries_ = 0;
    qint64 dayEntries_ = 0;
    qint64 days_ = 0;
};

// RFC 4180: CR LF between records; a field with a comma, a quote, CR or LF is quoted, its quotes doubled.
class CsvWriter : public EntryWriter {
public:
    explicit CsvWriter(Utf8Writer& out) : out_(out) {}
    void begin() override { out_.ascii("id,date,theme,note\r\n"); }
    void entry(const Entry& e) override {
        out_.number(e.id) << ',';
        field(e.date);
        out_ << ',';
        if (e.themeId) {
            field(e.themeLabel());
        }
        out_ << ',';
        field(e.note);
        out_.ascii("\r\n");
    }
    void end() override {}

private:
    void field(const QString& text) {
        const char16_t* const begin = QStringView(text).utf16();
        const char16_t* const end = begin + text.size();
        const char16_t* p = begin;
        while (p < end && *p != u',' && *p != u'"' && *p != u'\r' && *p != u'\n') {
            ++p;
        }
        if (p == end) {
            out_ << QStringView(begin, end);
            return;
        }
        out_ << '"';
        const char16_t* start = begin;
        for (p = begin; p < end; ++p) {
            if (*p == u'"') {
                out_ << QStringView(start, p + 1) << '"';
                start = p + 1;
            }
        }
        out_ << QStringView(start, end) << '"';
    }
    Utf8Writer& out_;
};

class JsonLinesWriter : public EntryWriter {
public:
    explicit JsonLinesWriter(Utf8Writer& out) : out_(out) {}
    void begin() override {}
    void entry(const Entry& e) override {
        out_.ascii("{\"id\":").number(e.id).ascii(",\"date\":");
        string(e.date.isNull() ? std::nullopt : std::optional<QString>(e.date));
        out_.ascii(",\"theme\":");
        string(e.themeName);
        out_.ascii(",\"theme_id\":");
        if (e.themeId) {
            out_.number(*e.themeId);
        } else {
            out_.ascii("null");
        }
        out_.ascii(",\"note\":");
        string(e.note);
        out_.ascii("}\n");
    }
    void end() override {}

private:
    void string(const std::optional<QString>& text) {
        if (!text) {
            out_.ascii("null");
            return;
        }
        out_ << '"';
        const QStringView view(*text);
        qsizetype start = 0;
        for (qsizetype i = 0; i < view.size(); ++i) {
            const char16_t c = view[i].unicode();
            if (c >= 0x20 && c != u'"' && c != u'\\') {
                continue;
            }
            out_ << view.sliced(start, i - start);
            start = i + 1;
            switch (c) {
            case u'"':
                out_.ascii("\\\"");
                break;
            case u'\\':
                out_.ascii("\\\\");
                break;
            case u'\n':
                out_.ascii("\\n");
                break;
            case u'\r':
                out_.ascii("\\r");
                break;
            case u'\t':
                out_.ascii("\\t");
                break;
            default: {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                out_.ascii(escaped);
            }
            }
        }
        out_ << view.sliced(start) << '"';
    }
    Utf8Writer& out_;
};

} // namespace

std::unique_ptr<EntryWriter> makeWriter(const QString& format, Utf8Writer& out, const ReadOptions& options, QDate first,
                                        QDate last) {
    if (format == u"csv"_s) {
        return std::make_unique<CsvWriter>(out);
    }
    if (format == u"jsonl"_s) {
        return std::make_unique<JsonLinesWriter>(out);
    }
    const Style style = format == u"html"_s ? Style::Html : format == u"markdown"_s ? Style::Markdown : Style::Text;
    return std::make_unique<ReportWriter>(style, out, options, first, last);
}

qint64 writeSelection(JournalReader& reader, const ReadOptions& options, QIODevice& device) {
    QDate first = parseDay(options.selection.from);
    QDate last = parseDay(options.selection.to);
    if (options.format == u"html"_s && first.daysTo(last) > 366) {
        // A long period's chart spans the days that hold entries, so --all draws years, not
        // millennia; a week or a month keeps its empty days, which say something too.
        if (const auto range = reader.dateRange(options.selection)) {
            first = std::max(first, parseDay(range->first));
            last = std::min(last, parseDay(range->second));
        }
    }
    Utf8Writer out(device);
    const auto writer = makeWriter(options.format, out, options, first, last);
    writer->begin();
    reader.read(options.selection, [&writer](const Entry& e) { writer->entry(e); });
    writer->end();
    out.flush();
    return out.replaced();
}

} // namespace velmora::report

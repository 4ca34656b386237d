// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/htmlpage.h"

#include "report/dayreport.h"
#include "report/escaping.h"
#include "report/reportwords.h"
#include "report/svgchart.h"

#include <QHash>

#include <algorithm>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace velmora::report {

namespace {

// main is a flex column, so the orders -3, -2 and -1 put the h1, the filters line and the chart
// above the day sections (order 0) wherever they sit in the markup. In print, entries, table rows
// and the chart are kept whole on a page, and only entries marked "long" may break across pages.
constexpr const char* kStyle = R"(
body { font-family: "Liberation Sans", Arial, sans-serif; margin: 0; background: #f6f6f4; color: #222; }
main { display: flex; flex-direction: column; max-width: 60rem; margin: 0 auto; padding: 1rem 1.5rem 3rem; }
h1 { order: -3; font-size: 1.6rem; margin: 0.5rem 0; }
.filters { order: -2; color: #555; margin: 0 0 0.5rem; }
.chart { order: -1; margin: 0.5rem 0 1rem; background: #fff; border: 1px solid #ddd; border-radius: 6px; padding: 0.5rem 1rem; }
.chart figcaption { font-weight: bold; margin-bottom: 0.3rem; }
.chart svg { width: 100%; height: auto; }
.chart .grid { stroke: #e3e3e3; stroke-width: 1; }
.chart .axis { font-size: 12px; fill: #555; }
.legend { list-style: none; padding: 0; margin: 0.4rem 0 0; display: flex; flex-wrap: wrap; gap: 0.3rem 1.2rem; font-size: 0.9rem; }
.swatch { display: inline-block; width: 0.8rem; height: 0.8rem; border-radius: 2px; margin-right: 0.35rem; vertical-align: -0.05rem; }
section { background: #fff; border: 1px solid #ddd; border-radius: 6px; padding: 0.2rem 1rem 0.6rem; margin: 0.4rem 0; }
h2 { font-size: 1.15rem; margin: 0.6rem 0 0.4rem; }
h3 { font-size: 1rem; margin: 0.6rem 0 0.2rem; color: #3a3a3a; overflow-wrap: anywhere; }
ul.entries { list-style: none; padding: 0; margin: 0; }
ul.entries li { padding: 0.35rem 0; border-top: 1px solid #eee; display: flex; gap: 0.8rem; }
ul.entries li:first-child { border-top: none; }
.theme { flex: 0 0 11rem; color: #4e5f7a; font-weight: bold; overflow-wrap: anywhere; }
.theme.none { color: #888; font-weight: normal; font-style: italic; }
.note { white-space: pre-wrap; overflow-wrap: anywhere; flex: 1; }
.counts { color: #555; font-size: 0.9rem; margin: 0.5rem 0 0; }
@media print {
  body { background: #fff; }
  main { max-width: none; padding: 0; }
  .chart, tr, ul.entries li { break-inside: avoid; page-break-inside: avoid; }
  ul.entries li.long { break-inside: auto; page-break-inside: auto; }
  h2, h3 { break-after: avoid; page-break-after: avoid; }
  .counts { break-before: avoid; page-break-before: avoid; }
  .chart .axis { font-size: 16px; fill: #222; }
  .chart, .swatch { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
}
table { border-collapse: collapse; }
td, th { text-align: left; padding: 0.2rem 1.2rem 0.2rem 0; }
td.n, th.n { text-align: right; }
table.people { margin-top: 0.6rem; }
)";

// About a third of a printed page of a note's text.
constexpr qsizetype kLongNote = 1200;

// Handed to countsLine in dayEnds; it returns each text unchanged, because the whole counts line
// is then escaped once by htmlText at the call.
QString asTyped(const QString& text) {
    return text;
}

// The chart is written last, once every entry is counted; the style sheet shows it above the days,
// so the page is still written in one pass.
class HtmlPage : public DayReport {
public:
    // out_ and options_ are held by reference, so the writer and the options must outlive the
    // page. chart_ covers the days from first to last and counts entries as dayEntry reports them.
    HtmlPage(Utf8Writer& out, const ReadOptions& options, QDate first, QDate last, bool fitChart)
        : DayReport(options.language), out_(out), options_(options), chart_(first, last, options.language, fitChart) {}

    // Must run before any day: it opens html, head, body and main, and periodEnds closes them. The
    // escaped title is built once and written twice, in the title element and in the h1.
    void begin() override {
        const QString title = htmlText(reportTitle(options_));
        // The policy allows nothing but inline styles, so the page fetches nothing and runs no
        // script, and the style block written below still applies.
        out_.ascii("<!DOCTYPE html>\n<html lang=\"")
            .ascii(options_.language == Language::Russian ? "ru" : "en")
            .ascii("\">\n<head>\n<meta charset=\"utf-8\">\n"
                   "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src "
                   "'unsafe-inline'\">\n"
                   "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>");
        out_ << title;
        out_.ascii("</title>\n<style>").ascii(kStyle).ascii("</style>\n</head>\n<body>\n<main>\n<h1>");
        out_ << title;
        out_.ascii("</h1>\n");
        const QString filters = filterLine(options_.language, options_.selection);
        // The filters paragraph is written only when filterLine gives some text.
        if (!filters.isEmpty()) {
            out_.ascii("<p class=\"filters\">");
            out_ << htmlText(filters);
            out_.ascii("</p>\n");
        }
    }

protected:
    // Each day becomes a section that dayEnds closes.
    void dayStarts(const QString& date) override {
        out_.ascii("<section class=\"day\">\n<h2>");
        out_ << htmlText(dayHeading(options_.language, date));
        out_.ascii("</h2>\n");
        // A team's day opens a list under each person's heading instead.
        if (!options_.team) {
            openList();
        }
    }

    // The open list of the previous person, if any, is closed first, so the h3 never sits inside a
    // ul. Each person then gets a list of their own.
    void personStarts(const QString& person) override {
        closeList();
        out_.ascii("<h3 class=\"person\">");
        out_ << htmlText(person);
        out_.ascii("</h3>\n");
        openList();
    }

    // Every entry is counted in the chart and, for a team, under its person; an entry without a
    // person counts under an empty name. A note of 1200 units gets a plain li, and one of 1201
    // gets li class "long".
    void dayEntry(const Entry& e, const QString& label) override {
        chart_.add(e.date, label);
        if (options_.team) {
            ++people_[e.person.value_or(QString())];
        }
        // Does nothing when a list is already open; it keeps each li inside a ul in whatever order
        // the calls come.
        openList();
        // Printed, a day goes on across pages, and an entry stays on one unless it is long enough
        // to leave most of a page empty if pushed whole to the next.
        out_.ascii(e.note.size() > kLongNote ? "<li class=\"long\">" : "<li>");
        // An entry without a theme name still shows its label, styled grey and italic by "theme
        // none".
        out_.ascii(e.themeName ? "<span class=\"theme\">" : "<span class=\"theme none\">");
        out_ << htmlText(label);
        out_.ascii("</span><div class=\"note\">");
        out_ << htmlNote(e.note);
        out_.ascii("</div>");
        // The changed mark is written only when the entry has a changedAt time.
        if (e.changedAt) {
            out_.ascii("<div class=\"changed\">");
            out_ << htmlText(changedMark(options_.language, *e.changedAt));
            out_.ascii("</div>");
        }
        out_.ascii("</li>\n");
    }

    // Closes whichever list is still open, the day's or the last person's, before the counts line
    // and the end of the section that dayStarts opened.
    void dayEnds(qint64 entries, const std::vector<ThemeCount>& themes) override {
        closeList();
        out_.ascii("<p class=\"counts\">");
        out_ << htmlText(countsLine(options_.language, entries, themes, &asTyped));
        out_.ascii("</p>\n</section>\n");
    }

    // With no entries the page gets a "no entries" paragraph and a totals section holding only the
    // totals line. The chart is written last because only now has every entry been added to it,
    // and the style sheet lifts it to the top.
    void periodEnds(qint64 entries, qint64 days, const std::vector<ThemeCount>& themes) override {
        if (entries == 0) {
            out_.ascii("<p>");
            out_ << htmlText(noEntriesLine(options_.language));
            out_.ascii("</p>\n");
        }
        out_.ascii("<section class=\"totals\">\n<h2>");
        out_ << htmlText(totalsHeading(options_.language));
        out_.ascii("</h2>\n<p>");
        out_ << htmlText(totalsLine(options_.language, entries, days));
        out_.ascii("</p>\n");
        if (entries > 0) {
            out_.ascii("<table>\n<tr><th>");
            out_ << htmlText(themeColumn(options_.language));
            out_.ascii("</th><th class=\"n\">");
            out_ << htmlText(entriesColumn(options_.language));
            out_.ascii("</th></tr>\n");
            // Theme rows follow the order of the themes vector as given.
            for (const ThemeCount& c : themes) {
                out_.ascii("<tr><td>");
                out_ << htmlText(c.label);
                out_.ascii("</td><td class=\"n\">");
                out_ << number(options_.language, c.entries);
                out_.ascii("</td></tr>\n");
            }
            out_.ascii("</table>\n");
            if (options_.team) {
                writePeople();
            }
        }
        out_.ascii("</section>\n");
        chart_.write(out_);
        out_.ascii("</main>\n</body>\n</html>\n");
    }

private:
    void openList() {
        if (!listOpen_) {
            out_.ascii("<ul class=\"entries\">\n");
            listOpen_ = true;
        }
    }

    // Together with openList, uses listOpen_ so each ul is opened and closed exactly once, however
    // often either is called.
    void closeList() {
        if (listOpen_) {
            out_.ascii("</ul>\n");
            listOpen_ = false;
        }
    }

    // Most entries first, then by name, as the themes are.
    void writePeople() {
        // people_ is a hash with no order, so its pairs are copied into a vector to be sorted.
        std::vector<std::pair<QString, qint64>> people;
        for (auto it = people_.cbegin(); it != people_.cend(); ++it) {
            people.emplace_back(it.key(), it.value());
        }
        const NameOrder order(options_.language);
        // For Cy 5, Ann 3 and boris 3, Cy comes first, then Ann and boris in NameOrder, which
        // ignores letter case.
        std::sort(people.begin(), people.end(), [&order](const auto& a, const auto& b) {
            return a.second != b.second ? a.second > b.second : order(a.first, b.first);
        });
        out_.ascii("<table class=\"people\">\n<tr><th>");
        out_ << htmlText(personColumn(options_.language));
        out_.ascii("</th><th class=\"n\">");
        out_ << htmlText(entriesColumn(options_.language));
        out_.ascii("</th></tr>\n");
        for (const auto& [person, entries] : people) {
            out_.ascii("<tr><td>");
            out_ << htmlText(person);
            out_.ascii("</td><td class=\"n\">");
            out_ << number(options_.language, entries);
            out_.ascii("</td></tr>\n");
        }
        out_.ascii("</table>\n");
    }

    Utf8Writer& out_;
    const ReadOptions& options_;
    SvgChart chart_;
    // True between openList and closeList.
    bool listOpen_ = false;
    QHash<QString, qint64> people_; // a team's entries per person over the period
};

} // namespace

// The returned writer keeps references to out and options, so both must outlive it.
std::unique_ptr<EntryWriter> makeHtmlPage(Utf8Writer& out, const ReadOptions& options, QDate first, QDate last,
                                          bool fitChart) {
    return std::make_unique<HtmlPage>(out, options, first, last, fitChart);
}

} // namespace velmora::report

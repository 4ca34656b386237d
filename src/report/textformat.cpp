// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/textformat.h"

#include "report/dayreport.h"
#include "report/escaping.h"
#include "report/reportwords.h"

#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace velmora::report {

namespace {

// The plain-text choice for inline_: the journal's text is written exactly as it is.
QString asTyped(const QString& text) {
    return text;
}

// The Markdown choice for inline_: each piece of journal text goes through markdownLine before it
// is written.
QString asMarkdown(const QString& text) {
    return markdownLine(text);
}

// Writes the day report as headings and list items. There is a level-1 title, a level-2 heading
// per day, a level-3 heading per person, and one item per entry. A counts line closes each day and
// a totals section closes the period. The markdown flag picks how journal text is escaped.
class TextReport : public DayReport {
public:
    // The escaping function is chosen once, so every heading, label and count line goes through
    // the same one. out and options are held by reference, so both must outlive the report.
    TextReport(Utf8Writer& out, const ReadOptions& options, bool markdown)
        : DayReport(options.language), out_(out), options_(options), markdown_(markdown),
          inline_(markdown ? &asMarkdown : &asTyped) {}

    void begin() override {
        out_ << u"# "_s << inline_(reportTitle(options_)) << u"\n"_s;
        const QString filters = filterLine(options_.language, options_.selection);
        // The filter line is written only when some filter is set; otherwise the title is followed
        // straight by the first day.
        if (!filters.isEmpty()) {
            out_ << u"\n"_s << inline_(filters) << u"\n"_s;
        }
    }

protected:
    void dayStarts(const QString& date) override {
        out_ << u"\n## "_s << inline_(dayHeading(options_.language, date)) << u"\n\n"_s;
    }

    void personStarts(const QString& person) override { out_ << u"### "_s << inline_(person) << u"\n\n"_s; }

    // Example in Markdown, note "a\nb": the output is "- **Label**: a\" then a line break, then "
    // b". In plain text the label and note are written as typed.
    void dayEntry(const Entry& e, const QString& label) override {
        out_ << u"- "_s;
        if (markdown_) {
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
                // An empty line gets no indent, so no line ends in trailing spaces.
                out_ << (lines[i].isEmpty() ? u""_s : u"  "_s);
            }
            if (markdown_) {
                out_ << markdownLine(lines[i]);
                // A backslash goes only between two non-empty lines. For the lines "a", "", "b"
                // none is written, because the blank line already ends the paragraph.
                if (i + 1 < lines.size() && !lines[i].isEmpty() && !lines[i + 1].isEmpty()) {
                    out_ << '\\';
                }
            } else {
                out_ << lines[i];
            }
            // The changed mark follows the note's last line, so it closes the item.
            if (i + 1 == lines.size() && e.changedAt) {
                out_ << u" ("_s << inline_(changedMark(options_.language, *e.changedAt)) << u")"_s;
            }
            out_ << '\n';
        }
    }

    void dayEnds(qint64 entries, const std::vector<ThemeCount>& themes) override {
        // inline_ is passed along with the theme counts, for the labels in that line.
        out_ << u"\n"_s << countsLine(options_.language, entries, themes, inline_) << u"\n"_s;
    }

    // With no entries the page says so once, and the totals heading and line still follow. The
    // per-theme list is written only when entries > 0.
    void periodEnds(qint64 entries, qint64 days, const std::vector<ThemeCount>& themes) override {
        if (entries == 0) {
            out_ << u"\n"_s << noEntriesLine(options_.language) << u"\n"_s;
        }
        out_ << u"\n## "_s << totalsHeading(options_.language) << u"\n\n"_s
             << totalsLine(options_.language, entries, days) << u"\n"_s;
        if (entries > 0) {
            out_ << u"\n"_s;
            for (const ThemeCount& c : themes) {
                out_ << u"- "_s << inline_(c.label) << u": "_s << number(options_.language, c.entries) << u"\n"_s;
            }
        }
    }

private:
    Utf8Writer& out_;
    const ReadOptions& options_;
    bool markdown_;
    // Either asTyped or asMarkdown, fixed by the constructor.
    QString (*inline_)(const QString&);
    // Scratch space for dayEntry's lines, kept between calls only for its capacity.
    std::vector<QStringView> lines_;
};

} // namespace

// options and out are held by reference by the report, so the caller keeps both alive while it
// writes.
std::unique_ptr<EntryWriter> makeTextReport(Utf8Writer& out, const ReadOptions& options, bool markdown) {
    return std::make_unique<TextReport>(out, options, markdown);
}

} // namespace velmora::report

// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/formats.h"

#include "common/day.h"
#include "report/csvformat.h"
#include "report/htmlpage.h"
#include "report/jsonlformat.h"
#include "report/textformat.h"
#include "report/xlsxformat.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace velmora::report {

// csv, jsonl and html are matched exactly; any other string, text and markdown included, gets the
// text report, in Markdown only for "markdown".
std::unique_ptr<EntryWriter> makeWriter(const QString& format, Utf8Writer& out, const ReadOptions& options, QDate first,
                                        QDate last) {
    if (format == u"csv"_s) {
        return makeCsvWriter(out, options.team);
    }
    if (format == u"jsonl"_s) {
        return makeJsonLinesWriter(out);
    }
    if (format == u"html"_s) {
        return makeHtmlPage(out, options, first, last);
    }
    return makeTextReport(out, options, format == u"markdown"_s);
}

qint64 writeSelection(JournalReader& reader, const ReadOptions& options, QIODevice& device) {
    QDate first = parseDay(options.selection.from);
    QDate last = parseDay(options.selection.to);
    // An unparsable bound gives an invalid QDate, for which daysTo gives 0, so the entries' range
    // is looked up only for a period with both days given.
    if (options.format == u"html"_s && first.daysTo(last) > 366) {
        // A long period's chart spans the days that hold entries, so --all draws years, not
        // millennia; a week or a month keeps its empty days, which say something too.
        if (const auto range = reader.dateRange(options.selection)) {
            // The chart is only narrowed, never widened: for a selection 2000-01-01 to 2026-12-31
            // whose entries run 2024-02-10 to 2026-03-31, it spans 2024-02-10 to 2026-03-31.
            first = std::max(first, parseDay(range->first));
            last = std::min(last, parseDay(range->second));
        }
    }
    // The workbook goes to the device without a Utf8Writer, so its count of replaced surrogates
    // comes from its own writer.
    if (options.format == u"xlsx"_s) {
        const auto writer = makeXlsxWriter(device, options.language, options.team);
        writer->begin();
        reader.read(options.selection, [&writer](const Entry& e) { writer->entry(e); });
        writer->end();
        return writer->replaced();
    }
    // Every text format follows the same order: begin, one entry call per selected entry, end,
    // then a flush so the device holds all the output before the count is returned.
    Utf8Writer out(device);
    const auto writer = makeWriter(options.format, out, options, first, last);
    writer->begin();
    reader.read(options.selection, [&writer](const Entry& e) { writer->entry(e); });
    writer->end();
    out.flush();
    return out.replaced();
}

qint64 writeEntries(const std::function<void(const std::function<void(const Entry&)>&)>& read,
                    const ReadOptions& options, QIODevice& device) {
    if (options.format == u"xlsx"_s) {
        const auto writer = makeXlsxWriter(device, options.language, options.team);
        writer->begin();
        read([&writer](const Entry& e) { writer->entry(e); });
        writer->end();
        return writer->replaced();
    }
    Utf8Writer out(device);
    // Without a reader to ask for the entries' range, the chart gets the selection's days exactly
    // as parsed, invalid ones included.
    const QDate first = parseDay(options.selection.from);
    const QDate last = parseDay(options.selection.to);
    // No look at the entries' range before they come: the chart finds the days it spans itself.
    const auto writer = options.format == u"html"_s ? makeHtmlPage(out, options, first, last, true)
                                                    : makeWriter(options.format, out, options, first, last);
    writer->begin();
    read([&writer](const Entry& e) { writer->entry(e); });
    writer->end();
    out.flush();
    return out.replaced();
}

} // namespace velmora::report

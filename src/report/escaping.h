// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/output.h"

#include <QString>
#include <QStringView>

namespace velmora::report {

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

// Markdown that shows one line of `text` as it is: characters that would start markup are escaped,
// and so is what would make the line a heading, a list item, a rule or a code block.
QString markdownLine(QStringView text);

// Text for HTML content or a quoted attribute value: &, <, > and " as entities.
inline QString htmlText(const QString& text) {
    return text.toHtmlEscaped();
}

// A note for an HTML element that keeps white space: markup characters as entities, every line
// break as one LF.
QString htmlNote(const QString& note);

// One CSV field (RFC 4180): quoted when it holds a comma, a quote, CR, LF, a semicolon or a TAB, its
// quotes doubled.
void writeCsvField(Utf8Writer& out, QStringView text);

// One JSON string, quotes included: quotes, backslashes and control characters escaped, DEL too, so
// a line holds no control character raw for a tool that reads it as text.
void writeJsonString(Utf8Writer& out, QStringView text);

} // namespace velmora::report

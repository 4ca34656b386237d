// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/escaping.h"
#include "common/mutant.h"

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace velmora::report {

QString markdownLine(QStringView text) {
    QString out;
    out.reserve(text.size() + 8);
    qsizetype i = 0;
    // Leading spaces and TABs become character references, which Markdown keeps: four raw spaces
    // would make the line a code block, and fewer would simply be dropped.
    for (; i < text.size() && (text[i] == u' ' || text[i] == u'\t'); ++i) {
        out += text[i] == u' ' ? u"&#32;"_s : u"&#9;"_s;
    }
    // True only at the first character after the leading white space, the one place where -, + or
    // = can begin a list item, a rule or a heading's underline.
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
            out += VELMORA_MUTANT("report.markdown-unescaped") ? QString() : u"\\"_s;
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
                // The escape goes in only when everything written so far is digits: "12." becomes
                // "12\." but "v1." is left as it is.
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

QString htmlNote(const QString& note) {
    // Escaping leaves CR and LF alone, so the lines are found after it.
    const QString escaped = htmlText(note);
    QString out;
    out.reserve(escaped.size());
    bool firstLine = true;
    forEachLine(escaped, [&out, &firstLine](QStringView line) {
        if (!firstLine) {
            out += u'\n';
        }
        firstLine = false;
        out += line;
    });
    return out;
}

void writeCsvField(Utf8Writer& out, QStringView text) {
    const char16_t* const begin = text.utf16();
    const char16_t* const end = begin + text.size();
    const char16_t* p = begin;
    // A semicolon and a TAB are separators too to a spreadsheet's import, which ticks them by default.
    while (p < end && *p != u',' && *p != u'"' && *p != u'\r' && *p != u'\n' && *p != u';' && *p != u'\t') {
        ++p;
    }
    if (p == end) {
        out << text;
        return;
    }
    out << '"';
    const char16_t* start = begin;
    // Each run up to and including a quote is written, then one more quote, so a"b goes out as
    // "a""b".
    for (p = begin; p < end; ++p) {
        if (*p == u'"') {
            out << QStringView(start, p + 1) << '"';
            start = p + 1;
        }
    }
    out << QStringView(start, end) << '"';
}

void writeJsonString(Utf8Writer& out, QStringView text) {
    out << '"';
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Units that need no escape only extend the pending run; each escape first writes the run
        // before it as one slice.
        if (c >= 0x20 && c != 0x7f && c != u'"' && c != u'\\') {
            continue;
        }
        out << text.sliced(start, i - start);
        start = i + 1;
        switch (c) {
        case u'"':
            out.ascii("\\\"");
            break;
        case u'\\':
            out.ascii("\\\\");
            break;
        case u'\n':
            out.ascii("\\n");
            break;
        case u'\r':
            out.ascii("\\r");
            break;
        case u'\t':
            out.ascii("\\t");
            break;
        default: {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out.ascii(escaped);
        }
        }
    }
    out << text.sliced(start) << '"';
}

} // namespace velmora::report

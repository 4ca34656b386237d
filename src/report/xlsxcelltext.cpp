// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/xlsxcelltext.h"

#include "common/surrogates.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace velmora::report::xlsx {

namespace {

// The width is counted in digits; a line of words holds more characters than that, letters and
// spaces being narrower. Printed, a 100-digit line holds about 125 of a note's characters: a little
// fewer are counted, so a row is never too short for its note.
constexpr double kLineCharacters = kNoteWidth * 1.15;

// Nothing to rewrite or check: one pass over the text, as almost every note and theme needs.
bool isPlain(QStringView text) {
    return std::none_of(text.cbegin(), text.cend(),
                        [](QChar c) { return c == u'\r' || c == u'_' || c.isNull() || c.isSurrogate(); });
}

QByteArray encode(QStringView text, qint64& replaced) {
    if (text.isValidUtf16()) {
        return text.toUtf8();
    }
    QString fixed;
    fixed.reserve(text.size());
    const char16_t* const end = text.utf16() + text.size();
    for (const char16_t* p = text.utf16(); p < end;) {
        fixed += QStringView(QChar::fromUcs4(nextCharacter(p, end, replaced)));
    }
    return fixed.toUtf8();
}

} // namespace

double noteLines(QStringView note) {
    double lines = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= note.size(); ++i) {
        const bool end = i == note.size();
        if (!end && note.at(i) != u'\r' && note.at(i) != u'\n') {
            continue;
        }
        lines += std::max(1.0, std::ceil(static_cast<double>(i - start) / kLineCharacters));
        if (!end && note.at(i) == u'\r' && i + 1 < note.size() && note.at(i + 1) == u'\n') {
            ++i; // CR LF is one break
        }
        start = i + 1;
    }
    return lines;
}

QByteArray cellUtf8(QStringView text, qint64& replaced) {
    if (isPlain(text)) {
        return text.toUtf8();
    }
    if (text.contains(u'\r') || text.contains(u"_x"_s) || text.contains(QChar(0))) {
        static const QRegularExpression escapeLike(u"_(x[0-9A-Fa-f]{4}_)"_s);
        QString plain = text.toString();
        plain.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
        plain.replace(escapeLike, u"_x005F_\\1"_s);
        plain.replace(QChar(0), u"_x0000_"_s);
        return encode(plain, replaced);
    }
    return encode(text, replaced);
}

} // namespace velmora::report::xlsx

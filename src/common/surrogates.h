// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QStringView>

// Text is kept in UTF-16: a character past U+FFFF is two units, a surrogate pair, and a unit of
// one pair alone is no character at all.
namespace velmora {

// How many of `text`'s first `length` units a cut there keeps: one fewer when the cut would fall
// between the two halves of a pair, so that neither side holds half a character.
inline qsizetype pairSafeLength(QStringView text, qsizetype length) {
    const bool splitsPair =
        length > 0 && length < text.size() && text[length - 1].isHighSurrogate() && text[length].isLowSurrogate();
    return splitsPair ? length - 1 : length;
}

// The character that starts at `p` (before `end`), moving `p` past it: the two halves of a pair
// make one, and a surrogate that is half of no pair becomes U+FFFD, counted in `replaced`, since
// no encoding can write it.
inline char32_t nextCharacter(const char16_t*& p, const char16_t* end, qint64& replaced) {
    const char16_t unit = *p++;
    if (!QChar::isSurrogate(unit)) {
        return unit;
    }
    if (QChar::isHighSurrogate(unit) && p < end && QChar::isLowSurrogate(*p)) {
        return QChar::surrogateToUcs4(unit, *p++);
    }
    ++replaced;
    return QChar::ReplacementCharacter;
}

} // namespace velmora

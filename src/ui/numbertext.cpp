// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/numbertext.h"

#include <climits>

namespace velmora::ui {

namespace {

// Gives the character's value as an ASCII hexadecimal digit, or -1 when it is no such digit or not
// below `base`: 'a' in base 10 is 10, so -1.
int digitValue(QChar c, int base) {
    const char16_t u = c.unicode();
    int digit = -1;
    if (u >= u'0' && u <= u'9') {
        digit = u - u'0';
    } else if (u >= u'a' && u <= u'f') {
        digit = u - u'a' + 10;
    } else if (u >= u'A' && u <= u'F') {
        digit = u - u'A' + 10;
    }
    return digit < base ? digit : -1;
}

} // namespace

// Only ASCII digits count: QString::toInt() would also take blanks around the number and other
// scripts' digits.
std::optional<int> numberFromText(QStringView text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // Empty text, a sign alone or a prefix alone such as "-$" gives nothing.
    if (i == text.size()) {
        return std::nullopt;
    }
    // A negative number may reach 2147483648, one more than a positive one.
    const qint64 limit = negative ? -qint64(INT_MIN) : qint64(INT_MAX);
    qint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = digitValue(text[i], base);
        if (digit < 0) {
            return std::nullopt;
        }
        magnitude = magnitude * base + digit;
        // Checked after every digit, the magnitude stays at most 2^31, so the next multiply never
        // overflows the 64 bits.
        if (magnitude > limit) {
            return std::nullopt;
        }
    }
    // For "-$80000000" the magnitude 2147483648 negates to INT_MIN, which fits.
    return static_cast<int>(negative ? -magnitude : magnitude);
}

int fieldValueFromText(QStringView text, int minValue) {
    return numberFromText(text).value_or(minValue);
}

} // namespace velmora::ui

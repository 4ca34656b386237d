// SPDX-License-Identifier: GPL-3.0-or-later
// The number fields' text rule: never crashes; a text reads as the number a plain reading of it
// gives (checked against std::from_chars), else as the field's minimum; every int written in any
// of the accepted forms reads back as itself.
#include "fuzzinput.h"
#include "ui/numbertext.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

using velmora::fuzz::Input;
using velmora::ui::fieldValueFromText;
using velmora::ui::numberFromText;

namespace {

// The rule read the other way round: split off sign and prefix, let the standard library convert.
std::optional<int> reference(const QString& text) {
    std::string s;
    for (const QChar c : text) {
        if (c.unicode() > 127) {
            return std::nullopt;
        }
        s += static_cast<char>(c.unicode());
    }
    std::size_t i = 0;
    const bool negative = !s.empty() && s[0] == '-';
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        i = 1;
    }
    int base = 10;
    if (s.compare(i, 1, "$") == 0) {
        base = 16;
        i += 1;
    } else if (s.compare(i, 2, "0x") == 0 || s.compare(i, 2, "0X") == 0) {
        base = 16;
        i += 2;
    }
    const std::string digits = s.substr(i);
    // from_chars takes a sign of its own; the rule takes none after the prefix.
    if (digits.empty() || digits[0] == '-' || digits[0] == '+') {
        return std::nullopt;
    }
    unsigned long long magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    const long long value = negative ? -static_cast<long long>(std::min(magnitude, 1ULL << 40))
                                     : static_cast<long long>(std::min(magnitude, 1ULL << 40));
    if (value < INT32_MIN || value > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

QString hex(int value, const QString& prefix, bool upper) {
    const long long v = value;
    const QString digits = QString::number(v < 0 ? -v : v, 16);
    return (v < 0 ? QStringLiteral("-") : QString()) + prefix + (upper ? digits.toUpper() : digits);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    switch (in.byte() % 2) {
    case 0: {
        const int minValue = in.int32();
        const QString text = in.rest();
        const std::optional<int> got = numberFromText(text);
        const std::optional<int> expected = reference(text);
        FUZZ_ASSERT(got == expected, "text '%s': read %s, expected %s", qUtf8Printable(text),
                    got ? std::to_string(*got).c_str() : "nothing",
                    expected ? std::to_string(*expected).c_str() : "nothing");
        FUZZ_ASSERT(fieldValueFromText(text, minValue) == (got ? *got : minValue), "text '%s', minimum %d",
                    qUtf8Printable(text), minValue);
        break;
    }
    default: {
        const int value = in.int32();
        const bool upper = in.byte() & 1;
        for (const QString& text : {QString::number(value), QStringLiteral("+") + QString::number(value).remove(u'-'),
                                    hex(value, QStringLiteral("$"), upper), hex(value, QStringLiteral("0x"), upper),
                                    hex(value, QStringLiteral("0X"), upper)}) {
            if (text.startsWith(u'+') && value < 0) {
                continue;
            }
            FUZZ_ASSERT(numberFromText(text) == value, "%d written as '%s' does not read back", value,
                        qUtf8Printable(text));
        }
        break;
    }
    }
    return 0;
}

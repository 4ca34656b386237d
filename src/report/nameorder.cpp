// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/nameorder.h"

#include <QLocale>

namespace velmora::report {

// The collation follows the report language and ignores letter case.
NameOrder::NameOrder(Language language)
    : collator_(QLocale(language == Language::Russian ? QLocale::Russian : QLocale::English)) {
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
}

bool NameOrder::operator()(const QString& a, const QString& b) const {
    const int order = collator_.compare(a, b);
    // Ties fall back to comparing UTF-16 code units, so "Anna" comes before "anna" because 'A'
    // (0x41) is below 'a' (0x61).
    return order != 0 ? order < 0 : a < b;
}

} // namespace velmora::report

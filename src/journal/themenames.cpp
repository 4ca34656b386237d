// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/themenames.h"

#include "store/fields.h"
#include "store/table.h"

#include <algorithm>
#include <limits>

namespace velmora::journal {

ThemeNames::ThemeNames(const store::TADOTable& table, const store::TWideStringField& name)
    // A list box counts its items in an int; rows past that could not be shown anyway.
    : name_(name),
      count_(static_cast<int>(std::min<std::size_t>(table.rowCount(), std::numeric_limits<int>::max() - 2))) {}

QString ThemeNames::text(int index) const {
    return index < 0 ? QString() : name_.textAt(static_cast<std::size_t>(index)).toString();
}

int ThemeNames::findPrefix(QStringView prefix, int from, Qt::CaseSensitivity cs) const {
    for (int i = std::max(from, 0); i < count_; ++i) {
        if (name_.textAt(static_cast<std::size_t>(i)).startsWith(prefix, cs)) {
            return i;
        }
    }
    return -1;
}

} // namespace velmora::journal

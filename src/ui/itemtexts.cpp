// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/itemtexts.h"

#include <algorithm>

namespace velmora::ui {

int ItemTexts::findPrefix(QStringView prefix, int from, Qt::CaseSensitivity cs) const {
    // A negative `from` starts at 0, and text() makes a copy of each item before it is compared.
    for (int i = std::max(from, 0); i < count(); ++i) {
        if (text(i).startsWith(prefix, cs)) {
            return i;
        }
    }
    return -1;
}

} // namespace velmora::ui

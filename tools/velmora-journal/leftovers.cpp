// SPDX-License-Identifier: GPL-3.0-or-later
#include "leftovers.h"

#include "common/localpath.h"
#include "store/workfile.h"

#include <QCoreApplication>

using namespace Qt::Literals::StringLiterals;

namespace velmora::tool {

void removeLeftoversIn(const QString& folder, QTextStream& err) {
    // Each path store::removeLeftovers reports as removed gets its own line on `err`, shown
    // through shownPath; when it removes nothing, nothing is written.
    for (const QString& removed : store::removeLeftovers(folder)) {
        err << u"velmora-journal: "_s
            << QCoreApplication::translate("Tool", "removed '%1', left behind by an import or init that was stopped")
                   .arg(shownPath(removed))
            << u'\n';
    }
}

} // namespace velmora::tool

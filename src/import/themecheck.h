// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "access/accessfile.h"
#include "import/importreport.h"

#include <QStringList>

#include <vector>

namespace velmora::importing {

// Refuses themes that cannot be brought across as they are: no id, a repeated id, a name longer
// than the journal allows. With `truncateNames` a long name is shortened instead and counted in
// `tally`. Returns what stops the import, a sentence for each theme, naming the file (`fileName`,
// as messages show it), the table and the row; nothing when all can go.
QStringList checkThemes(std::vector<access::Theme>& themes, bool truncateNames, const QString& fileName, Tally& tally);

} // namespace velmora::importing

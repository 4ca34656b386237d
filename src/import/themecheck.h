// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "access/accessfile.h"
#include "import/importreport.h"

#include <QTextStream>

#include <vector>

namespace velmora::importing {

// Refuses themes that cannot be brought across as they are: no id, a repeated id, a name longer
// than the journal allows. With `truncateNames` a long name is shortened instead and counted in
// `tally`. Returns false after writing to `err` one line for each theme that stops the import,
// naming the file (`fileName`, as messages show it), the table and the row.
bool checkThemes(std::vector<access::Theme>& themes, bool truncateNames, const QString& fileName, Tally& tally,
                 QTextStream& err);

} // namespace velmora::importing

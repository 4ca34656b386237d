// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "access/accessfile.h"
#include "import/importreport.h"

#include <QTextStream>

#include <vector>

namespace velmora::importing {

// Refuses themes that cannot be brought across as they are: no id, a repeated id, an id below 1
// where the ids are kept (`keepIds`), a name longer than the journal allows. With
// `truncateNames` a long name is shortened instead and counted in `tally`. Returns false after
// writing to `err` what stops the import.
bool checkThemes(std::vector<access::Theme>& themes, bool keepIds, bool truncateNames, Tally& tally, QTextStream& err);

} // namespace velmora::importing

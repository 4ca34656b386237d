#pragma once

#include "commands.h"
#include "report/period.h"

namespace velmora::tool {

// What report and export share: the words read, the journal opened read-only, the theme checked,
// the entries written to standard output or, for export, through a temporary file to FILE.
int runRead(const QStringList& args, Streams io, report::Command command, const QString& usage);

} // namespace velmora::tool

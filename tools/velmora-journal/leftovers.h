// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTextStream>

namespace velmora::tool {

// Removes from `folder` what inits and imports that were stopped left behind (see
// store::removeLeftovers), saying on `err` what went. Run before a new journal is made there:
// a leftover is no use to anyone, whether or not the command then succeeds.
void removeLeftoversIn(const QString& folder, QTextStream& err);

} // namespace velmora::tool

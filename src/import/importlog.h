// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/sqlite.h"

#include <QString>

#include <optional>

namespace velmora::importing {

// The journal's own list of what it took in (its table Imports), so that the same content is
// not imported twice by mistake.

// "'name' on date" for the first earlier import of content with this SHA-256, if there was one.
std::optional<QString> earlierImport(sqlite::Database& db, const QString& sha256);

// Records an import, making the list first when the journal has none yet. Runs in the import's
// transaction, so the record goes with the rows or not at all.
void recordImport(sqlite::Database& db, const QString& sha256, const QString& fileName, qint64 themes, qint64 entries);

} // namespace velmora::importing

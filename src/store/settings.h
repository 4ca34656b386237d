// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/sqlite.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

// The journal's own named values (its table Settings): read by anyone, written only together
// and in one transaction, so a journal never holds half of a change.
namespace velmora::store {

// The value stored under `name`, or nothing when the journal holds none or has no Settings table.
std::optional<QString> readSetting(sqlite::Database& db, const QString& name);

// Stores every (name, value) pair in the journal at `path`, replacing earlier values, and makes
// the Settings table first when the journal lacks it; all in one transaction. Throws Error.
void writeSettings(const QString& path, const std::vector<std::pair<QString, QString>>& values);

} // namespace velmora::store

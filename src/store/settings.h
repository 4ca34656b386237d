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

// How far a write of settings must survive a power cut. Either way it is whole or not there at all.
enum class SettingsDurability {
    Committed, // there once the call returns, as an entry is
    Atomic,    // may come back as it was before, for values a later run can work out again
};

// Stores every (name, value) pair in the journal at `path`, replacing earlier values, and makes
// the Settings table first when the journal lacks it; all in one transaction. Throws Error.
void writeSettings(const QString& path, const std::vector<std::pair<QString, QString>>& values,
                   SettingsDurability durability = SettingsDurability::Committed);

} // namespace velmora::store

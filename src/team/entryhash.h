// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What the server keeps of an entry's content, to tell a second copy of the same entry from a
// different entry under the same key.
namespace velmora::team {

struct EntryContent {
    std::optional<QString> day;       // YYYY-MM-DD
    std::optional<qint64> localTheme; // the theme's id in its journal
    std::optional<QString> theme;     // the theme's name then: sent, not hashed
    std::optional<QString> note;
};

// SHA-256 over the day, the theme's local id (as decimal text) and the note, each part tagged so
// that a missing value, an empty one and a value that reads like the next part's never hash
// alike. The theme's name is left out: a theme renamed in the journal leaves its entries as they
// were pushed, rather than making a new version of each. The server computes the same when it
// upgrades a team made by the first release (see serverschema.cpp).
QByteArray entryHash(const EntryContent& content);

} // namespace velmora::team

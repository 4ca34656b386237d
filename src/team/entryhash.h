// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What the server keeps of an entry's content, to tell a second copy of the same entry from a
// different entry under the same key.
namespace velmora::team {

struct EntryContent {
    std::optional<QString> day;   // YYYY-MM-DD
    std::optional<QString> theme; // the theme's name
    std::optional<QString> note;
};

// SHA-256 over the content, each part tagged so that a missing value, an empty one and a value
// that reads like the next part's never hash alike.
QByteArray entryHash(const EntryContent& content);

} // namespace velmora::team

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/sqlite.h"

#include <QString>

#include <optional>

// A journal's place in a team: the server it pushes to and its own id there, both kept in the
// journal's settings.
namespace velmora::team {

struct Membership {
    QString address;   // a libpq connection URI or keyword string, without a password
    QString journalId; // a UUID, the same for every push of this journal
};

// What the journal says; nothing when it has not joined a team.
std::optional<Membership> readMembership(sqlite::Database& journal);

// Records `address` in the journal at `path` and gives the journal an id when it has none, or a
// new one with `newId` (a copied journal must not push under its original's id). Returns the id.
// The address must have passed checkAddress. Throws Error.
QString recordMembership(const QString& path, const QString& address, bool newId);

} // namespace velmora::team

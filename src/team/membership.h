// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/sqlite.h"
#include "team/pq.h"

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

// The id the journal at `path` joins with: its own when it has one, else (or with `newId`: a
// copied journal must not push under its original's id) a new one. Changes nothing. Throws Error.
QString joiningId(const QString& path, bool newId);

// Records `address` and `journalId` in the journal at `path`. The address must have passed
// checkAddress, and the server must have accepted the journal (claimJournal). Throws Error.
void recordMembership(const QString& path, const QString& address, const QString& journalId);

// Makes the journal `journalId` this member's on the server when nobody holds it yet; throws
// ETeamError, saying whose it is, when it belongs to another member.
void claimJournal(PgConnection& server, const QString& journalId);

} // namespace velmora::team

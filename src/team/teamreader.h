// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "team/pq.h"

#include <QString>

#include <functional>
#include <optional>

// Reads the team's entries back from the server, for reports.
namespace velmora::team {

struct TeamEntry {
    QString person;
    qint64 localId = 0;
    QString day; // null for an entry without a day
    std::optional<qint64> themeId;
    std::optional<QString> themeName;
    QString note;
    QString journalId;
    // When the latest version arrived (UTC, ISO 8601), for an entry changed after its first push.
    std::optional<QString> changedAt;
};

struct TeamSelection {
    QString from; // YYYY-MM-DD, inclusive
    QString to;
    bool undated = false;          // also the entries without a day, after the others
    std::optional<QString> person; // only this person's entries
};

// True when the server holds a theme of exactly this name.
bool teamHasTheme(PgConnection& server, const QString& name);

// True when the team has a member of exactly this name: one with a journal or an entry.
bool teamHasPerson(PgConnection& server, const QString& name);

// Calls `sink` for the latest version of each selected entry, by day (undated last), then person,
// then journal and id.
// Rows come through a cursor a thousand at a time, so memory stays flat in the team's size, in
// one read-only transaction: the result is the team journal at one moment. Throws ETeamError.
void readTeam(PgConnection& server, const TeamSelection& selection, const std::function<void(const TeamEntry&)>& sink);

} // namespace velmora::team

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
};

struct TeamSelection {
    QString from; // YYYY-MM-DD, inclusive
    QString to;
    bool undated = false;          // also the entries without a day, after the others
    std::optional<QString> person; // only this person's entries
};

// True when the server holds a theme of exactly this name.
bool teamHasTheme(PgConnection& server, const QString& name);

// Calls `sink` for each selected entry, by day (undated last), then person, then journal and id.
// Rows come through a cursor a thousand at a time, so memory stays flat in the team's size, in
// one read-only transaction: the result is the team journal at one moment. Throws ETeamError.
void readTeam(PgConnection& server, const TeamSelection& selection, const std::function<void(const TeamEntry&)>& sink);

} // namespace velmora::team

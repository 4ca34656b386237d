// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "team/entryhash.h"
#include "team/pq.h"

#include <QJsonArray>
#include <QString>

#include <optional>
#include <vector>

// An entry as a push sends it: what the server can keep of it, and a batch of them inserted on
// the server. Used by push.cpp only.
namespace velmora::team {

struct LocalEntry {
    qint64 id = 0;
    QString lineage;
    EntryContent content;
    QByteArray hash;
    qint64 version = 1; // the version it goes as
    qint64 bytes = 0;   // what it adds to a batch, at most
};

// Text PostgreSQL keeps exactly: valid UTF-16 without NUL, which its text type has no room for.
bool storable(const QString& text);

// Bytes a text takes in a batch at most: UTF-8, every character escaped as JSON may escape it.
qint64 batchBytes(const std::optional<QString>& text);

QString jsonText(const QJsonArray& array);

// Inserts `entries` into the team's entries under `journalId`, each key taken at most once
// (ON CONFLICT DO NOTHING); the result holds the line and local id of each row added. `round`
// counts the tries of one batch in one transaction, from 0. Throws ETeamError.
PgResult insertRows(PgConnection& server, const QString& journalId, const std::vector<const LocalEntry*>& entries,
                    int round);

} // namespace velmora::team

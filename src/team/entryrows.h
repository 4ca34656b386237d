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

// A batch's first try goes in two steps, so that the program works on the next batch while the
// server inserts this one: batchRows makes the rows to send (empty for a few, which go in the
// INSERT itself), startRows sends them and their INSERT, and finishRows waits for it. A few rows
// are inserted by startRows at once, which returns their result; otherwise finishRows gives it
// (none when every row went in), and nothing else may go on the connection in between. A result
// holds the line and local id of each row added; a key the server holds already is skipped.
// Throw ETeamError.
QByteArray batchRows(const std::vector<const LocalEntry*>& entries);
std::optional<PgResult> startRows(PgConnection& server, const QString& journalId,
                                  const std::vector<const LocalEntry*>& entries, const QByteArray& rows);
std::optional<PgResult> finishRows(PgConnection& server, const QString& journalId);

// Inserts `entries` again in the transaction that tried them first, each key taken at most once
// (ON CONFLICT DO NOTHING); the result as above. Throws ETeamError.
PgResult insertRows(PgConnection& server, const QString& journalId, const std::vector<const LocalEntry*>& entries);

} // namespace velmora::team

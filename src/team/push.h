// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>
#include <vector>

// Sends a journal's themes and entries that the team server lacks.
namespace velmora::team {

// How many rows go in one server transaction: a failure costs at most this much work again.
inline constexpr int kPushBatch = 10000;
// And how many bytes of text at most, far below the server's limit for one value (1 GB), which
// the batch is sent as: a thousand long notes still go, a batch at a time.
inline constexpr qint64 kPushBatchBytes = 64 * 1024 * 1024;

struct PushResult {
    qint64 entries = 0;      // entries the server took from this push
    qint64 themes = 0;       // themes the server took from this push
    qint64 versions = 0;     // entries changed since their push, sent as new versions
    qint64 alreadyThere = 0; // entries the server held already, with the same content
    // Local ids of entries the server cannot hold as they are (a text with a NUL character or a
    // broken UTF-16 sequence, a day before year 1). Never sent.
    std::vector<qint64> unstorable;
    std::vector<QString> unstorableThemes; // theme names the server cannot hold, as they are
    qint64 lastId = 0;                     // the highest local id the push read, or the last push covered
    QString journalId;                     // the journal id it pushed under
    bool compared = false;                 // the whole journal was compared with the server
    // The digest of the journal's theme names this push found (see PushRecord::themesDigest).
    QString themesDigest;
};

// Pushes the journal at `path`, which must have joined a team. The journal is read a short query
// at a time, so the window goes on adding meanwhile; it is written only to remember a restore it
// records (see lineage.h). Each batch is one server transaction, and entries are keyed by
// (journal id, line, local id, version), so a push cut anywhere and run again sends each entry
// once; an entry changed since its push goes as its next version. `stop` is called between batches and throws to end
// the push. `progress` holds what was pushed so far, also when the push throws. Throws Error.
// `verify` compares the whole journal with the server, as the push does by itself when the last
// push under this journal id is not remembered, after a restore, and once a day.
void push(const QString& path, PushResult& progress, const std::function<void()>& stop = {}, bool verify = false);

} // namespace velmora::team

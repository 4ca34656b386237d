// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>
#include <vector>

// Sends a journal's themes and entries that the team server lacks.
namespace velmora::team {

// How many rows go in one server transaction: a failure costs at most this much work again.
inline constexpr int kPushBatch = 1000;

struct PushResult {
    qint64 entries = 0;      // entries the server took from this push
    qint64 themes = 0;       // themes the server took from this push
    qint64 alreadyThere = 0; // entries the server held already, with the same content
    // Local ids of entries whose key the server holds with other content or under another
    // person: a copied or restored journal reusing its ids. Never sent.
    std::vector<qint64> conflicts;
    // Local ids of entries the server cannot hold as they are (a text with a NUL character or a
    // broken UTF-16 sequence, a day before year 1). Never sent.
    std::vector<qint64> unstorable;
    std::vector<QString> unstorableThemes; // theme names the server cannot hold, as they are
};

// Pushes the journal at `path`, which must have joined a team. The journal is only read, a short
// query at a time, so the window goes on adding meanwhile. Each batch is one server transaction,
// and entries are keyed by (journal id, local id), so a push cut anywhere and run again sends
// each entry once. `stop` is called between batches and throws to end the push. `progress` holds
// what was pushed so far, also when the push throws. Throws Error.
void push(const QString& path, PushResult& progress, const std::function<void()>& stop = {});

} // namespace velmora::team

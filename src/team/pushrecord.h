// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/sqlite.h"

#include <QSet>
#include <QString>

#include <utility>
#include <vector>

// What the journal remembers of its pushes (its Settings), for 'team status' and the timer.
namespace velmora::team {

struct PushRecord {
    QString lastAt;           // when the last push ended, UTC, ISO 8601; empty: never
    QString lastFailure;      // its message when it failed; empty when it succeeded
    qint64 pushedThrough = 0; // the highest local id the last successful push covered
    QString pushedJournal;    // the journal id it pushed under
    QString verifiedAt;       // when a push last compared the whole journal with the server
    // How many of the entries up to pushedThrough the server holds (those it cannot keep left
    // out); -1 when not known, as in a journal pushed before it was kept. Kept so that a push of
    // a few new entries does not count the whole journal.
    qint64 pushedCount = -1;
    // A digest of every theme name the last successful push found in the journal, all of them
    // then on the server: while it stays the same, the next push sends only its entries' themes.
    QString themesDigest;
    // Why the timer's pushes stop until one run by hand succeeds; empty when they go on.
    QString held;
    bool failureNotified = false;        // a failure was shown to the person, and has not cleared
    QSet<qint64> unstorableReported;     // entries the server cannot keep, already reported
    qint64 unstorableThemesReported = 0; // how many themes the server cannot keep were reported
};

PushRecord readPushRecord(sqlite::Database& journal);

// Stores every part of `record` in the journal at `path`, in one transaction. Throws Error.
void writePushRecord(const QString& path, const PushRecord& record);

// The settings that make the next push compare the whole journal with its server: written with every
// new membership, since what one server holds says nothing of what another does.
std::vector<std::pair<QString, QString>> pushPointForgotten();

} // namespace velmora::team

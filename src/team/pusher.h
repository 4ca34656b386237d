// SPDX-License-Identifier: GPL-3.0-or-later
// The push, inside the team layer: one Pusher per push, its work in three files: what the server
// lacks, compared and read from the journal (push.cpp), the themes (pushthemes.cpp), and the
// batches that carry entries to the server (pushbatches.cpp).
#pragma once

#include "team/entryrows.h"
#include "team/lineage.h"
#include "team/pq.h"
#include "team/push.h"
#include "team/pushrecord.h"

#include "store/sqlite.h"

#include <QCryptographicHash>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velmora::team::pushing {

// Entries are compared with the server's a range of local ids at a time: the server sends one
// digest per range of each line, aggregated over the hashes of the latest versions it keeps, and
// only a range whose digest differs from the journal's has its entries' hashes fetched. A push of
// a few new entries onto a large journal so fetches one range, not a hash for every entry.
constexpr qint64 kDigestRange = 1000;

// The server's latest version of one of our entries.
struct Held {
    QByteArray hash; // raw, as entryHash gives it
    qint64 version = 0;
};

using Key = std::pair<QString, qint64>; // a line and a local id, or a line and a range

class Pusher {
public:
    Pusher(const QString& path, PushResult& result, const std::function<void()>& stop, bool verify)
        : path_(path), result_(result), stop_(stop), verify_(verify) {}

    void run();

private:
    // push.cpp: what the server lacks
    void readDigests(PgConnection& server);
    void readHeld(PgConnection& server, const Key& range);
    qint64 countPushed(const PushRecord& record);
    void pushEntries(PgConnection& server, qint64 after);
    void closeRange(PgConnection& server);
    void queue(LocalEntry&& entry);
    std::vector<LocalEntry> readChunk(qint64 after);
    bool prepare(LocalEntry& entry);
    bool lacking(LocalEntry& entry);
    void checkStop();
    // pushthemes.cpp
    void pushAllThemes(PgConnection& server, const QString& pushedDigest);
    void sendThemes(PgConnection& server, const QStringList& names);
    void noteUnstorableTheme(const QString& name);
    // pushbatches.cpp
    void sendReady(PgConnection& server, bool all);
    void finishBatch(PgConnection& server);
    void settleBatch();
    void sendEntries(PgConnection& server, std::vector<const LocalEntry*> entries, std::optional<PgResult> added);

    const QString& path_;
    PushResult& result_;
    const std::function<void()>& stop_;
    const bool verify_;
    QString journalId_;
    Lineages lineages_;
    // The statement goes before the connection it was made on.
    std::optional<sqlite::Database> journal_;
    std::unique_ptr<sqlite::Statement> chunk_;
    QHash<Key, QByteArray> digests_;
    // The range being read, its entries and their digest so far.
    Key range_{QString(), -1};
    std::vector<LocalEntry> rangeEntries_;
    QCryptographicHash rangeDigest_{QCryptographicHash::Sha256};
    // Entries the server lacks, waiting for a batch, and the bytes they take.
    std::vector<LocalEntry> toSend_;
    qint64 toSendBytes_ = 0;
    // The server's latest versions of the entries being judged one by one.
    QHash<Key, Held> held_;
    // A batch in its transaction, its rows sent: its entries (which stay where they are), and the
    // INSERT's result when it came at once (a few rows).
    struct Batch {
        std::vector<LocalEntry> entries;
        std::vector<const LocalEntry*> pointers;
        std::optional<PgResult> added;
    };
    std::unique_ptr<Batch> sent_;
    QSet<QString> sentThemes_;
    QStringList pendingNames_;
    qint64 pendingThemes_ = 0;
    qint64 pendingEntries_ = 0;
    qint64 pendingVersions_ = 0;
    qint64 pendingThere_ = 0;
};

} // namespace velmora::team::pushing

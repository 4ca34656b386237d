// SPDX-License-Identifier: GPL-3.0-or-later
#include "team/push.h"
#include "team/pusher.h"

#include "team/entryhash.h"
#include "team/entryrows.h"
#include "team/lineage.h"
#include "team/membership.h"
#include "team/pq.h"
#include "team/pushrecord.h"
#include "team/serverschema.h"

#include "common/day.h"
#include "store/journalfile.h"
#include "store/schema.h"
#include "store/settings.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QScopeGuard>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace velmora::team {

namespace pushing {

namespace {

using store::schema::Events;
using store::schema::Themes;

// What one entry adds to its range's digest; the server's digest query adds the same, in the
// same order: the local id as four bytes, most significant first, then the content hash.
void addToDigest(QCryptographicHash& digest, const LocalEntry& entry) {
    const auto id = static_cast<quint32>(entry.id);
    const char bytes[4] = {static_cast<char>(id >> 24), static_cast<char>(id >> 16), static_cast<char>(id >> 8),
                           static_cast<char>(id)};
    digest.addData(QByteArrayView(bytes, 4));
    digest.addData(entry.hash);
}

std::optional<QString> optionalText(const sqlite::Statement& stmt, int column) {
    if (stmt.isNull(column)) {
        return std::nullopt;
    }
    return stmt.text(column);
}

} // namespace

void Pusher::run() {
    // Opened once; each query below is its own short read, so no lock is held between them.
    journal_ = store::openJournalForReading(path_);
    const std::optional<Membership> membership = readMembership(*journal_);
    if (!membership) {
        throw ETeamError(QCoreApplication::translate(
                             "TeamPush", "The journal '%1' has joined no team: run 'velmora-journal team join URL "
                                         "FOLDER' first")
                             .arg(path_));
    }
    journalId_ = membership->journalId;
    bool restored = false;
    lineages_ = readLineages(*journal_, restored);
    PgConnection server(membership->address);
    checkServerSchema(server);
    claimJournal(server, journalId_);
    if (restored) {
        // Remembered before anything goes under the new line, so that a later restore record
        // (which replaces this one) cannot take it back.
        store::writeSettings(path_, {{QString::fromUtf16(kLineagesSetting), lineages_.toText()}});
    }
    // What the last push left on the server is remembered; the whole journal is compared with
    // the server only when something says it may differ there: asked to, a journal id not
    // pushed before, a restore, or a day since the last comparison (which finds notes
    // changed by hand after their push). Otherwise only the entries after it are read.
    const PushRecord record = readPushRecord(*journal_);
    const QDateTime verifiedAt = QDateTime::fromString(record.verifiedAt, Qt::ISODate);
    result_.journalId = journalId_;
    result_.compared = verify_ || restored || record.pushedJournal != journalId_ || record.pushedThrough <= 0 ||
                       !verifiedAt.isValid() || verifiedAt.secsTo(QDateTime::currentDateTimeUtc()) > 24 * 3600 ||
                       verifiedAt > QDateTime::currentDateTimeUtc();
    pushAllThemes(server, result_.compared ? QString() : record.themesDigest);
    if (result_.compared) {
        readDigests(server);
        pushEntries(server, 0);
    } else {
        result_.alreadyThere += record.pushedCount >= 0 ? record.pushedCount : countPushed(record);
        result_.lastId = record.pushedThrough;
        pushEntries(server, record.pushedThrough);
    }
}

// The server's digest of each range of local ids, in each line, where it holds entries of
// this journal: over the latest version of each entry.
void Pusher::readDigests(PgConnection& server) {
    PgTransaction transaction(server, u"BEGIN READ ONLY"_s);
    // Where the rows must be sorted, in memory rather than through a file, for any journal up
    // to a few hundred thousand entries.
    server.exec(u"SET LOCAL work_mem = '32MB'"_s);
    const PgResult rows = server.exec(
        u"SELECT lineage, local_id / $2::integer AS range, "
        u"encode(sha256(string_agg(int4send(local_id) || content_hash, ''::bytea ORDER BY local_id)), 'hex') "
        u"FROM (SELECT DISTINCT ON (lineage, local_id) lineage, local_id, content_hash FROM velmora.entries "
        u"WHERE journal_id = $1::uuid ORDER BY lineage, local_id, version DESC) AS e GROUP BY 1, 2"_s,
        {journalId_, QString::number(kDigestRange)});
    for (int row = 0; row < rows.rows(); ++row) {
        digests_.insert(Key{rows.text(row, 0), rows.integer(row, 1)}, QByteArray::fromHex(rows.bytes(row, 2)));
    }
    transaction.commit();
}

// The server's latest versions of this journal's entries in one range of a line.
void Pusher::readHeld(PgConnection& server, const Key& range) {
    held_.clear();
    const PgResult rows = server.exec(
        u"SELECT DISTINCT ON (local_id) local_id, version, encode(content_hash, 'hex') FROM velmora.entries "
        u"WHERE journal_id = $1::uuid AND lineage = $2 AND local_id BETWEEN $3::integer AND $4::integer "
        u"ORDER BY local_id, version DESC"_s,
        {journalId_, range.first, QString::number(range.second * kDigestRange),
         QString::number(std::min<qint64>((range.second + 1) * kDigestRange - 1, INT32_MAX))});
    for (int row = 0; row < rows.rows(); ++row) {
        held_.insert(Key{range.first, rows.integer(row, 0)},
                     Held{QByteArray::fromHex(rows.bytes(row, 2)), rows.integer(row, 1)});
    }
}

// The entries up to the last push's point that the server holds, counted in the journal, for
// a push record kept before it remembered their count.
qint64 Pusher::countPushed(const PushRecord& record) {
    // All of them less those after it: counting all is a walk over the smallest index's
    // pages, and those after it are few, where counting those up to it reads every row.
    sqlite::Statement held(*journal_, u"SELECT (SELECT count(*) FROM %1) - (SELECT count(*) FROM %1 "
                                      u"WHERE %2 > ?1)"_s.arg(Events::table, Events::id));
    held.bindInteger(1, record.pushedThrough);
    qint64 count = held.step() ? held.int64(0) : 0;
    // Those the server cannot keep were reported, and are not there.
    for (const qint64 id : record.unstorableReported) {
        count -= id <= record.pushedThrough ? 1 : 0;
    }
    return count;
}

// Entries after `after`: each judged by its range's digest when the journal is compared, else
// sent (one the server holds after all is judged as it comes back, in sendEntries).
void Pusher::pushEntries(PgConnection& server, qint64 after) {
    for (;;) {
        checkStop();
        std::vector<LocalEntry> chunk = readChunk(after);
        if (chunk.empty()) {
            break;
        }
        after = chunk.back().id;
        result_.lastId = after;
        for (LocalEntry& entry : chunk) {
            if (!prepare(entry)) {
                continue;
            }
            if (!result_.compared) {
                queue(std::move(entry));
                continue;
            }
            const Key range{entry.lineage, entry.id / kDigestRange};
            if (range != range_) {
                closeRange(server);
                range_ = range;
            }
            addToDigest(rangeDigest_, entry);
            rangeEntries_.push_back(std::move(entry));
        }
        sendReady(server, false);
    }
    closeRange(server);
    sendReady(server, true);
}

// Judges the entries of the range just read: all there when the digests agree, all new
// when the server holds none of the range, else each by its hash.
void Pusher::closeRange(PgConnection& server) {
    if (rangeEntries_.empty()) {
        return;
    }
    const auto digest = digests_.constFind(range_);
    if (digest == digests_.cend()) {
        for (LocalEntry& entry : rangeEntries_) {
            queue(std::move(entry));
        }
    } else if (*digest == rangeDigest_.result()) {
        result_.alreadyThere += static_cast<qint64>(rangeEntries_.size());
    } else {
        finishBatch(server); // the connection takes one statement at a time
        readHeld(server, range_);
        for (LocalEntry& entry : rangeEntries_) {
            if (lacking(entry)) {
                queue(std::move(entry));
            }
        }
    }
    rangeEntries_.clear();
    rangeDigest_.reset();
}

void Pusher::queue(LocalEntry&& entry) {
    toSendBytes_ += entry.bytes;
    toSend_.push_back(std::move(entry));
}

// Reads the next entries after `after`, one short query that holds no lock past its end.
std::vector<LocalEntry> Pusher::readChunk(qint64 after) {
    if (!chunk_) {
        chunk_ = std::make_unique<sqlite::Statement>(
            *journal_,
            u"SELECT e.%1, e.%2, e.%3, e.%4, t.%5 FROM %6 AS e LEFT JOIN %7 AS t ON t.%8 = e.%2 "
            u"WHERE e.%1 > ?1 ORDER BY e.%1 LIMIT %9"_s
                .arg(Events::id, Events::theme, Events::date, Events::note, Themes::name, Events::table, Themes::table,
                     Themes::id)
                .arg(kPushBatch),
            true);
    }
    sqlite::Statement& stmt = *chunk_;
    // Reset at once, which ends the read and lets a writer in.
    const auto rewind = qScopeGuard([&stmt] { stmt.reset(); });
    stmt.bindInteger(1, after);
    std::vector<LocalEntry> chunk;
    while (stmt.step()) {
        LocalEntry entry;
        entry.id = stmt.int64(0);
        if (!stmt.isNull(1)) {
            entry.content.localTheme = stmt.int64(1);
        }
        entry.content.day = optionalText(stmt, 2);
        entry.content.note = optionalText(stmt, 3);
        entry.content.theme = optionalText(stmt, 4);
        chunk.push_back(std::move(entry));
    }
    return chunk;
}

// Hashes the entry; false (and counted) when the server cannot hold it as it is.
bool Pusher::prepare(LocalEntry& entry) {
    const auto& c = entry.content;
    // The server's date type holds every day of the journal's calendar.
    const bool dayOk = !c.day || Day::parse(*c.day);
    const bool localThemeOk = !c.localTheme || (*c.localTheme >= INT32_MIN && *c.localTheme <= INT32_MAX);
    if (!dayOk || !localThemeOk || entry.id > INT32_MAX || entry.id < 1 || (c.theme && !storable(*c.theme)) ||
        (c.note && !storable(*c.note))) {
        result_.unstorable.push_back(entry.id);
        return false;
    }
    entry.lineage = lineages_.of(entry.id);
    entry.hash = entryHash(c);
    entry.bytes = 200 + batchBytes(c.note) + batchBytes(c.theme) + batchBytes(entry.lineage);
    return true;
}

// True when the server lacks the entry or holds an older version of it (the version it goes
// as is then set); otherwise counts it as there.
bool Pusher::lacking(LocalEntry& entry) {
    const auto it = held_.constFind(Key{entry.lineage, entry.id});
    if (it == held_.cend()) {
        entry.version = 1;
        return true;
    }
    if (it->hash == entry.hash) {
        ++result_.alreadyThere;
        return false;
    }
    entry.version = it->version + 1;
    return true;
}

void Pusher::checkStop() {
    if (stop_) {
        stop_();
    }
}

} // namespace pushing

void push(const QString& path, PushResult& progress, const std::function<void()>& stop, bool verify) {
    pushing::Pusher(path, progress, stop, verify).run();
}

} // namespace velmora::team

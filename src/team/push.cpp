// SPDX-License-Identifier: GPL-3.0-or-later
#include "team/push.h"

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
#include <QJsonArray>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <deque>
#include <iterator>

using namespace Qt::Literals::StringLiterals;

namespace velmora::team {

namespace {

using store::schema::Events;
using store::schema::Themes;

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

using Key = std::pair<QString, qint64>; // a line and a local id, or a line and a range

class Pusher {
public:
    Pusher(const QString& path, PushResult& result, const std::function<void()>& stop, bool verify)
        : path_(path), result_(result), stop_(stop), verify_(verify) {}

    void run() {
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

private:
    // The server's digest of each range of local ids, in each line, where it holds entries of
    // this journal: over the latest version of each entry.
    void readDigests(PgConnection& server) {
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
    void readHeld(PgConnection& server, const Key& range) {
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
    qint64 countPushed(const PushRecord& record) {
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

    // Themes with no entry yet belong to the team as well; those entries use are sent again with
    // them. When the journal's names have the digest `pushedDigest`, every one of them reached
    // this server with an earlier push (its themes are never removed): none is sent again.
    void pushAllThemes(PgConnection& server, const QString& pushedDigest) {
        QStringList names;
        QCryptographicHash digest(QCryptographicHash::Sha256);
        {
            sqlite::Statement stmt(*journal_, u"SELECT %1 FROM %2 WHERE %1 IS NOT NULL ORDER BY %3"_s.arg(
                                                  Themes::name, Themes::table, Themes::id));
            while (stmt.step()) {
                names << stmt.text(0);
                // Length first, so that no two lists of names meet.
                const QByteArray bytes = names.back().toUtf8();
                digest.addData(QByteArray::number(bytes.size()) + ':');
                digest.addData(bytes);
            }
        }
        result_.themesDigest = QString::fromLatin1(digest.result().toHex());
        if (!pushedDigest.isEmpty() && pushedDigest == result_.themesDigest) {
            for (const QString& name : std::as_const(names)) {
                if (!storable(name)) {
                    noteUnstorableTheme(name);
                } else {
                    sentThemes_.insert(name);
                }
            }
            return;
        }
        qsizetype first = 0;
        while (first < names.size()) {
            checkStop();
            qsizetype count = 0;
            qint64 bytes = 0;
            while (first + count < names.size() && count < kPushBatch && (count == 0 || bytes < kPushBatchBytes)) {
                bytes += batchBytes(names[first + count]);
                ++count;
            }
            PgTransaction transaction(server);
            sendThemes(server, names.mid(first, count));
            transaction.commit();
            settleBatch();
            first += count;
        }
    }

    void sendThemes(PgConnection& server, const QStringList& names) {
        QJsonArray array;
        for (const QString& name : names) {
            if (!storable(name)) {
                noteUnstorableTheme(name);
                continue;
            }
            if (!sentThemes_.contains(name)) {
                array.append(name);
            }
        }
        if (array.isEmpty()) {
            return;
        }
        const PgResult added = server.exec(u"INSERT INTO velmora.themes (name) "
                                           u"SELECT DISTINCT value FROM json_array_elements_text($1::json) "
                                           u"ON CONFLICT (name) DO NOTHING"_s,
                                           {jsonText(array)});
        pendingThemes_ += added.affected();
        for (const auto& name : array) {
            pendingNames_ << name.toString();
        }
    }

    void noteUnstorableTheme(const QString& name) {
        if (std::find(result_.unstorableThemes.cbegin(), result_.unstorableThemes.cend(), name) ==
            result_.unstorableThemes.cend()) {
            result_.unstorableThemes.push_back(name);
        }
    }

    // Entries after `after`: each judged by its range's digest when the journal is compared, else
    // sent (one the server holds after all is judged as it comes back, in sendEntries).
    void pushEntries(PgConnection& server, qint64 after) {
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
    void closeRange(PgConnection& server) {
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

    void queue(LocalEntry&& entry) {
        toSendBytes_ += entry.bytes;
        toSend_.push_back(std::move(entry));
    }

    // Sends what the server lacks in batches; the last, smaller one only with `all`, which also
    // waits for the last to be committed. A batch's rows are made while the server inserts the
    // one before, which is committed before the next is sent; each goes in a transaction of its
    // own, which a failure leaves uncommitted (the connection's end rolls it back).
    void sendReady(PgConnection& server, bool all) {
        while (toSend_.size() >= static_cast<std::size_t>(kPushBatch) || toSendBytes_ >= kPushBatchBytes ||
               (all && !toSend_.empty())) {
            checkStop();
            std::size_t count = 0;
            qint64 bytes = 0;
            while (count < toSend_.size() && count < static_cast<std::size_t>(kPushBatch) &&
                   (count == 0 || bytes + toSend_[count].bytes <= kPushBatchBytes)) {
                bytes += toSend_[count].bytes;
                ++count;
            }
            auto batch = std::make_unique<Batch>();
            const auto end = toSend_.begin() + static_cast<std::ptrdiff_t>(count);
            batch->entries.assign(std::make_move_iterator(toSend_.begin()), std::make_move_iterator(end));
            toSend_.erase(toSend_.begin(), end);
            toSendBytes_ -= bytes;
            QStringList themeNames;
            for (const LocalEntry& entry : batch->entries) {
                batch->pointers.push_back(&entry);
                if (entry.content.theme) {
                    themeNames << *entry.content.theme;
                }
            }
            const QByteArray rows = batchRows(batch->pointers);
            finishBatch(server);
            server.exec(u"BEGIN"_s);
            sendThemes(server, themeNames);
            batch->added = startRows(server, journalId_, batch->pointers, rows);
            sent_ = std::move(batch);
        }
        if (all) {
            finishBatch(server);
        }
    }

    // Waits for the batch sent last, judges what it added and commits it.
    void finishBatch(PgConnection& server) {
        if (!sent_) {
            return;
        }
        const std::unique_ptr<Batch> batch = std::move(sent_);
        std::optional<PgResult> added = batch->added ? std::move(batch->added) : finishRows(server, journalId_);
        sendEntries(server, batch->pointers, std::move(added));
        server.exec(u"COMMIT"_s);
        settleBatch();
    }

    // What a committed batch added now counts; an uncommitted one's counts are dropped with it.
    void settleBatch() {
        result_.themes += pendingThemes_;
        result_.entries += pendingEntries_;
        result_.versions += pendingVersions_;
        result_.alreadyThere += pendingThere_;
        for (const QString& name : std::as_const(pendingNames_)) {
            sentThemes_.insert(name);
        }
        pendingThemes_ = 0;
        pendingEntries_ = 0;
        pendingVersions_ = 0;
        pendingThere_ = 0;
        pendingNames_.clear();
    }

    // Reads the next entries after `after`, one short query that holds no lock past its end.
    std::vector<LocalEntry> readChunk(qint64 after) {
        if (!chunk_) {
            chunk_ = std::make_unique<sqlite::Statement>(
                *journal_,
                u"SELECT e.%1, e.%2, e.%3, e.%4, t.%5 FROM %6 AS e LEFT JOIN %7 AS t ON t.%8 = e.%2 "
                u"WHERE e.%1 > ?1 ORDER BY e.%1 LIMIT %9"_s
                    .arg(Events::id, Events::theme, Events::date, Events::note, Themes::name, Events::table,
                         Themes::table, Themes::id)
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
    bool prepare(LocalEntry& entry) {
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
    bool lacking(LocalEntry& entry) {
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

    // Judges the first try of a batch by what it `added` (nothing: every entry went in). Another push of the same
    // journal may take a key first; what it took is judged again against the latest version, and what is still ours
    // goes as the next one. Bounded: a journal changing under two pushes at once settles at the next push.
    void sendEntries(PgConnection& server, std::vector<const LocalEntry*> entries, std::optional<PgResult> added) {
        std::deque<LocalEntry> retried; // its entries stay where they are as it grows
        for (int round = 0; round < 3 && !entries.empty(); ++round) {
            if (round > 0) {
                added = insertRows(server, journalId_, entries);
            }
            if (!added) {
                for (const LocalEntry* entry : entries) {
                    ++(entry->version > 1 ? pendingVersions_ : pendingEntries_);
                }
                entries.clear();
                break;
            }
            QSet<Key> taken;
            for (int row = 0; row < added->rows(); ++row) {
                taken.insert(Key{added->text(row, 0), added->integer(row, 1)});
            }
            std::vector<const LocalEntry*> missed;
            for (const LocalEntry* entry : entries) {
                if (taken.contains(Key{entry->lineage, entry->id})) {
                    ++(entry->version > 1 ? pendingVersions_ : pendingEntries_);
                } else {
                    missed.push_back(entry);
                }
            }
            entries.clear();
            if (missed.empty()) {
                break;
            }
            QJsonArray keys;
            for (const LocalEntry* entry : missed) {
                keys.append(QJsonObject{{u"lineage"_s, entry->lineage}, {u"local_id"_s, entry->id}});
            }
            const PgResult found = server.exec(
                u"SELECT DISTINCT ON (e.lineage, e.local_id) e.lineage, e.local_id, e.version, "
                u"encode(e.content_hash, 'hex') FROM velmora.entries AS e JOIN json_to_recordset($2::json) AS k("
                u"lineage text, local_id integer) ON k.lineage = e.lineage AND k.local_id = e.local_id "
                u"WHERE e.journal_id = $1::uuid ORDER BY e.lineage, e.local_id, e.version DESC"_s,
                {journalId_, jsonText(keys)});
            QHash<Key, Held> held;
            for (int row = 0; row < found.rows(); ++row) {
                held.insert(Key{found.text(row, 0), found.integer(row, 1)},
                            Held{QByteArray::fromHex(found.bytes(row, 3)), found.integer(row, 2)});
            }
            std::vector<const LocalEntry*> next;
            for (const LocalEntry* entry : missed) {
                retried.push_back(*entry);
                LocalEntry& again = retried.back();
                const auto it = held.constFind(Key{again.lineage, again.id});
                if (it != held.cend() && it->hash == again.hash) {
                    ++pendingThere_; // counted with the batch, which may yet be rolled back
                } else {
                    again.version = it == held.cend() ? 1 : it->version + 1;
                    next.push_back(&again);
                }
            }
            entries = std::move(next);
        }
        if (!entries.empty()) {
            throw ETeamError(QCoreApplication::translate(
                "TeamPush", "Another push of this journal kept adding the same entries meanwhile; push again"));
        }
    }

    void checkStop() {
        if (stop_) {
            stop_();
        }
    }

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

} // namespace

void push(const QString& path, PushResult& progress, const std::function<void()>& stop, bool verify) {
    Pusher(path, progress, stop, verify).run();
}

} // namespace velmora::team

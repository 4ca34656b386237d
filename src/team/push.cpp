// SPDX-License-Identifier: GPL-3.0-or-later
#include "team/push.h"

#include "team/entryhash.h"
#include "team/membership.h"
#include "team/pq.h"
#include "team/serverschema.h"

#include "store/journalfile.h"
#include "store/schema.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <iterator>

using namespace Qt::Literals::StringLiterals;

namespace velmora::team {

namespace {

using store::schema::Events;
using store::schema::Themes;

// Entries are compared with the server's a range of local ids at a time: the server sends one
// digest per range, aggregated over the hashes it keeps, and only a range whose digest differs
// from the journal's has its entries' hashes fetched. A push of a few new entries onto a large
// journal so fetches one range, not a hash for every entry.
constexpr qint64 kDigestRange = 1000;

// Text PostgreSQL keeps exactly: valid UTF-16 without NUL, which its text type has no room for.
bool storable(const QString& text) {
    return text.isValidUtf16() && !text.contains(QChar(u'\0'));
}

// The server's copy of one of our entries.
struct Held {
    QByteArray hash;   // raw, as entryHash gives it
    bool ours = false; // pushed by the role this push runs as
};

struct LocalEntry {
    qint64 id = 0;
    std::optional<qint64> localTheme;
    EntryContent content;
    QByteArray hash;
};

// A day as the journal writes it, YYYY-MM-DD, in the years the server's date type shares with ours.
bool storableDay(const QString& text) {
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-') {
        return false;
    }
    int parts[3] = {0, 0, 0};
    int part = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i == 4 || i == 7) {
            ++part;
            continue;
        }
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') {
            return false;
        }
        parts[part] = parts[part] * 10 + (c - u'0');
    }
    return parts[0] >= 1 && QDate(parts[0], parts[1], parts[2]).isValid();
}

// What one entry adds to its range's digest; the server's digest query adds the same, in the
// same order: the local id as four bytes, most significant first, the content hash, and 1 for
// an entry of the role pushing (0 for another's, which a journal of ours never matches).
void addToDigest(QCryptographicHash& digest, const LocalEntry& entry) {
    const auto id = static_cast<quint32>(entry.id);
    const char bytes[4] = {static_cast<char>(id >> 24), static_cast<char>(id >> 16), static_cast<char>(id >> 8),
                           static_cast<char>(id)};
    digest.addData(QByteArrayView(bytes, 4));
    digest.addData(entry.hash);
    digest.addData(QByteArrayView("\1", 1));
}

std::optional<QString> optionalText(const sqlite::Statement& stmt, int column) {
    if (stmt.isNull(column)) {
        return std::nullopt;
    }
    return stmt.text(column);
}

QJsonValue json(const std::optional<QString>& text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QString jsonText(const QJsonArray& array) {
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

class Pusher {
public:
    Pusher(const QString& path, PushResult& result, const std::function<void()>& stop)
        : path_(path), result_(result), stop_(stop) {}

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
        PgConnection server(membership->address);
        checkServerSchema(server);
        pushAllThemes(server);
        readDigests(server);
        pushEntries(server);
    }

private:
    // The server's digest of each range of local ids where it holds entries of this journal.
    void readDigests(PgConnection& server) {
        PgTransaction transaction(server, u"BEGIN READ ONLY"_s);
        // Where the covering index is missing, the rows are sorted by id: in memory, rather than
        // through a file, for any journal up to a few hundred thousand entries.
        server.exec(u"SET LOCAL work_mem = '32MB'"_s);
        // The rows of a range are joined in the order they come, by id from the covering index (or
        // the sort), and grouped by hashing, which keeps that order, with no sort by range. Were
        // they ever to come in another order, the digests would differ and the range's hashes be
        // fetched: slower, never wrong.
        const PgResult rows =
            server.exec(u"SELECT range, encode(sha256(string_agg(part, ''::bytea)), 'hex') FROM ("
                        u"SELECT local_id / $2::integer AS range, int4send(local_id) || content_hash || "
                        u"CASE WHEN author = current_user THEN '\\x01'::bytea ELSE '\\x00'::bytea END AS part "
                        u"FROM velmora.entries WHERE journal_id = $1::uuid ORDER BY local_id) AS e GROUP BY range"_s,
                        {journalId_, QString::number(kDigestRange)});
        digests_.reserve(rows.rows());
        for (int row = 0; row < rows.rows(); ++row) {
            digests_.insert(rows.integer(row, 0), QByteArray::fromHex(rows.bytes(row, 1)));
        }
        transaction.commit();
    }

    // The server's copies of this journal's entries in one range.
    void readHeld(PgConnection& server, qint64 range) {
        held_.clear();
        const PgResult rows =
            server.exec(u"SELECT local_id, encode(content_hash, 'hex'), author = current_user "
                        u"FROM velmora.entries WHERE journal_id = $1::uuid "
                        u"AND local_id BETWEEN $2::integer AND $3::integer"_s,
                        {journalId_, QString::number(range * kDigestRange),
                         QString::number(std::min<qint64>((range + 1) * kDigestRange - 1, INT32_MAX))});
        for (int row = 0; row < rows.rows(); ++row) {
            held_.insert(rows.integer(row, 0),
                         Held{QByteArray::fromHex(rows.bytes(row, 1)), rows.text(row, 2) == u"t"_s});
        }
    }

    // Themes with no entry yet belong to the team as well; those entries use are sent again with them.
    void pushAllThemes(PgConnection& server) {
        QStringList names;
        {
            sqlite::Statement stmt(*journal_, u"SELECT %1 FROM %2 WHERE %1 IS NOT NULL ORDER BY %3"_s.arg(
                                                  Themes::name, Themes::table, Themes::id));
            while (stmt.step()) {
                names << stmt.text(0);
            }
        }
        for (qsizetype first = 0; first < names.size(); first += kPushBatch) {
            checkStop();
            PgTransaction transaction(server);
            sendThemes(server, names.mid(first, kPushBatch));
            transaction.commit();
            settleBatch();
        }
    }

    void sendThemes(PgConnection& server, const QStringList& names) {
        QJsonArray array;
        for (const QString& name : names) {
            if (!storable(name)) {
                if (std::find(result_.unstorableThemes.cbegin(), result_.unstorableThemes.cend(), name) ==
                    result_.unstorableThemes.cend()) {
                    result_.unstorableThemes.push_back(name);
                }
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

    void pushEntries(PgConnection& server) {
        qint64 after = 0;
        for (;;) {
            checkStop();
            std::vector<LocalEntry> chunk = readChunk(after);
            if (chunk.empty()) {
                break;
            }
            after = chunk.back().id;
            for (LocalEntry& entry : chunk) {
                if (!prepare(entry)) {
                    continue;
                }
                const qint64 range = entry.id / kDigestRange;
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

    // Judges the entries of the range just read: all there when the digests agree, all lacking
    // when the server holds none of the range, else each by its hash.
    void closeRange(PgConnection& server) {
        if (rangeEntries_.empty()) {
            return;
        }
        const auto digest = digests_.constFind(range_);
        if (digest == digests_.cend()) {
            std::move(rangeEntries_.begin(), rangeEntries_.end(), std::back_inserter(toSend_));
        } else if (*digest == rangeDigest_.result()) {
            result_.alreadyThere += static_cast<qint64>(rangeEntries_.size());
        } else {
            readHeld(server, range_);
            for (LocalEntry& entry : rangeEntries_) {
                if (lacking(entry)) {
                    toSend_.push_back(std::move(entry));
                }
            }
        }
        rangeEntries_.clear();
        rangeDigest_.reset();
    }

    // Sends the lacking entries in batches; the last, smaller one only with `all`.
    void sendReady(PgConnection& server, bool all) {
        while (toSend_.size() >= static_cast<std::size_t>(kPushBatch) || (all && !toSend_.empty())) {
            checkStop();
            const auto count = std::min(toSend_.size(), static_cast<std::size_t>(kPushBatch));
            std::vector<const LocalEntry*> batch;
            QStringList themeNames;
            for (std::size_t i = 0; i < count; ++i) {
                batch.push_back(&toSend_[i]);
                if (toSend_[i].content.theme) {
                    themeNames << *toSend_[i].content.theme;
                }
            }
            PgTransaction transaction(server);
            sendThemes(server, themeNames);
            sendEntries(server, batch);
            transaction.commit();
            settleBatch();
            toSend_.erase(toSend_.begin(), toSend_.begin() + static_cast<std::ptrdiff_t>(count));
        }
    }

    // What a committed batch added now counts; an uncommitted one's counts are dropped with it.
    void settleBatch() {
        result_.themes += pendingThemes_;
        result_.entries += pendingEntries_;
        for (const QString& name : std::as_const(pendingNames_)) {
            sentThemes_.insert(name);
        }
        pendingThemes_ = 0;
        pendingEntries_ = 0;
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
                entry.localTheme = stmt.int64(1);
            }
            entry.content = EntryContent{optionalText(stmt, 2), optionalText(stmt, 4), optionalText(stmt, 3)};
            chunk.push_back(std::move(entry));
        }
        return chunk;
    }

    // Hashes the entry; false (and counted) when the server cannot hold it as it is.
    bool prepare(LocalEntry& entry) {
        const auto& c = entry.content;
        const bool dayOk = !c.day || storableDay(*c.day);
        const bool localThemeOk =
            !entry.localTheme || (*entry.localTheme >= INT32_MIN && *entry.localTheme <= INT32_MAX);
        if (!dayOk || !localThemeOk || entry.id > INT32_MAX || entry.id < 1 || (c.theme && !storable(*c.theme)) ||
            (c.note && !storable(*c.note))) {
            result_.unstorable.push_back(entry.id);
            return false;
        }
        entry.hash = entryHash(c);
        return true;
    }

    // True when the server lacks the entry; otherwise counts it as there or in conflict.
    bool lacking(const LocalEntry& entry) {
        const auto it = held_.constFind(entry.id);
        if (it == held_.cend()) {
            return true;
        }
        if (it->hash == entry.hash && it->ours) {
            ++result_.alreadyThere;
        } else {
            result_.conflicts.push_back(entry.id);
        }
        return false;
    }

    void sendEntries(PgConnection& server, const std::vector<const LocalEntry*>& entries) {
        QJsonArray array;
        for (const LocalEntry* entry : entries) {
            array.append(QJsonObject{
                {u"local_id"_s, entry->id},
                {u"day"_s, json(entry->content.day)},
                {u"theme"_s, json(entry->content.theme)},
                {u"local_theme"_s, entry->localTheme ? QJsonValue(*entry->localTheme) : QJsonValue(QJsonValue::Null)},
                {u"note"_s, json(entry->content.note)},
                {u"hash"_s, QString::fromLatin1(entry->hash.toHex())},
            });
        }
        const QString rows = jsonText(array);
        const PgResult added = server.exec(
            u"INSERT INTO velmora.entries (journal_id, local_id, day, theme_id, local_theme, note, content_hash) "
            u"SELECT $1::uuid, e.local_id, e.day, t.id, e.local_theme, e.note, decode(e.hash, 'hex') "
            u"FROM json_to_recordset($2::json) AS e(local_id integer, day date, theme text, local_theme integer, "
            u"note text, hash text) LEFT JOIN velmora.themes AS t ON t.name = e.theme "
            u"ON CONFLICT (journal_id, local_id) DO NOTHING RETURNING local_id"_s,
            {journalId_, rows});
        pendingEntries_ = added.rows();
        if (added.rows() == static_cast<int>(entries.size())) {
            return;
        }
        // Another push of the same journal got there first meanwhile: judged as any held entry.
        QSet<qint64> taken;
        for (int row = 0; row < added.rows(); ++row) {
            taken.insert(added.integer(row, 0));
        }
        QStringList missed;
        for (const LocalEntry* entry : entries) {
            if (!taken.contains(entry->id)) {
                missed << QString::number(entry->id);
            }
        }
        const PgResult found = server.exec(u"SELECT local_id, encode(content_hash, 'hex'), author = current_user "
                                           u"FROM velmora.entries WHERE journal_id = $1::uuid "
                                           u"AND local_id = ANY ($2::integer[])"_s,
                                           {journalId_, u"{%1}"_s.arg(missed.join(u','))});
        for (int row = 0; row < found.rows(); ++row) {
            held_.insert(found.integer(row, 0),
                         Held{QByteArray::fromHex(found.bytes(row, 1)), found.text(row, 2) == u"t"_s});
        }
        for (const LocalEntry* entry : entries) {
            // Refused, yet not found: never left uncounted.
            if (!taken.contains(entry->id) && lacking(*entry)) {
                result_.conflicts.push_back(entry->id);
            }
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
    QString journalId_;
    // The statement goes before the connection it was made on.
    std::optional<sqlite::Database> journal_;
    std::unique_ptr<sqlite::Statement> chunk_;
    QHash<qint64, QByteArray> digests_;
    // The range being read, its entries and their digest so far.
    qint64 range_ = -1;
    std::vector<LocalEntry> rangeEntries_;
    QCryptographicHash rangeDigest_{QCryptographicHash::Sha256};
    // Entries the server lacks, waiting for a batch.
    std::vector<LocalEntry> toSend_;
    // The server's copies of the entries being judged one by one.
    QHash<qint64, Held> held_;
    QSet<QString> sentThemes_;
    QStringList pendingNames_;
    qint64 pendingThemes_ = 0;
    qint64 pendingEntries_ = 0;
};

} // namespace

void push(const QString& path, PushResult& progress, const std::function<void()>& stop) {
    Pusher(path, progress, stop).run();
}

} // namespace velmora::team

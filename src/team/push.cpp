#include "team/push.h"

#include "team/entryhash.h"
#include "team/membership.h"
#include "team/pq.h"
#include "team/serverschema.h"

#include "store/journalfile.h"
#include "store/schema.h"

#include <QCoreApplication>
#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace velmora::team {

namespace {

using store::schema::Events;
using store::schema::Themes;

// Text PostgreSQL keeps exactly: valid UTF-16 without NUL, which its text type has no room for.
bool storable(const QString& text) {
    return text.isValidUtf16() && !text.contains(QChar(u'\0'));
}

// The server's copy of one of our entries.
struct Held {
    QByteArray hash;
    bool ours = false; // pushed by the role this push runs as
};

struct LocalEntry {
    qint64 id = 0;
    std::optional<qint64> localTheme;
    EntryContent content;
    QByteArray hash;
};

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
        readHeld(server);
        pushAllThemes(server);
        pushEntries(server);
    }

private:
    void readHeld(PgConnection& server) {
        const PgResult rows = server.exec(u"SELECT local_id, encode(content_hash, 'hex'), author = current_user "
                                          u"FROM velmora.entries WHERE journal_id = $1::uuid"_s,
                                          {journalId_});
        held_.reserve(rows.rows());
        for (int row = 0; row < rows.rows(); ++row) {
            held_.insert(rows.integer(row, 0), Held{rows.text(row, 1).toLatin1(), rows.text(row, 2) == u"t"_s});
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
                return;
            }
            after = chunk.back().id;
            std::vector<const LocalEntry*> toSend;
            QStringList themeNames;
            for (LocalEntry& entry : chunk) {
                if (!prepare(entry) || !lacking(entry)) {
                    continue;
                }
                toSend.push_back(&entry);
                if (entry.content.theme) {
                    themeNames << *entry.content.theme;
                }
            }
            if (!toSend.empty()) {
                PgTransaction transaction(server);
                sendThemes(server, themeNames);
                sendEntries(server, toSend);
                transaction.commit();
                settleBatch();
            }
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
        const bool dayOk = !c.day || [&] {
            const QDate day = QDate::fromString(*c.day, u"yyyy-MM-dd"_s);
            return day.isValid() && day.year() >= 1 && c.day->size() == 10;
        }();
        const bool localThemeOk =
            !entry.localTheme || (*entry.localTheme >= INT32_MIN && *entry.localTheme <= INT32_MAX);
        if (!dayOk || !localThemeOk || entry.id > INT32_MAX || entry.id < 1 || (c.theme && !storable(*c.theme)) ||
            (c.note && !storable(*c.note))) {
            result_.unstorable.push_back(entry.id);
            return false;
        }
        entry.hash = entryHash(c).toHex();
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
                {u"hash"_s, QString::fromLatin1(entry->hash)},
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
            held_.insert(found.integer(row, 0), Held{found.text(row, 1).toLatin1(), found.text(row, 2) == u"t"_s});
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

// SPDX-License-Identifier: GPL-3.0-or-later
// The push's batches: what the server lacks, carried in transactions of its own, each made while
// the server inserts the one before.
#include "team/pusher.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <deque>
#include <iterator>

using namespace Qt::Literals::StringLiterals;

namespace velmora::team::pushing {

// Sends what the server lacks in batches; the last, smaller one only with `all`, which also
// waits for the last to be committed. A batch's rows are made while the server inserts the
// one before, which is committed before the next is sent; each goes in a transaction of its
// own, which a failure leaves uncommitted (the connection's end rolls it back).
void Pusher::sendReady(PgConnection& server, bool all) {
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
void Pusher::finishBatch(PgConnection& server) {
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
void Pusher::settleBatch() {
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

// Judges the first try of a batch by what it `added` (nothing: every entry went in). Another push of the same
// journal may take a key first; what it took is judged again against the latest version, and what is still ours
// goes as the next one. Bounded: a journal changing under two pushes at once settles at the next push.
void Pusher::sendEntries(PgConnection& server, std::vector<const LocalEntry*> entries, std::optional<PgResult> added) {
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

} // namespace velmora::team::pushing

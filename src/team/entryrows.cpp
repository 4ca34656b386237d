// SPDX-License-Identifier: GPL-3.0-or-later
#include "team/entryrows.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

using namespace Qt::Literals::StringLiterals;

namespace velmora::team {

namespace {

// Batches up to this many rows go in the INSERT's own values; larger ones by COPY.
constexpr std::size_t kDirectRows = 50;

// The server's code for a key it holds already.
constexpr char kUniqueViolation[] = "23505";

// A text as one field of COPY's text format: \N for none, and the characters that would end the
// field or the row escaped.
void appendField(QByteArray& row, const std::optional<QString>& text) {
    if (!text) {
        row += "\\N";
        return;
    }
    const QByteArray bytes = text->toUtf8();
    qsizetype from = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        const char* escaped = c == '\\' ? "\\\\" : c == '\t' ? "\\t" : c == '\n' ? "\\n" : c == '\r' ? "\\r" : nullptr;
        if (escaped != nullptr) {
            row.append(bytes.constData() + from, i - from);
            row += escaped;
            from = i + 1;
        }
    }
    row.append(bytes.constData() + from, bytes.size() - from);
}

// One entry as a row of the table a batch is copied into.
void appendRow(QByteArray& rows, const LocalEntry& entry) {
    appendField(rows, entry.lineage);
    rows += '\t' + QByteArray::number(entry.id) + '\t' + QByteArray::number(entry.version) + '\t';
    appendField(rows, entry.content.day);
    rows += '\t';
    appendField(rows, entry.content.theme);
    rows += '\t';
    rows += entry.content.localTheme ? QByteArray::number(*entry.content.localTheme) : QByteArrayLiteral("\\N");
    rows += '\t';
    appendField(rows, entry.content.note);
    rows += "\t\\\\x" + entry.hash.toHex() + '\n';
}

// A few rows go in the INSERT itself: a table of the session's own would cost more than
// they do.
PgResult insertDirect(PgConnection& server, const QString& journalId, const std::vector<const LocalEntry*>& entries) {
    QJsonArray rows;
    const auto optional = [](const auto& value) { return value ? QJsonValue(*value) : QJsonValue(); };
    for (const LocalEntry* entry : entries) {
        const EntryContent& c = entry->content;
        rows.append(QJsonObject{{u"lineage"_s, entry->lineage},
                                {u"local_id"_s, entry->id},
                                {u"version"_s, entry->version},
                                {u"day"_s, optional(c.day)},
                                {u"theme"_s, optional(c.theme)},
                                {u"local_theme"_s, optional(c.localTheme)},
                                {u"note"_s, optional(c.note)},
                                {u"hash"_s, QString::fromLatin1(entry->hash.toHex())}});
    }
    return server.exec(
        u"INSERT INTO velmora.entries (journal_id, lineage, local_id, version, day, theme_id, local_theme, "
        u"note, content_hash) "
        u"SELECT $1::uuid, e.lineage, e.local_id, e.version, e.day, t.id, e.local_theme, e.note, "
        u"decode(e.hash, 'hex') FROM json_to_recordset($2::json) AS e(lineage text, local_id integer, "
        u"version integer, day date, theme text, local_theme integer, note text, hash text) "
        u"LEFT JOIN velmora.themes AS t ON t.name = e.theme "
        u"ON CONFLICT (journal_id, lineage, local_id, version) DO NOTHING RETURNING lineage, local_id"_s,
        {journalId, jsonText(rows)});
}

const QString kInsertCopied =
    u"INSERT INTO velmora.entries (journal_id, lineage, local_id, version, day, theme_id, local_theme, "
    u"note, content_hash) "
    u"SELECT $1::uuid, e.lineage, e.local_id, e.version, e.day, t.id, e.local_theme, e.note, e.hash "
    u"FROM pg_temp.velmora_push AS e LEFT JOIN velmora.themes AS t ON t.name = e.theme "_s;

const QString kReturning = u"RETURNING lineage, local_id"_s;

const QString kSkippingHeld = u"ON CONFLICT (journal_id, lineage, local_id, version) DO NOTHING "_s;

// COPY cannot write to a table under row-level security: the rows go into a table of this
// session's own, emptied at each commit, and from there in one INSERT that the server's rules
// check as any other.
void copyRows(PgConnection& server, const QByteArray& rows, bool emptyFirst) {
    server.exec(u"CREATE TEMPORARY TABLE IF NOT EXISTS velmora_push (lineage text, local_id integer, "
                u"version integer, day date, theme text, local_theme integer, note text, hash bytea) "
                u"ON COMMIT DELETE ROWS"_s);
    if (emptyFirst) {
        server.exec(u"DELETE FROM pg_temp.velmora_push"_s);
    }
    server.copyIn(u"COPY pg_temp.velmora_push FROM STDIN"_s, rows);
}

} // namespace

bool storable(const QString& text) {
    return text.isValidUtf16() && !text.contains(QChar(u'\0'));
}

qint64 batchBytes(const std::optional<QString>& text) {
    return text ? text->size() * 6 : 0;
}

QString jsonText(const QJsonArray& array) {
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QByteArray batchRows(const std::vector<const LocalEntry*>& entries) {
    QByteArray rows;
    if (entries.size() > kDirectRows) {
        for (const LocalEntry* entry : entries) {
            appendRow(rows, *entry);
        }
    }
    return rows;
}

std::optional<PgResult> startRows(PgConnection& server, const QString& journalId,
                                  const std::vector<const LocalEntry*>& entries, const QByteArray& rows) {
    if (entries.size() <= kDirectRows) {
        return insertDirect(server, journalId, entries);
    }
    copyRows(server, rows, false);
    // The server mostly holds none of a batch: a plain INSERT costs it about a third less than one
    // that arbitrates each row's conflict. When it holds some after all (a push killed after a
    // batch, before its record; another push of this journal at once), finishRows sends the
    // batch again, skipping those, from the rows copied before the savepoint.
    // Without RETURNING: a plain INSERT that succeeds took every row, and a server with rows to
    // send would wait for the program to read them.
    server.exec(u"SAVEPOINT velmora_batch"_s);
    server.start(kInsertCopied, {journalId});
    return std::nullopt;
}

std::optional<PgResult> finishRows(PgConnection& server, const QString& journalId) {
    if (server.finishUnless(kUniqueViolation)) {
        return std::nullopt;
    }
    server.exec(u"ROLLBACK TO SAVEPOINT velmora_batch"_s);
    return server.exec(kInsertCopied + kSkippingHeld + kReturning, {journalId});
}

PgResult insertRows(PgConnection& server, const QString& journalId, const std::vector<const LocalEntry*>& entries) {
    if (entries.size() <= kDirectRows) {
        return insertDirect(server, journalId, entries);
    }
    copyRows(server, batchRows(entries), true);
    return server.exec(kInsertCopied + kSkippingHeld + kReturning, {journalId});
}

} // namespace velmora::team

// SPDX-License-Identifier: GPL-3.0-or-later
// The push's themes: every name the journal holds, sent once to a server that meets them by name.
#include "team/pusher.h"

#include "store/schema.h"

#include <QJsonArray>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace velmora::team::pushing {

using store::schema::Themes;

// Themes with no entry yet belong to the team as well; those entries use are sent again with
// them. When the journal's names have the digest `pushedDigest`, every one of them reached
// this server with an earlier push (its themes are never removed): none is sent again.
void Pusher::pushAllThemes(PgConnection& server, const QString& pushedDigest) {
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

void Pusher::sendThemes(PgConnection& server, const QStringList& names) {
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

void Pusher::noteUnstorableTheme(const QString& name) {
    if (std::find(result_.unstorableThemes.cbegin(), result_.unstorableThemes.cend(), name) ==
        result_.unstorableThemes.cend()) {
        result_.unstorableThemes.push_back(name);
    }
}

} // namespace velmora::team::pushing

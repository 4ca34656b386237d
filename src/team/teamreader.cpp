// SPDX-License-Identifier: GPL-3.0-or-later
#include "team/teamreader.h"

#include "team/serverschema.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace velmora::team {

bool teamHasTheme(PgConnection& server, const QString& name) {
    return server.exec(u"SELECT 1 FROM velmora.themes WHERE name = $1"_s, {name}).rows() > 0;
}

bool teamHasPerson(PgConnection& server, const QString& name) {
    return server
               .exec(u"SELECT EXISTS (SELECT FROM velmora.journals WHERE owner = $1) "
                     u"OR EXISTS (SELECT FROM velmora.entries WHERE author = $1)"_s,
                     {name})
               .text(0, 0) == u"t"_s;
}

namespace {

// The latest version of each entry, in the report's order. The rows come in the order of the
// index entries_in_order, so the server sorts nothing and sends the first row at once; an older
// version is told by a later one of the same key, looked up in entries_changed, which holds only
// versions after the first ("n.version > 1" follows from the other terms, since every version is
// at least 1, and lets the server use that small index rather than the primary key). OFFSET 0
// keeps the look-up one probe of that index per row: as a join, the server may instead compare
// each row with every changed version, or gather and re-sort the rows.
// Days and times are written here in one form, whatever DateStyle or TimeZone the server or the
// role has set. Themes are named from the team's list, read once, rather than joined to each row.
const QString kLatest =
    u"SELECT e.author, e.local_id, to_char(e.day, 'YYYY-MM-DD'), e.theme_id, e.note, e.journal_id::text, "
    u"CASE WHEN e.version > 1 THEN to_char(e.pushed_at AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"') END "
    u"FROM velmora.entries AS e "
    u"WHERE %1 AND ($%2::text IS NULL OR e.author = $%2) AND NOT EXISTS (SELECT FROM velmora.entries AS n "
    u"WHERE n.journal_id = e.journal_id AND n.lineage = e.lineage AND n.local_id = e.local_id "
    u"AND n.version > e.version AND n.version > 1 OFFSET 0) "
    u"ORDER BY e.day NULLS LAST, e.author, e.journal_id, e.local_id, e.lineage"_s;

// The text of a column that most rows repeat from the row before (a person, a journal): made once
// for each run of equal bytes, the rows then share it.
class RepeatedText {
public:
    const QString& of(const PgResult& rows, int row, int column) {
        const QByteArrayView bytes = rows.view(row, column);
        if (!known_ || bytes != QByteArrayView(bytes_)) {
            bytes_ = bytes.toByteArray();
            text_ = QString::fromUtf8(bytes);
            known_ = true;
        }
        return text_;
    }

private:
    bool known_ = false;
    QByteArray bytes_;
    QString text_;
};

// Hands the rows of the open cursor team_entries to `sink`, then closes it. Each batch is asked
// for before the one before it is handed on, so the server reads the next rows while this side
// writes the last ones.
void drain(PgConnection& server, const QHash<qint64, QString>& themes,
           const std::function<void(const TeamEntry&)>& sink) {
    const QString fetch = u"FETCH 1000 FROM team_entries"_s;
    RepeatedText person;
    RepeatedText journal;
    server.send(fetch);
    for (;;) {
        const PgResult rows = server.receive();
        if (rows.rows() == 0) {
            break;
        }
        server.send(fetch);
        for (int row = 0; row < rows.rows(); ++row) {
            TeamEntry entry;
            entry.person = person.of(rows, row, 0);
            entry.localId = rows.integer(row, 1);
            if (!rows.isNull(row, 2)) {
                entry.day = rows.text(row, 2);
            }
            // A theme the list lacks cannot be (themes are only added, and the list is read in the
            // same snapshot); such an entry would show as one without a theme.
            if (!rows.isNull(row, 3)) {
                const qint64 id = rows.integer(row, 3);
                if (const auto found = themes.constFind(id); found != themes.cend()) {
                    entry.themeId = id;
                    entry.themeName = *found;
                }
            }
            entry.note = rows.isNull(row, 4) ? u""_s : rows.text(row, 4);
            entry.journalId = journal.of(rows, row, 5);
            if (!rows.isNull(row, 6)) {
                entry.changedAt = rows.text(row, 6);
            }
            sink(entry);
        }
    }
    server.exec(u"CLOSE team_entries"_s);
}

} // namespace

void readTeam(PgConnection& server, const TeamSelection& selection, const std::function<void(const TeamEntry&)>& sink) {
    checkServerSchema(server);
    PgTransaction transaction(server, u"BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"_s);
    // Compiling the plan to machine code costs about a second on a large team and saves less
    // than that on a read that only walks an index.
    server.exec(u"SET LOCAL jit = off"_s);
    QHash<qint64, QString> themes;
    const PgResult list = server.exec(u"SELECT id, name FROM velmora.themes"_s);
    themes.reserve(list.rows());
    for (int row = 0; row < list.rows(); ++row) {
        themes.insert(list.integer(row, 0), list.text(row, 1));
    }
    // The dated entries, then the undated: each an ordered walk of the index, where one query for
    // both would have the server gather and sort them.
    server.exec(u"DECLARE team_entries NO SCROLL CURSOR FOR "_s +
                    kLatest.arg(u"e.day BETWEEN $1::date AND $2::date"_s, u"3"_s),
                {selection.from, selection.to, selection.person});
    drain(server, themes, sink);
    if (selection.undated) {
        server.exec(u"DECLARE team_entries NO SCROLL CURSOR FOR "_s + kLatest.arg(u"e.day IS NULL"_s, u"1"_s),
                    {selection.person});
        drain(server, themes, sink);
    }
    transaction.commit();
}

} // namespace velmora::team

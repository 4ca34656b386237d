// SPDX-License-Identifier: GPL-3.0-or-later
#include "team/teamreader.h"

#include "team/serverschema.h"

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

void readTeam(PgConnection& server, const TeamSelection& selection, const std::function<void(const TeamEntry&)>& sink) {
    checkServerSchema(server);
    PgTransaction transaction(server, u"BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"_s);
    server.exec(u"DECLARE team_entries NO SCROLL CURSOR FOR "
                // Days and times are written here in one form, whatever DateStyle or TimeZone the
                // server or the role has set.
                u"SELECT e.author, e.local_id, to_char(e.day, 'YYYY-MM-DD'), t.id, t.name, e.note, "
                u"e.journal_id::text, CASE WHEN e.version > 1 THEN "
                u"to_char(e.pushed_at AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"') END "
                // The latest version of each entry: the period's rows through the index by day,
                // each kept unless the primary key holds a later version of it.
                u"FROM velmora.entries AS e LEFT JOIN velmora.themes AS t ON t.id = e.theme_id "
                u"WHERE (e.day BETWEEN $1::date AND $2::date OR ($3::boolean AND e.day IS NULL)) "
                u"AND ($4::text IS NULL OR e.author = $4) AND NOT EXISTS (SELECT FROM velmora.entries AS n "
                u"WHERE n.journal_id = e.journal_id AND n.lineage = e.lineage AND n.local_id = e.local_id "
                u"AND n.version > e.version) "
                u"ORDER BY e.day NULLS LAST, e.author, e.journal_id, e.local_id, e.lineage"_s,
                {selection.from, selection.to, selection.undated ? u"true"_s : u"false"_s, selection.person});
    for (;;) {
        const PgResult rows = server.exec(u"FETCH 1000 FROM team_entries"_s);
        if (rows.rows() == 0) {
            break;
        }
        for (int row = 0; row < rows.rows(); ++row) {
            TeamEntry entry;
            entry.person = rows.text(row, 0);
            entry.localId = rows.integer(row, 1);
            if (!rows.isNull(row, 2)) {
                entry.day = rows.text(row, 2);
            }
            if (!rows.isNull(row, 3)) {
                entry.themeId = rows.integer(row, 3);
                entry.themeName = rows.text(row, 4);
            }
            entry.note = rows.isNull(row, 5) ? u""_s : rows.text(row, 5);
            entry.journalId = rows.text(row, 6);
            if (!rows.isNull(row, 7)) {
                entry.changedAt = rows.text(row, 7);
            }
            sink(entry);
        }
    }
    transaction.commit();
}

} // namespace velmora::team

// SPDX-License-Identifier: GPL-3.0-or-later
#include "team/serverschema.h"

#include <QCoreApplication>

using namespace Qt::Literals::StringLiterals;

namespace velmora::team {

namespace {

// Fixed text only: no name in it comes from outside. Every member adds rows under its own name
// and reads everyone's; nothing may be changed or removed, by a member (no privilege, no row
// policy) or by the owner (forced row security, and a trigger that refuses it outright).
const QString kSchema = uR"sql(
DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'velmora_team') THEN
        CREATE ROLE velmora_team NOLOGIN;
    END IF;
END
$$;

CREATE SCHEMA IF NOT EXISTS velmora;
REVOKE ALL ON SCHEMA velmora FROM PUBLIC;
GRANT USAGE ON SCHEMA velmora TO velmora_team;

CREATE TABLE IF NOT EXISTS velmora.themes (
    id       bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    name     text NOT NULL UNIQUE,
    added_by text NOT NULL DEFAULT current_user,
    added_at timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE IF NOT EXISTS velmora.entries (
    journal_id   uuid NOT NULL,
    local_id     integer NOT NULL,
    author       text NOT NULL DEFAULT current_user,
    day          date,
    theme_id     bigint REFERENCES velmora.themes (id),
    local_theme  integer,
    note         text,
    content_hash bytea NOT NULL CHECK (length(content_hash) = 32),
    pushed_at    timestamptz NOT NULL DEFAULT now(),
    PRIMARY KEY (journal_id, local_id)
);
CREATE INDEX IF NOT EXISTS entries_by_day ON velmora.entries (day);
-- A push compares its journal with the server by digests of the content hashes, read in id order
-- from here without a visit to the rows.
CREATE INDEX IF NOT EXISTS entries_hashes ON velmora.entries (journal_id, local_id) INCLUDE (content_hash, author);

REVOKE ALL ON velmora.themes, velmora.entries FROM PUBLIC;
GRANT SELECT, INSERT ON velmora.themes, velmora.entries TO velmora_team;

ALTER TABLE velmora.themes ENABLE ROW LEVEL SECURITY;
ALTER TABLE velmora.themes FORCE ROW LEVEL SECURITY;
ALTER TABLE velmora.entries ENABLE ROW LEVEL SECURITY;
ALTER TABLE velmora.entries FORCE ROW LEVEL SECURITY;

DROP POLICY IF EXISTS themes_read ON velmora.themes;
CREATE POLICY themes_read ON velmora.themes FOR SELECT USING (true);
DROP POLICY IF EXISTS themes_add ON velmora.themes;
CREATE POLICY themes_add ON velmora.themes FOR INSERT WITH CHECK (added_by = current_user);
DROP POLICY IF EXISTS entries_read ON velmora.entries;
CREATE POLICY entries_read ON velmora.entries FOR SELECT USING (true);
DROP POLICY IF EXISTS entries_add ON velmora.entries;
CREATE POLICY entries_add ON velmora.entries FOR INSERT WITH CHECK (author = current_user);

CREATE OR REPLACE FUNCTION velmora.refuse_change() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    RAISE EXCEPTION 'the team journal only adds: % on % is refused', TG_OP, TG_TABLE_NAME
        USING ERRCODE = 'insufficient_privilege';
END
$$;
REVOKE ALL ON FUNCTION velmora.refuse_change() FROM PUBLIC;
-- For each statement, so that one which finds no row it may see (the owner's, under row
-- security) is refused all the same rather than done on nothing.
DROP TRIGGER IF EXISTS themes_only_add ON velmora.themes;
CREATE TRIGGER themes_only_add BEFORE UPDATE OR DELETE OR TRUNCATE ON velmora.themes
    FOR EACH STATEMENT EXECUTE FUNCTION velmora.refuse_change();
DROP TRIGGER IF EXISTS entries_only_add ON velmora.entries;
CREATE TRIGGER entries_only_add BEFORE UPDATE OR DELETE OR TRUNCATE ON velmora.entries
    FOR EACH STATEMENT EXECUTE FUNCTION velmora.refuse_change();
)sql"_s;

} // namespace

void createServerSchema(PgConnection& server) {
    // Every text of an entry is kept as it was typed; a database in another encoding would
    // refuse or change some of them.
    const PgResult encoding = server.exec(u"SELECT pg_encoding_to_char(encoding) FROM pg_database "
                                          u"WHERE datname = current_database()"_s);
    if (encoding.rows() != 1 || encoding.text(0, 0) != u"UTF8"_s) {
        throw ETeamError(QCoreApplication::translate("TeamServer",
                                                     "The team database must use the UTF8 encoding, and this one uses "
                                                     "%1; make it with CREATE DATABASE ... ENCODING 'UTF8' TEMPLATE "
                                                     "template0")
                             .arg(encoding.rows() == 1 ? encoding.text(0, 0)
                                                       : QCoreApplication::translate("TeamServer", "an unknown one")));
    }
    PgTransaction transaction(server);
    // Two runs at once would both find no role and both try to make it.
    server.exec(u"SELECT pg_advisory_xact_lock(hashtext('velmora team schema'))"_s);
    server.execScript(kSchema);
    transaction.commit();
}

void checkServerSchema(PgConnection& server) {
    // Looked up in the catalogue, which everyone may read: naming a table of the schema without
    // the right to use it fails with the server's bare "permission denied for schema".
    const PgResult member = server.exec(u"SELECT n.oid IS NOT NULL AND NOT has_schema_privilege(n.oid, 'USAGE'), "
                                        u"quote_ident(current_user) FROM (SELECT (SELECT oid FROM pg_namespace "
                                        u"WHERE nspname = 'velmora') AS oid) AS n"_s);
    if (member.text(0, 0) == u"t"_s) {
        throw ETeamError(QCoreApplication::translate("TeamServer",
                                                     "You are not a member of the team on this server: the role %1 "
                                                     "may not use the team journal. Ask the team database's owner to "
                                                     "run: GRANT velmora_team TO %1;")
                             .arg(member.text(0, 1)));
    }
    const PgResult found = server.exec(u"SELECT to_regclass('velmora.entries') IS NOT NULL "
                                       u"AND to_regclass('velmora.themes') IS NOT NULL"_s);
    if (found.text(0, 0) != u"t"_s) {
        throw ETeamError(QCoreApplication::translate(
            "TeamServer", "The team server holds no team journal, or this role may not see it: the database's owner "
                          "makes it with 'velmora-journal team create URL', and grants velmora_team to each person"));
    }
}

} // namespace velmora::team

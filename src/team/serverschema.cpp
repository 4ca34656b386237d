// SPDX-License-Identifier: GPL-3.0-or-later
#include "team/serverschema.h"

#include <QCoreApplication>

using namespace Qt::Literals::StringLiterals;

namespace velmora::team {

namespace {

// Fixed text only: no name in it comes from outside.
//
// Who may do what: every member adds rows under its own name, to its own journals, and reads
// everyone's; nothing may be changed or removed. The tables, their triggers and the functions
// belong to velmora_keeper, a role nobody logs in as and the one who ran this is not a member of
// once it is done: so neither a member nor the database's owner can turn a rule off. The rules
// that matter hold without row-level security (a member may have BYPASSRLS): column privileges
// leave the author, the time of arrival and every identity to the server, and a trigger refuses
// rows for a journal that is not the inserting member's own.

// Run as the one making the team (who becomes, for this transaction only, a member of the keeper
// role, so that it may hand over what the first release made it own).
const QString kRoles = uR"sql(
DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'velmora_team') THEN
        CREATE ROLE velmora_team NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'velmora_keeper') THEN
        CREATE ROLE velmora_keeper NOLOGIN;
    END IF;
    ALTER ROLE velmora_keeper NOLOGIN;
    EXECUTE format('GRANT velmora_keeper TO %I', current_user);
    IF to_regnamespace('velmora') IS NOT NULL THEN
        ALTER SCHEMA velmora OWNER TO velmora_keeper;
    END IF;
    IF to_regclass('velmora.themes') IS NOT NULL THEN
        ALTER TABLE velmora.themes OWNER TO velmora_keeper;
    END IF;
    IF to_regclass('velmora.entries') IS NOT NULL THEN
        ALTER TABLE velmora.entries OWNER TO velmora_keeper;
    END IF;
    IF to_regprocedure('velmora.refuse_change()') IS NOT NULL THEN
        ALTER FUNCTION velmora.refuse_change() OWNER TO velmora_keeper;
    END IF;
END
$$;
CREATE SCHEMA IF NOT EXISTS velmora AUTHORIZATION velmora_keeper;
)sql"_s;

// Run as velmora_keeper.
const QString kTables = uR"sql(
REVOKE ALL ON SCHEMA velmora FROM PUBLIC;
GRANT USAGE ON SCHEMA velmora TO velmora_team;

CREATE TABLE IF NOT EXISTS velmora.themes (
    id       bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    name     text NOT NULL UNIQUE,
    added_by text NOT NULL DEFAULT current_user,
    added_at timestamptz NOT NULL DEFAULT now()
);

-- A journal belongs to the member who first joined with it.
CREATE TABLE IF NOT EXISTS velmora.journals (
    journal_id uuid PRIMARY KEY,
    owner      text NOT NULL DEFAULT current_user,
    joined_at  timestamptz NOT NULL DEFAULT now()
);

-- An entry is keyed by its journal, its line there (empty; or, for entries made after the
-- journal was restored from an older backup, when that was) and its local id; each change
-- of it arrives as a new version, and every version is kept.
CREATE TABLE IF NOT EXISTS velmora.entries (
    journal_id   uuid NOT NULL,
    lineage      text NOT NULL DEFAULT '',
    local_id     integer NOT NULL,
    version      integer NOT NULL DEFAULT 1 CHECK (version >= 1),
    author       text NOT NULL DEFAULT current_user,
    day          date,
    -- A theme of the team's (checked with the rest of the batch, in check_entries).
    theme_id     bigint,
    local_theme  integer,
    note         text,
    content_hash bytea NOT NULL CHECK (length(content_hash) = 32),
    pushed_at    timestamptz NOT NULL DEFAULT now(),
    -- A push compares its journal with the server by the hashes, read from here without a
    -- visit to the rows.
    PRIMARY KEY (journal_id, lineage, local_id, version) INCLUDE (content_hash)
);
)sql"_s;

// Run as velmora_keeper, on a team of any release once its columns are there. Team reads walk
// entries_in_order, which is their order, so the server sorts nothing (it finds a period's rows
// too, as the index by day alone did); entries_changed holds only the versions after the first,
// where a read looks for a later version of each entry.
const QString kIndexes = uR"sql(
CREATE INDEX IF NOT EXISTS entries_in_order ON velmora.entries (day, author, journal_id, local_id, lineage);
CREATE INDEX IF NOT EXISTS entries_changed ON velmora.entries (journal_id, lineage, local_id, version)
    WHERE version > 1;
DROP INDEX IF EXISTS velmora.entries_by_day;
)sql"_s;

// Run as velmora_keeper on a team made by the first release, before the rules are put back:
// its entries gain a line and a version, and its journals an owner, the author of each one's
// first entry. Rows another member put into a journal not its own (which that release let
// happen) are kept, moved out of the owner's way to a line of their own.
const QString kUpgrade = uR"sql(
DROP TRIGGER IF EXISTS entries_only_add ON velmora.entries;
ALTER TABLE velmora.entries NO FORCE ROW LEVEL SECURITY;
ALTER TABLE velmora.entries ADD COLUMN IF NOT EXISTS lineage text NOT NULL DEFAULT '';
ALTER TABLE velmora.entries ADD COLUMN IF NOT EXISTS version integer NOT NULL DEFAULT 1 CHECK (version >= 1);
DROP INDEX IF EXISTS velmora.entries_hashes;
ALTER TABLE velmora.entries DROP CONSTRAINT entries_pkey;
ALTER TABLE velmora.entries ADD PRIMARY KEY (journal_id, lineage, local_id, version) INCLUDE (content_hash);
INSERT INTO velmora.journals (journal_id, owner, joined_at)
    SELECT DISTINCT ON (journal_id) journal_id, author, pushed_at FROM velmora.entries
    ORDER BY journal_id, pushed_at, local_id
    ON CONFLICT (journal_id) DO NOTHING;
-- The hashes as entryhash.cpp makes them now: over the theme's local id rather than its name.
UPDATE velmora.entries SET content_hash = sha256(
    CASE WHEN to_char(day, 'YYYY-MM-DD') IS NULL THEN '\x00'::bytea ELSE '\x01'::bytea || convert_to(octet_length(convert_to(to_char(day, 'YYYY-MM-DD'), 'UTF8')) || ':' || to_char(day, 'YYYY-MM-DD'), 'UTF8') END
    || CASE WHEN local_theme::text IS NULL THEN '\x00'::bytea ELSE '\x01'::bytea || convert_to(octet_length(convert_to(local_theme::text, 'UTF8')) || ':' || local_theme::text, 'UTF8') END
    || CASE WHEN note IS NULL THEN '\x00'::bytea ELSE '\x01'::bytea || convert_to(octet_length(convert_to(note, 'UTF8')) || ':' || note, 'UTF8') END);
UPDATE velmora.entries AS e SET lineage = 'moved from ' || e.author
    FROM velmora.journals AS j WHERE j.journal_id = e.journal_id AND j.owner <> e.author AND e.lineage = '';
)sql"_s;

// Run as velmora_keeper.
const QString kRules = uR"sql(
REVOKE ALL ON velmora.themes, velmora.journals, velmora.entries FROM PUBLIC, velmora_team;
GRANT SELECT ON velmora.themes, velmora.journals, velmora.entries TO velmora_team;
-- Only what a member says: who, when and which identity are the server's.
GRANT INSERT (name) ON velmora.themes TO velmora_team;
GRANT INSERT (journal_id) ON velmora.journals TO velmora_team;
GRANT INSERT (journal_id, lineage, local_id, version, day, theme_id, local_theme, note, content_hash)
    ON velmora.entries TO velmora_team;

ALTER TABLE velmora.themes ENABLE ROW LEVEL SECURITY;
ALTER TABLE velmora.themes FORCE ROW LEVEL SECURITY;
ALTER TABLE velmora.journals ENABLE ROW LEVEL SECURITY;
ALTER TABLE velmora.journals FORCE ROW LEVEL SECURITY;
ALTER TABLE velmora.entries ENABLE ROW LEVEL SECURITY;
ALTER TABLE velmora.entries FORCE ROW LEVEL SECURITY;

DROP POLICY IF EXISTS themes_read ON velmora.themes;
CREATE POLICY themes_read ON velmora.themes FOR SELECT USING (true);
DROP POLICY IF EXISTS themes_add ON velmora.themes;
CREATE POLICY themes_add ON velmora.themes FOR INSERT WITH CHECK (added_by = current_user);
DROP POLICY IF EXISTS journals_read ON velmora.journals;
CREATE POLICY journals_read ON velmora.journals FOR SELECT USING (true);
DROP POLICY IF EXISTS journals_add ON velmora.journals;
CREATE POLICY journals_add ON velmora.journals FOR INSERT WITH CHECK (owner = current_user);
DROP POLICY IF EXISTS entries_read ON velmora.entries;
CREATE POLICY entries_read ON velmora.entries FOR SELECT USING (true);
DROP POLICY IF EXISTS entries_add ON velmora.entries;
CREATE POLICY entries_add ON velmora.entries FOR INSERT WITH CHECK (author = current_user);

CREATE OR REPLACE FUNCTION velmora.refuse_change() RETURNS trigger LANGUAGE plpgsql
SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    RAISE EXCEPTION 'the team journal only adds: % on % is refused', TG_OP, TG_TABLE_NAME
        USING ERRCODE = 'insufficient_privilege';
END
$$;
REVOKE ALL ON FUNCTION velmora.refuse_change() FROM PUBLIC;

-- Once per statement, over the rows it added: one look-up for a whole batch. Holds for a
-- member with BYPASSRLS as for any other. The themes are checked here too rather than by a
-- foreign key, which looks each row's theme up and locks it on its own; themes are never
-- changed or removed, so a theme found here stays.
-- One question over the rows, planned once a session (the first insert of a push waits for it):
-- the refusals found, the journal's before the theme's.
CREATE OR REPLACE FUNCTION velmora.check_entries() RETURNS trigger LANGUAGE plpgsql
SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    journal_refused boolean;
BEGIN
    SELECT a.author <> current_user OR j.journal_id IS NULL INTO journal_refused
    FROM added AS a
    LEFT JOIN velmora.journals AS j ON j.journal_id = a.journal_id AND j.owner = current_user
    LEFT JOIN velmora.themes AS t ON t.id = a.theme_id
    WHERE a.author <> current_user OR j.journal_id IS NULL OR (a.theme_id IS NOT NULL AND t.id IS NULL)
    ORDER BY 1 DESC LIMIT 1;
    IF journal_refused THEN
        RAISE EXCEPTION 'entries are added only to a journal of one''s own, under one''s own name'
            USING ERRCODE = 'insufficient_privilege';
    ELSIF NOT journal_refused THEN
        RAISE EXCEPTION 'an entry names a theme the team does not have' USING ERRCODE = 'foreign_key_violation';
    END IF;
    RETURN NULL;
END
$$;
ALTER TABLE velmora.entries DROP CONSTRAINT IF EXISTS entries_theme_id_fkey;
REVOKE ALL ON FUNCTION velmora.check_entries() FROM PUBLIC;

CREATE OR REPLACE FUNCTION velmora.check_owner() RETURNS trigger LANGUAGE plpgsql
SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    IF EXISTS (SELECT FROM added AS a WHERE a.owner <> current_user) THEN
        RAISE EXCEPTION 'a journal is registered only by its own member' USING ERRCODE = 'insufficient_privilege';
    END IF;
    RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION velmora.check_owner() FROM PUBLIC;

-- For each statement, so that one which finds no row it may see (under row security) is
-- refused all the same rather than done on nothing.
DROP TRIGGER IF EXISTS themes_only_add ON velmora.themes;
CREATE TRIGGER themes_only_add BEFORE UPDATE OR DELETE OR TRUNCATE ON velmora.themes
    FOR EACH STATEMENT EXECUTE FUNCTION velmora.refuse_change();
DROP TRIGGER IF EXISTS journals_only_add ON velmora.journals;
CREATE TRIGGER journals_only_add BEFORE UPDATE OR DELETE OR TRUNCATE ON velmora.journals
    FOR EACH STATEMENT EXECUTE FUNCTION velmora.refuse_change();
DROP TRIGGER IF EXISTS entries_only_add ON velmora.entries;
CREATE TRIGGER entries_only_add BEFORE UPDATE OR DELETE OR TRUNCATE ON velmora.entries
    FOR EACH STATEMENT EXECUTE FUNCTION velmora.refuse_change();
DROP TRIGGER IF EXISTS journals_own ON velmora.journals;
CREATE TRIGGER journals_own AFTER INSERT ON velmora.journals REFERENCING NEW TABLE AS added
    FOR EACH STATEMENT EXECUTE FUNCTION velmora.check_owner();
DROP TRIGGER IF EXISTS entries_own ON velmora.entries;
CREATE TRIGGER entries_own AFTER INSERT ON velmora.entries REFERENCING NEW TABLE AS added
    FOR EACH STATEMENT EXECUTE FUNCTION velmora.check_entries();
)sql"_s;

// Run as the one making the team, once the rest is done: outsiders get nothing of the database,
// and the maker leaves the keeper role.
const QString kDatabase = uR"sql(
DO $$
BEGIN
    EXECUTE format('REVOKE ALL ON DATABASE %I FROM PUBLIC', current_database());
    EXECUTE format('GRANT CONNECT, TEMPORARY ON DATABASE %I TO velmora_team', current_database());
    EXECUTE format('REVOKE velmora_keeper FROM %I', current_user);
END
$$;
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
    server.execScript(kRoles);
    server.exec(u"SET LOCAL ROLE velmora_keeper"_s);
    // A team made by the first release: its entries have no versions yet.
    const bool upgrading = server
                               .exec(u"SELECT to_regclass('velmora.entries') IS NOT NULL AND NOT EXISTS ("
                                     u"SELECT FROM pg_attribute WHERE attrelid = to_regclass('velmora.entries') "
                                     u"AND attname = 'version' AND NOT attisdropped)"_s)
                               .text(0, 0) == u"t"_s;
    server.execScript(kTables);
    if (upgrading) {
        server.execScript(kUpgrade);
    }
    server.execScript(kIndexes);
    server.execScript(kRules);
    server.exec(u"RESET ROLE"_s);
    server.execScript(kDatabase);
    transaction.commit();
}

void checkServerSchema(PgConnection& server) {
    // Looked up in the catalogue, which everyone may read: naming a table of the schema without
    // the right to use it fails with the server's bare "permission denied for schema".
    // One question: the tables are looked for only where the schema may be used.
    const PgResult member = server.exec(
        u"SELECT n.oid IS NOT NULL AND NOT has_schema_privilege(n.oid, 'USAGE'), quote_ident(current_user), "
        u"CASE WHEN n.oid IS NOT NULL AND has_schema_privilege(n.oid, 'USAGE') THEN "
        u"to_regclass('velmora.entries') IS NOT NULL AND to_regclass('velmora.themes') IS NOT NULL END "
        u"FROM (SELECT (SELECT oid FROM pg_namespace WHERE nspname = 'velmora') AS oid) AS n"_s);
    if (member.text(0, 0) == u"t"_s) {
        throw ETeamError(QCoreApplication::translate("TeamServer",
                                                     "You are not a member of the team on this server: the role %1 "
                                                     "may not use the team journal. Ask the team database's owner to "
                                                     "run: GRANT velmora_team TO %1;")
                             .arg(member.text(0, 1)),
                         ETeamError::Kind::Membership);
    }
    if (member.text(0, 2) != u"t"_s) {
        throw ETeamError(QCoreApplication::translate(
            "TeamServer", "The team server holds no team journal, or this role may not see it: the database's owner "
                          "makes it with 'velmora-journal team create URL', and grants velmora_team to each person"));
    }
}

} // namespace velmora::team

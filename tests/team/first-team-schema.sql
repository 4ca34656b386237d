-- SPDX-License-Identifier: GPL-3.0-or-later
-- The team schema as the first release of the team journal made it, kept to test that
-- 'team create' upgrades such a team in place.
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

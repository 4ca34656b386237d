-- The journal: one row per theme, one row per entry. Texts are UTF-16 in the file, so every
-- code unit a user typed comes back unchanged.
PRAGMA encoding = 'UTF-16le';

CREATE TABLE Themes (
    id   INTEGER PRIMARY KEY AUTOINCREMENT
         CONSTRAINT "Theme id is outside the 32-bit range" CHECK (id BETWEEN 1 AND 2147483647),
    Name TEXT
         CONSTRAINT "Name is longer than 50 characters" CHECK (length(CAST(Name AS BLOB)) <= 100)
);

CREATE TABLE Events (
    id    INTEGER PRIMARY KEY AUTOINCREMENT
          CONSTRAINT "Entry id is outside the 32-bit range" CHECK (id BETWEEN 1 AND 2147483647),
    Theme INTEGER
          CONSTRAINT "Theme is not a 32-bit integer" CHECK (Theme IS NULL OR (typeof(Theme) = 'integer' AND Theme BETWEEN -2147483648 AND 2147483647)),
    Date  TEXT
          CONSTRAINT "Date is not a day written as YYYY-MM-DD" CHECK (Date IS NULL OR (length(Date) = 10 AND Date IS date(Date, '+0 days'))),
    Note  TEXT
);

-- Reports read a period's entries day by day; with this index each read seeks to its days
-- instead of scanning every entry. Add pays one more small B-tree insert for it.
CREATE INDEX EventsByDate ON Events (Date);

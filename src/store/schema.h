// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// The journal's tables, once: the names every reader and writer uses, and the description the
// CREATE statements of a new journal are rendered from.
namespace velmora::store::schema {

// The longest theme name the journal takes, in UTF-16 code units.
inline constexpr int kThemeNameMax = 50;

// What an entry filed under no theme is called: the theme box's first item, and its label in reports.
inline constexpr char16_t kNoTheme[] = u"Без темы";

struct Themes {
    static constexpr QStringView table = u"Themes";
    static constexpr QStringView id = u"id";
    static constexpr QStringView name = u"Name";
};

struct Events {
    static constexpr QStringView table = u"Events";
    static constexpr QStringView id = u"id";
    static constexpr QStringView theme = u"Theme";
    static constexpr QStringView date = u"Date";
    static constexpr QStringView note = u"Note";
    // Reports read a period day by day through it.
    static constexpr QStringView byDate = u"EventsByDate";
};

// What each import took in, so that a second import of the same content is noticed. Made by the
// first import, not by a new journal.
struct Imports {
    static constexpr QStringView table = u"Imports";
    static constexpr QStringView id = u"id";
    static constexpr QStringView sha256 = u"Sha256";
    static constexpr QStringView fileName = u"FileName";
    static constexpr QStringView importedAt = u"ImportedAt";
    static constexpr QStringView themes = u"Themes";
    static constexpr QStringView entries = u"Entries";
};

// Small named values of the journal that no entry holds: where its team server is, and its own
// id there. Made by the first command that needs it, not by a new journal, so a journal with or
// without it is the same journal to the window.
struct Settings {
    static constexpr QStringView table = u"Settings";
    static constexpr QStringView name = u"Name";
    static constexpr QStringView value = u"Value";
};

struct Column {
    QStringView name;
    // The declared type with its key and NOT NULL clauses, as written after the name.
    QString type;
    // A named CHECK: SQLite reports a broken rule by its name, so the name is the user's message.
    QString ruleName;
    QString rule;
};

struct Table {
    QStringView name;
    std::vector<Column> columns;
};

const Table& themesTable();
const Table& eventsTable();
const Table& importsTable();
const Table& settingsTable();

// `CREATE TABLE name (...)`, laid out one column a line, without the closing semicolon.
QString createTable(const Table& table);
// The same, made only when the journal does not hold the table yet.
QString createTableIfMissing(const Table& table);

// The script that makes a new journal: its encoding, Themes, Events and the index on Date.
QString journalScript();

} // namespace velmora::store::schema

// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/schema.h"
#include "common/mutant.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace velmora::store::schema {

namespace {

// Ids are 32-bit on the window's side, and start at 1.
QString idRule(QStringView column) {
    return u"%1 BETWEEN %2 AND 2147483647"_s.arg(column).arg(VELMORA_MUTANT("store.id-from-0") ? 0 : 1);
}

} // namespace

const Table& themesTable() {
    static const Table table{
        Themes::table,
        {
            {Themes::id, u"INTEGER PRIMARY KEY AUTOINCREMENT"_s, u"Theme id is outside the 32-bit range"_s,
             idRule(Themes::id)},
            // CAST AS BLOB counts the UTF-16 bytes of the file, so a surrogate pair counts as two units.
            {Themes::name, u"TEXT"_s, u"Name is longer than %1 characters"_s.arg(kThemeNameMax),
             u"length(CAST(%1 AS BLOB)) <= %2"_s.arg(Themes::name).arg(2 * kThemeNameMax)},
        },
    };
    return table;
}

const Table& eventsTable() {
    static const Table table{
        Events::table,
        {
            {Events::id, u"INTEGER PRIMARY KEY AUTOINCREMENT"_s, u"Entry id is outside the 32-bit range"_s,
             idRule(Events::id)},
            // An entry's theme may name a theme that is gone, so it is no foreign key.
            {Events::theme, u"INTEGER"_s, u"Theme is not a 32-bit integer"_s,
             u"%1 IS NULL OR (typeof(%1) = 'integer' AND %1 BETWEEN -2147483648 AND 2147483647)"_s.arg(Events::theme)},
            {Events::date, u"TEXT"_s, u"Date is not a day written as YYYY-MM-DD"_s,
             u"%1 IS NULL OR (length(%1) = 10 AND %1 IS date(%1, '+0 days'))"_s.arg(Events::date)},
            {Events::note, u"TEXT"_s, {}, {}},
        },
    };
    return table;
}

const Table& importsTable() {
    static const Table table{
        Imports::table,
        {
            {Imports::id, u"INTEGER PRIMARY KEY"_s, {}, {}},
            {Imports::sha256, u"TEXT NOT NULL"_s, {}, {}},
            {Imports::fileName, u"TEXT NOT NULL"_s, {}, {}},
            {Imports::importedAt, u"TEXT NOT NULL"_s, {}, {}},
            {Imports::themes, u"INTEGER NOT NULL"_s, {}, {}},
            {Imports::entries, u"INTEGER NOT NULL"_s, {}, {}},
        },
    };
    return table;
}

const Table& settingsTable() {
    static const Table table{
        Settings::table,
        {
            {Settings::name, u"TEXT PRIMARY KEY NOT NULL"_s, {}, {}},
            {Settings::value, u"TEXT NOT NULL"_s, {}, {}},
        },
    };
    return table;
}

QString createTable(const Table& table) {
    // The layout is part of what a journal stores (SQLite keeps the statement's text), so a new
    // journal's schema reads the same as every journal made before.
    qsizetype width = 0;
    for (const Column& column : table.columns) {
        width = std::max(width, column.name.size() + 1);
    }
    const QString indent(4, u' ');
    QStringList lines;
    for (const Column& column : table.columns) {
        QString line = indent + column.name.toString().leftJustified(width) + column.type;
        if (!column.rule.isEmpty()) {
            line += u'\n' + QString(indent.size() + width, u' ') +
                    u"CONSTRAINT \"%1\" CHECK (%2)"_s.arg(column.ruleName, column.rule);
        }
        lines << line;
    }
    return u"CREATE TABLE %1 (\n%2\n)"_s.arg(table.name, lines.join(u",\n"_s));
}

QString createTableIfMissing(const Table& table) {
    return createTable(table).replace(0, 12, u"CREATE TABLE IF NOT EXISTS"_s);
}

QString journalScript() {
    // Texts are UTF-16 in the file, so every code unit a user typed comes back unchanged.
    // With the index on Date each report read seeks to its days instead of scanning every entry;
    // Add pays one more small B-tree insert for it.
    return u"PRAGMA encoding = 'UTF-16le';\n%1;\n%2;\nCREATE INDEX %3 ON %4 (%5);\n"_s.arg(
        createTable(themesTable()), createTable(eventsTable()), Events::byDate, Events::table, Events::date);
}

} // namespace velmora::store::schema

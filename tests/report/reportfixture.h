// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A journal to read back: notes with CR LF, an empty line, emoji and Cyrillic; entries without a
// theme and with a theme id that names no theme; several days, weeks and months; one entry filed
// for an earlier day after later ones.
#include "store/sqlite.h"
#include "support/journalfixture.h"

#include <QString>

#include <optional>
#include <vector>

namespace velmora::test {

struct FixtureEntry {
    qint64 id;
    std::optional<qint64> theme;
    QString date;
    QString note;
};

inline const std::vector<QString>& fixtureThemes() {
    using namespace Qt::Literals::StringLiterals;
    static const std::vector<QString> names{u"Проект"_s, u"Клиент"_s, u"Склад <b>&</b>"_s};
    return names;
}

inline const std::vector<FixtureEntry>& fixtureEntries() {
    using namespace Qt::Literals::StringLiterals;
    static const std::vector<FixtureEntry> entries{
        {1, 1, u"2026-11-30"_s, u"Конец ноября"_s},
        {2, 2, u"2026-12-01"_s, u"Строка 1\r\nСтрока 2"_s},
        {3, 1, u"2026-12-14"_s, u"Отчёт за неделю"_s},
        {4, std::nullopt, u"2026-12-14"_s, u"Ёлка 😀 на складе"_s},
        {5, 99, u"2026-12-14"_s, u"Тема пропала"_s},
        {6, 3, u"2026-12-20"_s, u"CSV, \"кавычки\"\r\n\r\nпосле пустой строки"_s},
        {7, 1, u"2026-12-21"_s, u"Следующая неделя"_s},
        {8, 2, u"2027-01-05"_s, u"Новый год"_s},
        {9, std::nullopt, u"2026-12-01"_s, u"Задним числом"_s},
    };
    return entries;
}

inline void addEntry(velmora::sqlite::Database& db, std::optional<qint64> theme, const QString& date,
                     const QString& note) {
    using namespace Qt::Literals::StringLiterals;
    sqlite::Statement stmt(db, u"INSERT INTO Events (Theme, Date, Note) VALUES (?, ?, ?)"_s);
    if (theme) {
        stmt.bindInteger(1, *theme);
    } else {
        stmt.bindNull(1);
    }
    stmt.bindText(2, date);
    stmt.bindText(3, note);
    stmt.step();
}

// In one transaction without syncs: a test makes many of these.
inline void fillFixture(const JournalFixture& journal) {
    using namespace Qt::Literals::StringLiterals;
    auto db = sqlite::Database::open(journal.path(), sqlite::OpenMode::ReadWrite);
    db.exec(u"PRAGMA synchronous = OFF; BEGIN"_s);
    for (const QString& name : fixtureThemes()) {
        sqlite::Statement stmt(db, u"INSERT INTO Themes (Name) VALUES (?)"_s);
        stmt.bindText(1, name);
        stmt.step();
    }
    for (const FixtureEntry& e : fixtureEntries()) {
        addEntry(db, e.theme, e.date, e.note);
    }
    db.exec(u"COMMIT"_s);
}

} // namespace velmora::test

// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/settings.h"

#include "store/journalfile.h"
#include "store/rowinsert.h"
#include "store/schema.h"
#include "store/transaction.h"

using namespace Qt::Literals::StringLiterals;

namespace velmora::store {

using schema::Settings;

std::optional<QString> readSetting(sqlite::Database& db, const QString& name) {
    sqlite::Statement exists(db, u"SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1"_s);
    exists.bindText(1, Settings::table.toString());
    if (!exists.step()) {
        return std::nullopt;
    }
    sqlite::Statement stmt(db,
                           u"SELECT %1 FROM %2 WHERE %3 = ?1"_s.arg(Settings::value, Settings::table, Settings::name));
    stmt.bindText(1, name);
    if (!stmt.step() || stmt.isNull(0)) {
        return std::nullopt;
    }
    return stmt.text(0);
}

void writeSettings(const QString& path, const std::vector<std::pair<QString, QString>>& values,
                   SettingsDurability durability) {
    auto db = openJournal(path);
    if (durability == SettingsDurability::Atomic) {
        // FULL still syncs the rollback journal before the file is changed, so a cut leaves the
        // old values or the new ones; it only skips the folder's sync after the journal is
        // deleted, which is what makes the new ones outlast a cut.
        db.exec(u"PRAGMA synchronous = FULL"_s);
    }
    sqlite::Transaction transaction(db);
    db.exec(schema::createTableIfMissing(schema::settingsTable()));
    sqlite::Statement remove(db, u"DELETE FROM %1 WHERE %2 = ?1"_s.arg(Settings::table, Settings::name), true);
    RowInsert insert(db, Settings::table.toString(), {}, {Settings::name.toString(), Settings::value.toString()});
    for (const auto& [name, value] : values) {
        remove.bindText(1, name);
        remove.step();
        remove.reset();
        insert.insert({name, value});
    }
    transaction.commit();
}

} // namespace velmora::store

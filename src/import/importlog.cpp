// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/importlog.h"

#include "store/rowinsert.h"
#include "store/schema.h"

#include <QCoreApplication>
#include <QDateTime>

using namespace Qt::Literals::StringLiterals;
using velmora::store::schema::Imports;

namespace velmora::importing {

// Looks up and records imports in the journal's Imports table. earlierImport first checks
// sqlite_schema, so a journal that has never taken an import, and so lacks the table, answers
// empty rather than failing its query. Among the rows with the same SHA-256, the one with the
// lowest id wins. recordImport creates the table when it is missing, then adds one row holding the
// counts and the current UTC time.
std::optional<QString> earlierImport(sqlite::Database& db, const QString& sha256) {
    sqlite::Statement exists(db, u"SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1"_s);
    exists.bindText(1, Imports::table.toString());
    if (!exists.step()) {
        return std::nullopt;
    }
    sqlite::Statement find(db,
                           u"SELECT %1, %2 FROM %3 WHERE %4 = ?1 ORDER BY %5 LIMIT 1"_s.arg(
                               Imports::fileName, Imports::importedAt, Imports::table, Imports::sha256, Imports::id));
    find.bindText(1, sha256);
    if (!find.step()) {
        return std::nullopt;
    }
    return QCoreApplication::translate("JournalImport", "'%1' on %2").arg(find.text(0), find.text(1));
}

void recordImport(sqlite::Database& db, const QString& sha256, const QString& fileName, qint64 themes, qint64 entries) {
    db.exec(store::schema::createTableIfMissing(store::schema::importsTable()));
    store::RowInsert record(db, Imports::table.toString(), Imports::id.toString(),
                            {Imports::sha256.toString(), Imports::fileName.toString(), Imports::importedAt.toString(),
                             Imports::themes.toString(), Imports::entries.toString()});
    // The time is written as text in the form yyyy-MM-dd HH:mm:ss UTC, and earlierImport shows it
    // unchanged after "on".
    record.insert({sha256, fileName, QDateTime::currentDateTimeUtc().toString(u"yyyy-MM-dd HH:mm:ss 'UTC'"_s),
                   QVariant::fromValue(themes), QVariant::fromValue(entries)});
}

} // namespace velmora::importing

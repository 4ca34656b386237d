#include "support/journalfixture.h"

#include "store/journalfile.h"
#include "store/sqlite.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace velmora::test {

JournalFixture::JournalFixture(bool withJournal) {
    if (!dir_.isValid()) {
        qFatal("cannot make a temporary folder");
    }
    if (withJournal) {
        store::createJournal(path());
    }
}

QString JournalFixture::folder() const {
    return dir_.path() + u'/';
}

QString JournalFixture::path() const {
    return folder() + u"db.mdb"_s;
}

void JournalFixture::exec(const QString& sql) const {
    auto db = sqlite::Database::open(path(), SQLITE_OPEN_READWRITE);
    db.exec(sql);
}

std::vector<std::vector<QVariant>> JournalFixture::rows(const QString& sql) const {
    auto db = sqlite::Database::open(path(), SQLITE_OPEN_READONLY);
    sqlite::Statement stmt(db, sql);
    std::vector<std::vector<QVariant>> result;
    while (stmt.step()) {
        std::vector<QVariant> row;
        for (int c = 0; c < stmt.columnCount(); ++c) {
            row.push_back(stmt.value(c));
        }
        result.push_back(std::move(row));
    }
    return result;
}

QVariant JournalFixture::scalar(const QString& sql) const {
    const auto all = rows(sql);
    return all.empty() || all.front().empty() ? QVariant() : all.front().front();
}

} // namespace velmora::test

// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/transaction.h"

using namespace Qt::Literals::StringLiterals;

namespace velmora::sqlite {

Transaction::Transaction(Database& db, Kind kind) : db_(db) {
    db_.exec(kind == Kind::Immediate ? u"BEGIN IMMEDIATE"_s : u"BEGIN"_s);
}

Transaction::~Transaction() {
    if (open_ && db_.inTransaction()) {
        try {
            db_.exec(u"ROLLBACK"_s);
        } catch (const Error&) {
            // A rollback that fails leaves SQLite to roll back when the connection closes.
        }
    }
}

void Transaction::commit() {
    db_.exec(u"COMMIT"_s);
    open_ = false;
}

} // namespace velmora::sqlite

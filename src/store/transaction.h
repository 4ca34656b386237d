// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/sqlite.h"

namespace velmora::sqlite {

// One transaction on a connection, rolled back unless committed: a refusal, an exception or an
// interruption anywhere inside leaves the journal as it was.
class Transaction {
public:
    // Immediate takes the write lock at once, so a writer never fails half-way for a lock;
    // Deferred only pins a read snapshot until the first write.
    enum class Kind { Deferred, Immediate };

    explicit Transaction(Database& db, Kind kind = Kind::Immediate);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Throws EStatementError when the commit fails; the transaction is then rolled back.
    void commit();

private:
    Database& db_;
    bool open_ = true;
};

} // namespace velmora::sqlite

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/sqlite.h"

#include <QString>

#include <functional>
#include <map>
#include <vector>

namespace velmora::store {

class TADOTable;

// The connection to the journal. Closed until `setConnected(true)`; opening checks the whole
// file once, so an unusable journal fails here and not at the first write.
class TADOConnection {
public:
    explicit TADOConnection(QString name);
    ~TADOConnection();
    TADOConnection(const TADOConnection&) = delete;
    TADOConnection& operator=(const TADOConnection&) = delete;

    const QString& name() const noexcept { return name_; }

    // Accepted only while closed; nothing touches the file here.
    void setConnectionString(const QString& text);
    const QString& connectionString() const noexcept { return connectionString_; }

    // true opens the journal named by the string and then runs afterConnect; when afterConnect
    // throws, the connection stays open and the error leaves this call. false closes the tables
    // and then the connection.
    void setConnected(bool connected);
    bool connected() const noexcept { return db_.isOpen(); }

    // Runs each time the connection has opened.
    std::function<void()> afterConnect;

    // What the tables need of the open connection.
    struct Column {
        QString name;
        QString declaredType;
        bool rowId = false; // the column is the table's row id (INTEGER PRIMARY KEY)
    };
    // The columns of `table` as found at connect time, or nullptr when the journal has no such table.
    const std::vector<Column>* columnsOf(const QString& table) const;
    // Whether the journal holds a view of that name, which looks like a table but stores nothing.
    bool hasView(const QString& name) const;
    bool readOnly() const noexcept { return readOnly_; }
    sqlite::Database& database() noexcept { return db_; }
    QString journalPath() const { return journalPath_; }

private:
    friend class TADOTable;
    void attach(TADOTable* table);
    void detach(TADOTable* table);
    void readSchema();

    QString name_;
    QString connectionString_;
    QString journalPath_;
    sqlite::Database db_;
    bool readOnly_ = false;
    std::map<QString, std::vector<Column>> schema_; // keyed by case-folded table name
    std::vector<QString> views_;                    // case-folded
    std::vector<TADOTable*> tables_;
};

} // namespace velmora::store

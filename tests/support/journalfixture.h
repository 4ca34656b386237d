#pragma once

#include "store/connection.h"
#include "store/fields.h"
#include "store/table.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <vector>

namespace velmora::test {

// A fresh folder with a journal made from the real schema. Each test makes its own.
class JournalFixture {
public:
    // `subfolder` (may hold any character a file name can) is made inside the temporary folder
    // and becomes the journal's folder; by default the temporary folder itself is.
    explicit JournalFixture(bool withJournal = true, const QString& subfolder = QString());

    QString folder() const; // with its trailing "/"
    QString path() const;   // folder() + "db.mdb"
    QString root() const;   // the temporary folder, with its trailing "/"

    // Runs SQL on the journal through a connection of its own, as another program would.
    void exec(const QString& sql) const;
    // Adds a theme the way another program would, the name bound as UTF-16; returns its id.
    qint64 addTheme(const QString& name) const;
    // Every row of a query; each cell an integer, a text (read as UTF-16), or an invalid QVariant for NULL.
    std::vector<std::vector<QVariant>> rows(const QString& sql) const;
    // The single value of a one-row, one-column query.
    QVariant scalar(const QString& sql) const;
    qint64 count(const QString& table) const;

private:
    QTemporaryDir dir_;
    QString folder_;
};

// The connection and both tables with their fields, named and set up as the main window has them.
class JournalComponents {
public:
    explicit JournalComponents(const QString& folder);
    JournalComponents(const JournalComponents&) = delete;
    JournalComponents& operator=(const JournalComponents&) = delete;

    // Connects with the tables opened by the after-connect handler, Themes before Events.
    void open();
    // Walks TTbl from its first row and returns every Name.
    QStringList themeNames();

    store::TADOConnection connect;
    store::TADOTable tTbl;
    store::TAutoIncField tTblid;
    store::TWideStringField tTblName;
    store::TADOTable eTbl;
    store::TAutoIncField eTblid;
    store::TIntegerField eTblTheme;
    store::TDateTimeField eTblDate;
    store::TWideMemoField eTblNote;
};

} // namespace velmora::test

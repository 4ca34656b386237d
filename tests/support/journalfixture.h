// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/journalcomponents.h"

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

// The rollback journal a writer of another database at `scratchPath` leaves when it is killed
// in the middle of a transaction: synced, and holding that database's pages. Made and then
// taken back, so only the bytes remain.
QByteArray foreignRollbackJournal(const QString& scratchPath);

// The program's data components, on the fixture's folder, opened as the window opens them.
class JournalComponents : public store::JournalComponents {
public:
    explicit JournalComponents(const QString& folder);

    // Connects with the tables opened by the after-connect handler, Themes before Events.
    void open();
    // Walks TTbl from its first row and returns every Name.
    QStringList themeNames();
};

} // namespace velmora::test

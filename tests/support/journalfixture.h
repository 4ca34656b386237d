#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <vector>

namespace velmora::test {

// A fresh folder with a journal made from the real schema. Each test makes its own.
class JournalFixture {
public:
    explicit JournalFixture(bool withJournal = true);

    QString folder() const; // with its trailing "/"
    QString path() const;   // folder() + "db.mdb"

    // Runs SQL on the journal through a connection of its own, as another program would.
    void exec(const QString& sql) const;
    // Every row of a query; each cell an integer, a text, or an invalid QVariant for NULL.
    std::vector<std::vector<QVariant>> rows(const QString& sql) const;
    // The single value of a one-row, one-column query.
    QVariant scalar(const QString& sql) const;

private:
    QTemporaryDir dir_;
};

} // namespace velmora::test

// SPDX-License-Identifier: GPL-3.0-or-later
// The journal's settings: made on an existing journal when first written, replaced whole, and
// of no concern to the window, which works the same with or without them.
#include "common/errors.h"
#include "store/journalfile.h"
#include "store/settings.h"
#include "support/journalfixture.h"

#include <QFile>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

using velmora::test::JournalComponents;
using velmora::test::JournalFixture;
namespace store = velmora::store;

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opens a fresh reading connection for each lookup, so every check reads what is on disk; a
// missing table or name gives nullopt.
std::optional<QString> setting(const JournalFixture& journal, const QString& name) {
    auto db = store::openJournalForReading(journal.path());
    return store::readSetting(db, name);
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void writtenOnExistingJournalAndReplaced() {
        const JournalFixture journal;
        journal.exec(u"INSERT INTO Events (Date, Note) VALUES ('2026-12-01', 'kept')"_s);
        // Before any write there is no Settings table, and readSetting gives nullopt instead of
        // throwing.
        QCOMPARE(setting(journal, u"A"_s), std::nullopt); // no table yet
        store::writeSettings(journal.path(), {{u"A"_s, u"first"_s}, {u"B"_s, u"ъ"_s}});
        // The second write changes A and leaves B, so two rows remain.
        store::writeSettings(journal.path(), {{u"A"_s, u"second"_s}});
        QCOMPARE(setting(journal, u"A"_s), std::optional<QString>(u"second"_s));
        QCOMPARE(setting(journal, u"B"_s), std::optional<QString>(u"ъ"_s));
        QCOMPARE(setting(journal, u"C"_s), std::nullopt);
        QCOMPARE(journal.scalar(u"SELECT count(*) FROM Settings"_s).toLongLong(), 2);
        // The entry written before the settings must survive them.
        QCOMPARE(journal.scalar(u"SELECT Note FROM Events"_s).toString(), u"kept"_s);
    }

    // A refused write leaves the journal as it was: no table, no half of the values.
    void refusedWriteChangesNothing() {
        const JournalFixture journal;
        // A Settings table made beforehand whose CHECK rejects "refused", so the second value of
        // the write fails.
        journal.exec(u"CREATE TABLE Settings (Name TEXT PRIMARY KEY NOT NULL, Value TEXT NOT NULL "
                     u"CHECK (Value <> 'refused'))"_s);
        const QByteArray before = contents(journal.path());
        // The write must throw, and the file's bytes must stay identical, so even A "fine" was not
        // kept.
        QVERIFY_THROWS_EXCEPTION(velmora::Error,
                                 store::writeSettings(journal.path(), {{u"A"_s, u"fine"_s}, {u"B"_s, u"refused"_s}}));
        QCOMPARE(contents(journal.path()), before);
    }

    void windowWorksWithAndWithoutSettings_data() {
        QTest::addColumn<bool>("withSettings");
        QTest::newRow("without") << false;
        QTest::newRow("with") << true;
    }

    void windowWorksWithAndWithoutSettings() {
        QFETCH(bool, withSettings);
        const JournalFixture journal;
        journal.addTheme(u"Theme"_s);
        if (withSettings) {
            store::writeSettings(journal.path(), {{u"JournalId"_s, u"x"_s}});
        }
        // The window's components open the same way with or without a Settings table, then read
        // themes and add an entry.
        JournalComponents c(journal.folder());
        c.open();
        QCOMPARE(c.themeNames(), QStringList{u"Theme"_s});
        c.ETbl.insert();
        c.ETblNote.setAsWideString(u"n"_s);
        c.ETbl.post();
        QCOMPARE(journal.count(u"Events"_s), 1);
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the journal back: order, chunks, both ways of reading, and never in a writer's way.
#include "report/reader.h"
#include "reportfixture.h"

#include "common/errors.h"
#include "store/journalfile.h"
#include "store/sqlite.h"
#include "store/transaction.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using velmora::report::Entry;
using velmora::report::JournalReader;
using velmora::report::Selection;

Q_DECLARE_METATYPE(Selection)

namespace {

QByteArray digest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class TestReader : public QObject {
    Q_OBJECT
private slots:
    // Every way of reading gives the same entries in the same order: by day, then by id.
    void order_data() {
        QTest::addColumn<bool>("index");
        QTest::addColumn<int>("chunk");
        QTest::addColumn<Selection>("selection");
        QTest::addColumn<QList<qint64>>("ids");
        const Selection all{u"0001-01-01"_s, u"9999-12-31"_s, std::nullopt, {}};
        const Selection december{u"2026-12-01"_s, u"2026-12-31"_s, std::nullopt, {}};
        const Selection noTheme{u"0001-01-01"_s, u"9999-12-31"_s, u"Без темы"_s, {}};
        const Selection search{u"2026-12-01"_s, u"2027-12-31"_s, std::nullopt, {u"СТРОК"_s}};
        const Selection empty{u"2026-10-01"_s, u"2026-10-31"_s, std::nullopt, {}};
        for (const bool index : {true, false}) {
            for (const int chunk : {1, 2, 1000}) {
                const QString name = u"%1, chunk %2"_s.arg(index ? u"index"_s : u"scan"_s).arg(chunk);
                QTest::addRow("%s: all", qPrintable(name))
                    << index << chunk << all << QList<qint64>{1, 2, 9, 3, 4, 5, 6, 7, 8};
                QTest::addRow("%s: december", qPrintable(name))
                    << index << chunk << december << QList<qint64>{2, 9, 3, 4, 5, 6, 7};
                QTest::addRow("%s: no theme", qPrintable(name)) << index << chunk << noTheme << QList<qint64>{9, 4};
                QTest::addRow("%s: search", qPrintable(name)) << index << chunk << search << QList<qint64>{2, 6};
                QTest::addRow("%s: empty", qPrintable(name)) << index << chunk << empty << QList<qint64>{};
            }
        }
    }
    void order() {
        QFETCH(bool, index);
        QFETCH(int, chunk);
        QFETCH(Selection, selection);
        QFETCH(QList<qint64>, ids);
        velmora::test::JournalFixture journal;
        velmora::test::fillFixture(journal);
        if (!index) {
            journal.exec(u"DROP INDEX EventsByDate"_s);
        }
        JournalReader reader(journal.path());
        QCOMPARE(reader.usesDateIndex(), index);
        reader.setChunkRows(chunk);
        QList<qint64> read;
        reader.read(selection, [&read](const Entry& e) { read << e.id; });
        QCOMPARE(read, ids);
    }

    // Entries without a day come only when asked for, after every dated one, by id, filters applied;
    // the same whichever way the dated ones are read and however small the chunks.
    void undated_data() {
        QTest::addColumn<bool>("index");
        QTest::addColumn<int>("chunk");
        QTest::addColumn<Selection>("selection");
        QTest::addColumn<QList<qint64>>("ids");
        Selection all{u"0001-01-01"_s, u"9999-12-31"_s, std::nullopt, QStringList()};
        all.undated = true;
        Selection dated = all;
        dated.undated = false;
        Selection noTheme = all;
        noTheme.theme = u"Без темы"_s;
        Selection search = all;
        search.search = QStringList{u"БЕЗ ДНЯ"_s};
        Selection empty = all;
        empty.from = u"2026-10-01"_s;
        empty.to = u"2026-10-31"_s;
        for (const bool index : {true, false}) {
            for (const int chunk : {1, 2, 1000}) {
                const QString name = u"%1, chunk %2"_s.arg(index ? u"index"_s : u"scan"_s).arg(chunk);
                QTest::addRow("%s: all", qPrintable(name))
                    << index << chunk << all << QList<qint64>{1, 2, 9, 3, 4, 5, 6, 7, 8, 12, 10, 11, 13};
                QTest::addRow("%s: dated only", qPrintable(name))
                    << index << chunk << dated << QList<qint64>{1, 2, 9, 3, 4, 5, 6, 7, 8, 12};
                QTest::addRow("%s: no theme", qPrintable(name))
                    << index << chunk << noTheme << QList<qint64>{9, 4, 11, 13};
                QTest::addRow("%s: search", qPrintable(name)) << index << chunk << search << QList<qint64>{10, 13};
                QTest::addRow("%s: no dated day", qPrintable(name))
                    << index << chunk << empty << QList<qint64>{10, 11, 13};
            }
        }
    }
    void undated() {
        QFETCH(bool, index);
        QFETCH(int, chunk);
        QFETCH(Selection, selection);
        QFETCH(QList<qint64>, ids);
        velmora::test::JournalFixture journal;
        velmora::test::fillFixture(journal);
        journal.exec(u"INSERT INTO Events (id, Theme, Date, Note) VALUES "
                     u"(10, 1, NULL, 'без дня'), (11, NULL, NULL, 'x'), (12, 2, '2027-02-01', 'y'), "
                     u"(13, NULL, NULL, 'Без дня')"_s);
        if (!index) {
            journal.exec(u"DROP INDEX EventsByDate"_s);
        }
        JournalReader reader(journal.path());
        reader.setChunkRows(chunk);
        QList<qint64> read;
        reader.read(selection, [&read](const Entry& e) {
            read << e.id;
            if (e.id == 10 || e.id == 11 || e.id == 13) {
                QVERIFY(e.date.isNull());
            } else {
                QVERIFY(!e.date.isEmpty());
            }
        });
        QCOMPARE(read, ids);
    }

    // What --theme names: the exact label first, else every label equal to it with letter case
    // ignored and е taken for ё; "#N" only for an id no stored theme has.
    void themeLabels_data() {
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("exact") << u"Проект"_s << QStringList{u"Проект"_s};
        QTest::newRow("letter case") << u"пРОЕКТ"_s << QStringList{u"Проект"_s};
        QTest::newRow("no theme, lower case") << u"без темы"_s << QStringList{u"Без темы"_s};
        QTest::newRow("several") << u"елки"_s << QStringList{u"Ёлки"_s, u"Елки"_s};
        QTest::newRow("exact among several") << u"Ёлки"_s << QStringList{u"Ёлки"_s};
        QTest::newRow("missing theme id") << u"#99"_s << QStringList{u"#99"_s};
        QTest::newRow("stored theme id") << u"#1"_s << QStringList{};
        QTest::newRow("id with a leading zero") << u"#099"_s << QStringList{};
        QTest::newRow("none") << u"Проекты"_s << QStringList{};
    }
    void themeLabels() {
        QFETCH(QString, wanted);
        QFETCH(QStringList, labels);
        velmora::test::JournalFixture journal;
        velmora::test::fillFixture(journal);
        journal.exec(u"INSERT INTO Themes (Name) VALUES ('Ёлки'), ('Елки')"_s);
        const JournalReader reader(journal.path());
        QCOMPARE(reader.themeLabelsFor(wanted), labels);
    }

    // What an entry carries: the exact note, the theme's name, and a label for each kind of theme.
    void entries() {
        velmora::test::JournalFixture journal;
        velmora::test::fillFixture(journal);
        JournalReader reader(journal.path());
        std::vector<Entry> read;
        reader.read({u"2026-12-14"_s, u"2026-12-20"_s, std::nullopt, {}},
                    [&read](const Entry& e) { read.push_back(e); });
        QCOMPARE(read.size(), 4u);
        QCOMPARE(read[0].themeLabel(), u"Проект"_s);
        QCOMPARE(read[1].themeLabel(), u"Без темы"_s);
        QVERIFY(!read[1].themeId);
        QCOMPARE(read[1].note, u"Ёлка 😀 на складе"_s);
        QCOMPARE(read[2].themeLabel(), u"#99"_s);
        QCOMPARE(read[2].themeId, std::optional<qint64>(99));
        QVERIFY(!read[2].themeName);
        QCOMPARE(read[3].note, u"CSV, \"кавычки\"\r\n\r\nпосле пустой строки"_s);
        QCOMPARE(read[3].date, u"2026-12-20"_s);
    }

    // A writer commits between any two chunks at once, even with no busy timeout: the reader holds
    // no lock while its rows are handed on. Rows added after the reader opened, before the read or
    // during it, on a day already read, the day being read or a day still to come, are not read:
    // the result is the journal as it was when the reader opened, each old row once.
    void writerNeverWaits_data() {
        QTest::addColumn<bool>("index");
        QTest::addColumn<int>("chunk");
        QTest::addColumn<QString>("day");
        for (const bool index : {true, false}) {
            for (const int chunk : {1, 2}) {
                for (const QString& day : {u"2026-12-14"_s, u"2027-01-05"_s, u"2027-06-01"_s}) {
                    QTest::addRow("%s, chunk %d, %s", index ? "index" : "scan", chunk, qPrintable(day))
                        << index << chunk << day;
                }
            }
        }
    }
    void writerNeverWaits() {
        QFETCH(bool, index);
        QFETCH(int, chunk);
        QFETCH(QString, day);
        velmora::test::JournalFixture journal;
        velmora::test::fillFixture(journal);
        if (!index) {
            journal.exec(u"DROP INDEX EventsByDate"_s);
        }
        JournalReader reader(journal.path());
        reader.setChunkRows(chunk);
        auto writer = velmora::sqlite::Database::open(journal.path(), velmora::sqlite::OpenMode::ReadWrite);
        writer.exec(u"PRAGMA synchronous = OFF"_s);
        int commits = 0;
        const auto write = [&] {
            try {
                velmora::sqlite::Transaction add(writer, velmora::sqlite::Transaction::Kind::Immediate);
                velmora::test::addEntry(writer, 1, day, u"meanwhile"_s);
                add.commit();
                ++commits;
            } catch (const velmora::Error& error) {
                QFAIL(qPrintable(error.message()));
            }
        };
        write();
        QList<qint64> read;
        reader.read({u"0001-01-01"_s, u"9999-12-31"_s, std::nullopt, {}}, [&](const Entry& e) {
            read << e.id;
            // Bounded, so a reader that takes in new rows fails here instead of chasing them for ever.
            if (read.size() <= 9) {
                write();
            }
        });
        QCOMPARE(read, (QList<qint64>{1, 2, 9, 3, 4, 5, 6, 7, 8}));
        QCOMPARE(commits, 10);
        QCOMPARE(journal.count(u"Events"_s), 19);
    }

    // Another program in the middle of a write transaction does not stop a report, and its
    // uncommitted row is not read. The reader writes nothing and leaves no rollback journal.
    void readsBesideAWriteTransaction() {
        velmora::test::JournalFixture journal;
        velmora::test::fillFixture(journal);
        const QByteArray before = digest(journal.path());
        auto writer = velmora::sqlite::Database::open(journal.path(), velmora::sqlite::OpenMode::ReadWrite);
        writer.exec(u"BEGIN IMMEDIATE; INSERT INTO Events (Date, Note) VALUES ('2026-12-14', 'not yet')"_s);
        qint64 count = 0;
        {
            JournalReader reader(journal.path());
            reader.read({u"0001-01-01"_s, u"9999-12-31"_s, std::nullopt, {}},
                        [&count](const Entry& e) { count += e.note == u"not yet"_s ? 100 : 1; });
        }
        QCOMPARE(count, 9);
        writer.exec(u"ROLLBACK"_s);
        QCOMPARE(digest(journal.path()), before);
        QVERIFY(!QFile::exists(journal.path() + u"-journal"_s));
    }

    // The reader cannot write even if asked to: the journal is opened read-only.
    void opensReadOnly() {
        velmora::test::JournalFixture journal;
        velmora::test::fillFixture(journal);
        auto db = velmora::store::openJournalForReading(journal.path());
        QVERIFY_THROWS_EXCEPTION(velmora::Error, db.exec(u"INSERT INTO Themes (Name) VALUES ('x')"_s));
        QCOMPARE(journal.count(u"Themes"_s), 3);
    }
};

QTEST_GUILESS_MAIN(TestReader)
#include "tst_reader.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/errors.h"
#include "store/journalfile.h"
#include "store/sqlite.h"
#include "support/journalfixture.h"

#include <QElapsedTimer>
#include <QTest>

#include <limits>

using namespace Qt::Literals::StringLiterals;
using velmora::EConvertError;
using velmora::EDatabaseError;
using velmora::Error;
using velmora::store::TADOTable;
using velmora::test::JournalComponents;
using velmora::test::JournalFixture;

namespace {

// The message of the error `E` that `action` raises; empty when it raises none. Any other
// exception leaves the test function and fails it.
template <typename E, typename F> QString failure(F&& action) {
    try {
        action();
    } catch (const E& e) {
        return e.message();
    }
    return {};
}

// A journal made from `ddl` instead of the shipped schema, as another program could have made it.
void makeJournal(const JournalFixture& journal, const QString& ddl) {
    auto db = velmora::sqlite::Database::open(journal.path(), velmora::sqlite::OpenMode::Create);
    db.exec(u"PRAGMA encoding = 'UTF-16le';"_s + ddl);
}

// kThemes and kEvents give the usual layout, so a case can alter one table and keep the other as
// expected. INTEGER PRIMARY KEY AUTOINCREMENT makes id the row id, and deleted ids are not handed
// out again.
const QString kThemes = u"CREATE TABLE Themes (id INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT);"_s;
const QString kEvents =
    u"CREATE TABLE Events (id INTEGER PRIMARY KEY AUTOINCREMENT, Theme INTEGER, Date TEXT, Note TEXT);"_s;

// The tail counts in code units as well. For example, repeated(u"a", 49, emoji) is 49 + 2 = 51
// units, one past the 50 a name may hold.
QString repeated(const QString& unit, int times, const QString& tail = QString()) {
    return unit.repeated(times) + tail;
}

// Appends numbered lines of Cyrillic, an emoji and CR LF until the text reaches 100000 code units,
// then cuts it to exactly that size. The cut lands wherever the count falls, even inside a line.
QString longNote() {
    QString text;
    for (int i = 0; text.size() < 100'000; ++i) {
        text += u"Запись %1: работа \U0001F4DD\r\n"_s.arg(i);
    }
    text.truncate(100'000);
    return text;
}

// Integers are wrapped as qint64, so the variant's type is LongLong. The loaders below test
// typeId() == LongLong to tell a number from a text.
QVariant qint(qint64 value) {
    return QVariant::fromValue(value);
}

} // namespace

// Each private slot is one Qt Test case. A slot ending in _data supplies the rows that the slot of
// the same name without the suffix runs once each.
class TestTable : public QObject {
    Q_OBJECT
private slots:
    // Opening a table binds each field by name and kind. A missing table is the store's own text;
    // the field faults carry the component's name. Later tables stay closed, the connection open.
    void schema_data() {
        QTest::addColumn<QString>("ddl");
        QTest::addColumn<QString>("failing"); // the table component that fails to open, or none
        QTest::addColumn<QString>("message");
        // Only Themes exists here. schema() still expects TTbl to be active, because TTbl opens
        // before ETbl and stays open when ETbl fails.
        QTest::newRow("Events missing") << kThemes << u"ETbl"_s << u"The journal has no table 'Events'"_s;
        QTest::newRow("Themes missing") << kEvents << u"TTbl"_s << u"The journal has no table 'Themes'"_s;
        QTest::newRow("Name missing") << u"CREATE TABLE Themes (id INTEGER PRIMARY KEY, Title TEXT);"_s + kEvents
                                      << u"TTbl"_s << u"TTbl: Field 'Name' not found"_s;
        QTest::newRow("Note missing")
            << kThemes + u"CREATE TABLE Events (id INTEGER PRIMARY KEY, Theme INTEGER, Date TEXT);"_s << u"ETbl"_s
            << u"ETbl: Field 'Note' not found"_s;
        // The hidden rowid that every SQLite table has does not count as a field named id.
        QTest::newRow("rowid is no id column")
            << u"CREATE TABLE Themes (Name TEXT);"_s + kEvents << u"TTbl"_s << u"TTbl: Field 'id' not found"_s;
        // The messages show how each declared type is read: INTEGER as Integer, TEXT as
        // WideString, REAL as Float, BLOB as Blob, and no type as Variant. Date is expected to be
        // a DateTime and is accepted as TEXT.
        QTest::newRow("Name an integer") << u"CREATE TABLE Themes (id INTEGER PRIMARY KEY, Name INTEGER);"_s + kEvents
                                         << u"TTbl"_s
                                         << u"TTbl: Type mismatch for field 'Name', expecting: WideString actual: "
                                            u"Integer"_s;
        QTest::newRow("Theme a text")
            << kThemes + u"CREATE TABLE Events (id INTEGER PRIMARY KEY, Theme TEXT, Date TEXT, Note TEXT);"_s
            << u"ETbl"_s << u"ETbl: Type mismatch for field 'Theme', expecting: Integer actual: WideString"_s;
        QTest::newRow("Date a number")
            << kThemes + u"CREATE TABLE Events (id INTEGER PRIMARY KEY, Theme INTEGER, Date REAL, Note TEXT);"_s
            << u"ETbl"_s << u"ETbl: Type mismatch for field 'Date', expecting: DateTime actual: Float"_s;
        QTest::newRow("Note a blob")
            << kThemes + u"CREATE TABLE Events (id INTEGER PRIMARY KEY, Theme INTEGER, Date TEXT, Note BLOB);"_s
            << u"ETbl"_s << u"ETbl: Type mismatch for field 'Note', expecting: WideMemo actual: Blob"_s;
        QTest::newRow("id a text") << u"CREATE TABLE Themes (id TEXT PRIMARY KEY, Name TEXT);"_s + kEvents << u"TTbl"_s
                                   << u"TTbl: Type mismatch for field 'id', expecting: AutoInc actual: WideString"_s;
        // Table and column names match whatever their case, and types go by SQLite's affinity
        // rules, so NVARCHAR and CLOB read as text and SMALLINT as an integer. PRIMARY KEY (Id
        // DESC) as a table constraint still makes Id the row id, unlike the column form in the
        // DESC row below.
        QTest::newRow("other spellings fit")
            << u"CREATE TABLE THEMES (ID integer PRIMARY KEY, NAME NVARCHAR(50));"
               u"CREATE TABLE events (Id INTEGER, theme SMALLINT, date DATETIME, note CLOB, PRIMARY KEY (Id DESC));"_s
            << QString() << QString();
        // Untyped columns are accepted for Name, Theme, Date and Note, but not for id, as the
        // "untyped id" row shows.
        QTest::newRow("untyped columns fit") << u"CREATE TABLE Themes (id INTEGER PRIMARY KEY, Name);"
                                                u"CREATE TABLE Events (id INTEGER PRIMARY KEY, Theme, Date, Note);"_s
                                             << QString() << QString();
        // The store numbers only the row id; any other column would be left empty while the
        // program took the row id for the new theme's id.
        const QString notRowId = u"TTbl: Type mismatch for field 'id', expecting: AutoInc actual: %1"_s;
        // SQLite takes a column as the row id only when its type is spelled exactly INTEGER. INT
        // and BIGINT give a plain integer column that is never numbered.
        QTest::newRow("id INT PRIMARY KEY") << u"CREATE TABLE Themes (id INT PRIMARY KEY, Name TEXT);"_s + kEvents
                                            << u"TTbl"_s << notRowId.arg(u"Integer"_s);
        QTest::newRow("id BIGINT PRIMARY KEY") << u"CREATE TABLE Themes (id BIGINT PRIMARY KEY, Name TEXT);"_s + kEvents
                                               << u"TTbl"_s << notRowId.arg(u"Integer"_s);
        // In SQLite, the column form INTEGER PRIMARY KEY DESC does not make id the row id.
        QTest::newRow("id INTEGER PRIMARY KEY DESC")
            << u"CREATE TABLE Themes (id INTEGER PRIMARY KEY DESC, Name TEXT);"_s + kEvents << u"TTbl"_s
            << notRowId.arg(u"Integer"_s);
        QTest::newRow("id not a key") << u"CREATE TABLE Themes (id INTEGER, Name TEXT);"_s + kEvents << u"TTbl"_s
                                      << notRowId.arg(u"Integer"_s);
        QTest::newRow("id in a two-column key")
            << u"CREATE TABLE Themes (id INTEGER, Name TEXT, PRIMARY KEY (id, Name));"_s + kEvents << u"TTbl"_s
            << notRowId.arg(u"Integer"_s);
        // A WITHOUT ROWID table has no row id at all, so id is an ordinary key column.
        QTest::newRow("WITHOUT ROWID") << u"CREATE TABLE Themes (id INTEGER PRIMARY KEY, Name TEXT) WITHOUT ROWID;"_s +
                                              kEvents
                                       << u"TTbl"_s << notRowId.arg(u"Integer"_s);
        QTest::newRow("untyped id") << u"CREATE TABLE Themes (id, Name TEXT);"_s + kEvents << u"TTbl"_s
                                    << notRowId.arg(u"Variant"_s);
        // The view has every column the program binds, so only the check for a table, not a view,
        // refuses it.
        QTest::newRow("Events a view")
            << kThemes + u"CREATE TABLE Log (id INTEGER PRIMARY KEY, Theme INTEGER, Date TEXT, Note TEXT);"
                         u"CREATE VIEW Events AS SELECT * FROM Log;"_s
            << u"ETbl"_s << u"The journal's 'Events' is a view, not a table, so it cannot store rows"_s;
    }
    // Builds the journal from the row's DDL, then opens the components. It checks the raised text,
    // which is empty when nothing is raised, and which tables ended up active.
    void schema() {
        QFETCH(QString, ddl);
        QFETCH(QString, failing);
        QFETCH(QString, message);
        JournalFixture journal(false);
        makeJournal(journal, ddl);
        JournalComponents c(journal.folder());

        QCOMPARE(failure<Error>([&] { c.open(); }), message);
        // A failing table does not close the connection.
        QVERIFY(c.Connect.connected());
        // TTbl opens before ETbl, so TTbl is active both when all goes well and when only ETbl
        // fails.
        QCOMPARE(c.TTbl.active(), failing.isEmpty() || failing == u"ETbl"_s);
        QCOMPARE(c.ETbl.active(), failing.isEmpty());
        if (!failing.isEmpty()) {
            // The table that failed to open is left closed, so it refuses an insert like any
            // closed dataset.
            TADOTable& closed = failing == u"TTbl"_s ? c.TTbl : c.ETbl;
            QCOMPARE(failure<EDatabaseError>([&] { closed.insert(); }),
                     failing + u": Cannot perform this operation on a closed dataset"_s);
        }
    }

    // Only the bound columns are written; the others keep their defaults, Theme included when
    // the entry has none.
    void extraColumnsKeepTheirDefaults() {
        // Color and Mood have defaults, Created and Place have none, and Theme's default is 0.
        // Only Name and Note are set below.
        JournalFixture journal(false);
        makeJournal(journal, u"CREATE TABLE Themes (id INTEGER PRIMARY KEY AUTOINCREMENT, Color TEXT DEFAULT 'blue', "
                             u"Name TEXT, Created TEXT);"
                             u"CREATE TABLE Events (id INTEGER PRIMARY KEY AUTOINCREMENT, Theme INTEGER DEFAULT 0, "
                             u"Mood INTEGER DEFAULT 7, Date TEXT, Place TEXT, Note TEXT);"_s);
        JournalComponents c(journal.folder());
        c.open();
        c.TTbl.insert();
        c.TTblName.setAsWideString(u"t"_s);
        c.TTbl.post();
        c.ETbl.insert();
        c.ETblNote.setAsWideString(u"n"_s);
        c.ETbl.post();

        const auto theme = journal.rows(u"SELECT Color, Name, Created FROM Themes"_s);
        // Created has no default and was not written, so it reads as a null variant.
        QCOMPARE(theme, (std::vector<std::vector<QVariant>>{{u"blue"_s, u"t"_s, QVariant()}}));
        const auto event = journal.rows(u"SELECT Theme, Mood, Date, Place, Note FROM Events"_s);
        // Theme reads 0 from its default, not NULL, because the insert leaves the column out
        // rather than writing a null into it.
        QCOMPARE(event, (std::vector<std::vector<QVariant>>{{qint(0), qint(7), QVariant(), QVariant(), u"n"_s}}));
    }

    void closedTable_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("operation");
        // Two tables times four operations gives eight rows.
        for (const auto& table : {u"TTbl"_s, u"ETbl"_s}) {
            for (const auto& operation : {u"Insert"_s, u"First"_s, u"Next"_s, u"Post"_s}) {
                QTest::addRow("%s %s", qPrintable(table), qPrintable(operation)) << table << operation;
            }
        }
    }
    void closedTable() {
        QFETCH(QString, table);
        QFETCH(QString, operation);
        JournalFixture journal;
        JournalComponents c(journal.folder());
        // With afterConnect cleared, connecting opens neither table, as the check of active()
        // below confirms.
        c.Connect.afterConnect = nullptr;
        c.Connect.setConnected(true); // open connection, tables never opened
        TADOTable& t = table == u"TTbl"_s ? c.TTbl : c.ETbl;
        const auto run = [&] {
            if (operation == u"Insert"_s) {
                t.insert();
            } else if (operation == u"First"_s) {
                t.first();
            } else if (operation == u"Next"_s) {
                t.next();
            } else {
                t.post();
            }
        };
        QCOMPARE(failure<EDatabaseError>(run), table + u": Cannot perform this operation on a closed dataset"_s);
        QVERIFY(!t.active());
        // A refused operation writes nothing to the file either.
        QCOMPARE(journal.count(table == u"TTbl"_s ? u"Themes"_s : u"Events"_s), 0);
    }

    // On a table with no rows, First lands at the end at once, and Next past the end stays there
    // without raising. The fields read as an empty text and 0.
    void emptyThemesAreAtTheEndAtOnce() {
        JournalFixture journal;
        JournalComponents c(journal.folder());
        c.open();
        c.TTbl.first();
        QVERIFY(c.TTbl.eof());
        c.TTbl.next();
        QVERIFY(c.TTbl.eof());
        QCOMPARE(c.TTblName.asWideString(), QString());
        QCOMPARE(c.TTblid.asInteger(), 0);
    }

    // Posted themes follow the ones read at open, in the order posted; each new id reads back
    // at once and is the one the file holds.
    void postedThemesFollowTheOldOnes() {
        JournalFixture journal;
        journal.addTheme(u"b"_s);
        journal.addTheme(u"a"_s);
        // Deleting 'a' and inserting it again gives it a new id. The check below shows that 'a' is
        // still read after 'b'.
        journal.exec(u"DELETE FROM Themes WHERE Name = 'a'; INSERT INTO Themes (Name) VALUES ('a')"_s);
        JournalComponents c(journal.folder());
        c.open();
        QCOMPARE(c.themeNames(), QStringList({u"b"_s, u"a"_s}));

        for (const auto& name : {u"Работа"_s, u"c"_s}) {
            c.TTbl.insert();
            c.TTblName.setAsWideString(name);
            c.TTbl.post();
            QCOMPARE(c.TTbl.state(), TADOTable::State::Browsing);
            QCOMPARE(c.TTblName.asWideString(), name);
            // No single quote occurs in the names, so splicing them into the SQL is enough here.
            const QVariant stored = journal.scalar(u"SELECT id FROM Themes WHERE Name = '%1'"_s.arg(name));
            QVERIFY(stored.isValid());
            QCOMPARE(qint(c.TTblid.asInteger()), stored);
        }
        QCOMPARE(c.themeNames(), QStringList({u"b"_s, u"a"_s, u"Работа"_s, u"c"_s}));
        // Four distinct ids for four rows: the posted themes took no id already used.
        QCOMPARE(journal.scalar(u"SELECT count(DISTINCT id) FROM Themes"_s), qint(4));
    }

    // The rows read at open and the rows posted after them, side by side in one table: every value
    // reads back as stored, row by row through First and Next and by its row number, whatever the
    // lengths of the texts around it. The Name column has no declared type, so it can hold an integer.
    void rowSetKeepsEveryValue() {
        JournalFixture journal(false);
        // Name has no declared type, so SQLite stores each value with its own kind, and 42 stays
        // an integer.
        makeJournal(journal, u"CREATE TABLE Themes (id INTEGER PRIMARY KEY AUTOINCREMENT, Name);"_s + kEvents);
        // Nine values cover a short text, an empty text, NULL, an emoji pair, a lone high
        // surrogate, the integer 42 at index 6, and a 50-unit Cyrillic text at index 7.
        const QList<QVariant> stored{u"a"_s,   QString(u""_s),       QVariant(),
                                     u"ab"_s,  u"\U0001F600"_s,      QString(QChar(0xD800)),
                                     qint(42), repeated(u"ж"_s, 50), u"abc"_s};
        // NULL and the integer go in as SQL literals so they keep their kinds. Texts go through
        // the fixture.
        for (const QVariant& value : stored) {
            if (value.isNull()) {
                journal.exec(u"INSERT INTO Themes (Name) VALUES (NULL)"_s);
            } else if (value.typeId() == QMetaType::LongLong) {
                journal.exec(u"INSERT INTO Themes (Name) VALUES (%1)"_s.arg(value.toLongLong()));
            } else {
                journal.addTheme(value.toString());
            }
        }
        JournalComponents c(journal.folder());
        c.open();
        const QStringList posted{u"\U0001F4DD x"_s, QString(u""_s), u"после"_s};
        for (const QString& name : posted) {
            c.TTbl.insert();
            c.TTblName.setAsWideString(name);
            c.TTbl.post();
        }
        c.TTbl.insert(); // a pending row with no value is dropped by First, not kept as a row
        // 9 values read at open plus 3 posted gives 12. The pending row added just before is not
        // counted.
        QCOMPARE(c.TTbl.rowCount(), std::size_t(stored.size() + posted.size()));

        QList<QVariant> expected = stored;
        for (const QString& name : posted) {
            expected << name;
        }
        QList<QVariant> walked;
        std::size_t row = 0;
        for (c.TTbl.first(); !c.TTbl.eof(); c.TTbl.next(), ++row) {
            // The table is new and nothing is deleted, so the ids run 1 to 12 in row order.
            QCOMPARE(c.TTblid.asInteger(), qint32(row + 1));
            // Null is checked apart from the text, because toString() turns the NULL and the empty
            // text into the same empty string.
            QCOMPARE(c.TTblName.isNull(), expected.at(qsizetype(row)).isNull());
            walked << (c.TTblName.isNull() ? QVariant() : QVariant(c.TTblName.asWideString()));
            // textAt() reads by row number and must agree with the current field at the same row.
            QCOMPARE(c.TTblName.textAt(row).toString(), c.TTblName.asWideString());
        }
        QCOMPARE(row, c.TTbl.rowCount());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QCOMPARE(walked.at(i).toString(), expected.at(i).toString());
        }
        // The integer keeps its kind: it reads as a number, and the texts around it as no number.
        c.TTbl.first();
        // From the first row, six Next calls reach index 6, the row holding 42.
        for (int i = 0; i < 6; ++i) {
            c.TTbl.next();
        }
        QCOMPARE(c.TTblName.asInteger(), 42);
        // One more Next reaches the Cyrillic text, which cannot be read as an integer.
        c.TTbl.next();
        QVERIFY(!failure<EConvertError>([&] { c.TTblName.asInteger(); }).isEmpty());

        // A row number past the last row gives an empty result instead of raising, and so does any
        // row once the table is closed.
        QVERIFY(c.TTblName.textAt(c.TTbl.rowCount()).isEmpty());
        c.TTbl.setActive(false);
        QVERIFY(c.TTblName.textAt(0).isEmpty());
    }

    // An integer column that holds a text (SQLite keeps what it cannot convert) reads back that
    // text, and as an integer fails as such a value always did.
    void integerColumnHoldingText() {
        JournalFixture journal(false);
        makeJournal(journal, kThemes + kEvents);
        // Under integer affinity, 'abc' stays a text and '12' becomes the integer 12. The empty
        // Note stays an empty text, not NULL.
        journal.exec(u"INSERT INTO Events (Theme, Note) VALUES ('abc', 'x'), (NULL, NULL), ('12', '')"_s);
        JournalComponents c(journal.folder());
        // Set before open so ETbl loads the rows already in the file. Without it, a table keeps
        // only the row it last posted, as tableWithoutRowsKeepsOnlyTheLastPosted shows.
        c.ETbl.setReadsRows(true);
        c.open();
        c.ETbl.first();
        QCOMPARE(c.ETblTheme.asWideString(), u"abc"_s);
        QCOMPARE(failure<EConvertError>([&] { c.ETblTheme.asInteger(); }), u"'abc' is not a valid integer value"_s);
        c.ETbl.next();
        QVERIFY(c.ETblTheme.isNull());
        QVERIFY(c.ETblNote.isNull());
        c.ETbl.next();
        QCOMPARE(c.ETblTheme.asInteger(), 12);
        QVERIFY(!c.ETblNote.isNull());
        QCOMPARE(c.ETblNote.asWideString(), QString());
    }

    // Every number of an integer column reads back as stored, row by row, however the numbers run:
    // counting up by one, with gaps, in no order, around rows holding no value or a text, across
    // the ends of the 64-bit range; a row posted after them too.
    void numbersReadBackAsStored_data() {
        QTest::addColumn<QList<QVariant>>("stored");
        // The sequence is inclusive of `to`. For example, upTo(1, 30, 3) gives 1, 4, … 28, which
        // is ten values.
        const auto upTo = [](qint64 from, qint64 to, qint64 step = 1) {
            QList<QVariant> values;
            for (qint64 v = from; v <= to; v += step) {
                values << qint(v);
            }
            return values;
        };
        QTest::newRow("counting up") << upTo(1, 300);
        QTest::newRow("a few gaps, then counting up") << upTo(1, 30, 3) + upTo(31, 300);
        QTest::newRow("every other number") << upTo(1, 799, 2);
        // 150 odd numbers up to 299, then 401 numbers from 300 to 700.
        QTest::newRow("every other, then counting up") << upTo(1, 299, 2) + upTo(300, 700);
        QList<QVariant> scattered;
        for (qint64 i = 0; i < 400; ++i) {
            // i % 7 == 3 gives NULL, then i % 11 == 5 gives the text "x<i>", and all others give
            // i*i % 997 − 500, which lies in −500..496. For example, i = 3 gives NULL, i = 5 gives
            // "x5", and i = 4 gives −484.
            scattered << (i % 7 == 3 ? QVariant() : i % 11 == 5 ? QVariant(u"x%1"_s.arg(i)) : qint(i * i % 997 - 500));
        }
        QTest::newRow("no order, with no value and texts") << scattered;
        QTest::newRow("counting over no value and a text")
            << QList<QVariant>{qint(5), QVariant(), qint(7), QVariant(u"t"_s), qint(9), qint(10)};
        constexpr qint64 max = std::numeric_limits<qint64>::max();
        constexpr qint64 min = std::numeric_limits<qint64>::min();
        // The list steps from the largest qint64 straight to the smallest, then around zero.
        QTest::newRow("across the 64-bit ends")
            << QList<QVariant>{qint(max - 1), qint(max), qint(min), qint(min + 1), qint(-1), qint(0), qint(1)};
    }

    void numbersReadBackAsStored() {
        QFETCH(QList<QVariant>, stored);
        JournalFixture journal(false);
        makeJournal(journal, kThemes + kEvents);
        QStringList rows;
        for (const QVariant& value : stored) {
            // Each value becomes one VALUES tuple: NULL, a bare number, or a quoted text. The
            // texts hold no quotes.
            rows << (value.isNull()                          ? u"(NULL)"_s
                     : value.typeId() == QMetaType::LongLong ? u"(%1)"_s.arg(value.toLongLong())
                                                             : u"('%1')"_s.arg(value.toString()));
        }
        journal.exec(u"INSERT INTO Events (Theme) VALUES "_s + rows.join(u", "_s));
        JournalComponents c(journal.folder());
        c.ETbl.setReadsRows(true);
        c.open();
        // One row is posted after those read at open, so 42 must follow them in the row set.
        c.ETbl.insert();
        c.ETblTheme.setAsInteger(42);
        c.ETbl.post();
        const QList<QVariant> expected = stored + QList<QVariant>{qint(42)};
        QCOMPARE(c.ETbl.rowCount(), std::size_t(expected.size()));

        qsizetype row = 0;
        for (c.ETbl.first(); !c.ETbl.eof(); c.ETbl.next(), ++row) {
            const QVariant& value = expected.at(row);
            QCOMPARE(c.ETblTheme.isNull(), value.isNull());
            // An integer reads as its decimal text. NULL reads as an empty text, with isNull()
            // telling it apart.
            QCOMPARE(c.ETblTheme.asWideString(), value.isNull() ? QString() : value.toString());
            QCOMPARE(c.ETblid.asInteger(), qint32(row + 1));
        }
        QCOMPARE(row, expected.size());
    }

    // Reading the rows narrows SQLite's page cache for the walk only: the connection keeps the
    // cache it had for the writes that follow.
    void readingRowsKeepsTheConnectionsCache() {
        JournalFixture journal;
        journal.addTheme(u"a"_s);
        JournalComponents c(journal.folder());
        // Clearing afterConnect keeps open() from opening the tables, so the cache size is set
        // before openTables() reads the rows.
        c.Connect.afterConnect = {};
        c.open();
        c.Connect.database().exec(u"PRAGMA cache_size = -3000"_s);
        c.openTables();
        QCOMPARE(c.themeNames(), QStringList{u"a"_s});
        velmora::sqlite::Statement size(c.Connect.database(), u"PRAGMA cache_size"_s);
        QVERIFY(size.step());
        // A negative cache_size is a size in KiB in SQLite, so −3000 reads back unchanged once the
        // walk has restored it.
        QCOMPARE(size.int64(0), -3000);
    }

    // No theme set: nothing is written to Theme, so the file holds NULL there.
    void entryWithoutThemeWritesNoTheme() {
        JournalFixture journal;
        JournalComponents c(journal.folder());
        c.open();
        c.ETbl.insert();
        c.ETblDate.setAsDateTime(QDate(2024, 3, 5));
        c.ETblNote.setAsWideString(u"note"_s);
        c.ETbl.post();
        // The date is stored as ISO text, year-month-day with zero padding.
        QCOMPARE(journal.rows(u"SELECT typeof(Theme), Date, Note FROM Events"_s),
                 (std::vector<std::vector<QVariant>>{{u"null"_s, u"2024-03-05"_s, u"note"_s}}));
    }

    void themeValues_data() {
        QTest::addColumn<int>("theme");
        QTest::newRow("one") << 1;
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -1;
        // The whole signed 32-bit range is accepted, including zero and negative values, which are
        // not ids.
        QTest::newRow("smallest") << std::numeric_limits<qint32>::min();
        QTest::newRow("largest") << std::numeric_limits<qint32>::max();
    }
    void themeValues() {
        QFETCH(int, theme);
        JournalFixture journal;
        JournalComponents c(journal.folder());
        c.open();
        c.ETbl.insert();
        c.ETblTheme.setAsInteger(theme);
        c.ETbl.post();
        QCOMPARE(journal.scalar(u"SELECT Theme FROM Events"_s), qint(theme));
    }

    // Ids are 32-bit and start at 1: the journal itself refuses any other, whoever writes the row.
    void idRange_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("refusal"); // empty: stored
        for (const QString& table : {u"Themes"_s, u"Events"_s}) {
            // The refusal text names the kind of row: "Theme" for Themes, "Entry" for Events.
            const QString refusal = (table == u"Themes"_s ? u"Theme"_s : u"Entry"_s) + u" id is outside"_s;
            QTest::addRow("%s 1", qPrintable(table)) << table << qint64(1) << QString();
            QTest::addRow("%s 2^31 - 1", qPrintable(table)) << table << qint64(2147483647) << QString();
            QTest::addRow("%s 0", qPrintable(table)) << table << qint64(0) << refusal;
            QTest::addRow("%s -1", qPrintable(table)) << table << qint64(-1) << refusal;
            // 2^31 is the first value refused above the range, and 2^31 − 1 just before it is the
            // last stored.
            QTest::addRow("%s 2^31", qPrintable(table)) << table << qint64(2147483648) << refusal;
        }
    }
    void idRange() {
        QFETCH(QString, table);
        QFETCH(qint64, id);
        QFETCH(QString, refusal);
        JournalFixture journal;
        // The insert goes straight through the fixture's SQL, not through the components, so any
        // refusal comes from the journal file.
        const QString message =
            failure<Error>([&] { journal.exec(u"INSERT INTO %1 (id) VALUES (%2)"_s.arg(table).arg(id)); });
        // contains() is used because the refusal may carry more text than this fragment. The full
        // message is printed when the check fails.
        QVERIFY2(refusal.isEmpty() ? message.isEmpty() : message.contains(refusal), qPrintable(message));
        QCOMPARE(journal.count(table), refusal.isEmpty() ? 1 : 0);
    }

    // Once the last 32-bit id is taken, Post says why the next entry cannot be stored.
    void idsRunOut() {
        JournalFixture journal;
        // Taking id 2^31 − 1 leaves no 32-bit id for the next automatic one.
        journal.exec(u"INSERT INTO Events (id, Note) VALUES (2147483647, 'last')"_s);
        JournalComponents c(journal.folder());
        c.open();
        c.ETbl.insert();
        c.ETblNote.setAsWideString(u"one too many"_s);
        QCOMPARE(failure<EDatabaseError>([&] { c.ETbl.post(); }), u"Entry id is outside the 32-bit range"_s);
        // The refused entry left no row behind.
        QCOMPARE(journal.count(u"Events"_s), 1);
    }

    void dates_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("stored");
        // Years are written with four digits, so year 1 is stored as 0001.
        QTest::newRow("first year") << QDate(1, 1, 1) << u"0001-01-01"_s;
        QTest::newRow("last year") << QDate(9999, 12, 31) << u"9999-12-31"_s;
        QTest::newRow("leap day") << QDate(2024, 2, 29) << u"2024-02-29"_s;
        QTest::newRow("two digits") << QDate(1999, 9, 9) << u"1999-09-09"_s;
    }
    void dates() {
        QFETCH(QDate, day);
        QFETCH(QString, stored);
        JournalFixture journal;
        JournalComponents c(journal.folder());
        c.open();
        c.ETbl.insert();
        c.ETblDate.setAsDateTime(day);
        // The date reads back while the row is still pending, before Post.
        QCOMPARE(c.ETblDate.asDateTime(), day);
        c.ETbl.post();
        QCOMPARE(journal.scalar(u"SELECT Date FROM Events"_s), QVariant(stored));
    }

    // A day the journal cannot hold is refused when it is set; the pending row keeps no date.
    void datesOutOfRange_data() {
        QTest::addColumn<QDate>("day");
        QTest::newRow("year 10000") << QDate(10000, 1, 1);
        // Qt has no year 0, so year −1 is the year just before year 1.
        QTest::newRow("before year 1") << QDate(-1, 12, 31);
        QTest::newRow("invalid") << QDate();
    }
    void datesOutOfRange() {
        QFETCH(QDate, day);
        JournalFixture journal;
        JournalComponents c(journal.folder());
        c.open();
        c.ETbl.insert();
        QCOMPARE(failure<EConvertError>([&] { c.ETblDate.setAsDateTime(day); }), u"Invalid argument to date encode"_s);
        // The refusal leaves the row pending; only the date was refused.
        QCOMPARE(c.ETbl.state(), TADOTable::State::Inserting);
        QVERIFY(c.ETblDate.isNull());
    }

    // Names are measured in UTF-16 code units: 50 fit, 51 are refused with the rule's own text.
    void nameLength_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("empty") << QString(u""_s) << true;
        QTest::newRow("50 latin") << repeated(u"a"_s, 50) << true;
        QTest::newRow("51 latin") << repeated(u"a"_s, 51) << false;
        QTest::newRow("50 cyrillic") << repeated(u"ж"_s, 50) << true;
        QTest::newRow("51 cyrillic") << repeated(u"ж"_s, 51) << false;
        // Each emoji is two UTF-16 code units, so 25 of them make exactly 50.
        QTest::newRow("25 emoji") << repeated(u"\U0001F600"_s, 25) << true;
        QTest::newRow("25 emoji and a letter") << repeated(u"\U0001F600"_s, 25, u"a"_s) << false;
        // 49 units plus a two-unit pair is 51, so the pair would straddle the limit and the name
        // is refused rather than cut.
        QTest::newRow("49 and a split pair") << repeated(u"a"_s, 49, u"\U0001F600"_s) << false;
        // Blanks are counted like any other character; nothing is trimmed before measuring.
        QTest::newRow("1000 blanks") << repeated(u" "_s, 1000) << false;
    }
    void nameLength() {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        JournalFixture journal;
        JournalComponents c(journal.folder());
        c.open();
        c.TTbl.insert();
        c.TTblName.setAsWideString(name);
        const QString message = failure<EDatabaseError>([&] { c.TTbl.post(); });
        // A refused row is withdrawn, so the table browses whether Post succeeded or not.
        QCOMPARE(c.TTbl.state(), TADOTable::State::Browsing);
        if (accepted) {
            QCOMPARE(message, QString());
            // typeof() shows the name was stored as text, not as a blob.
            QCOMPARE(journal.rows(u"SELECT typeof(Name), Name FROM Themes"_s),
                     (std::vector<std::vector<QVariant>>{{u"text"_s, name}}));
        } else {
            QCOMPARE(message, u"Name is longer than 50 characters"_s);
            QCOMPARE(journal.count(u"Themes"_s), 0);
            QCOMPARE(c.themeNames(), QStringList());
        }
    }

    // Texts go in and come out code unit for code unit, whatever they hold.
    void textRoundTrip_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("cyrillic") << u"Сделал отчёт, ёж и Ё"_s;
        QTest::newRow("CR LF") << u"line 1\r\nline 2\r\n\r\n"_s;
        // The _s literal keeps the embedded NUL in the string's length, so 12 code units are
        // written.
        QTest::newRow("embedded NUL") << QString(u"before\0after"_s);
        QTest::newRow("lone high surrogate") << QString(QChar(0xD800));
        QTest::newRow("lone low surrogate in text") << (u"a"_s + QChar(0xDC00) + u"b"_s);
        // A low surrogate followed by a high one: each is a lone surrogate, not a pair.
        QTest::newRow("reversed pair") << (QString(QChar(0xDE00)) + QChar(0xD83D));
        QTest::newRow("emoji") << u"\U0001F600\U0001F4DD"_s;
        QTest::newRow("byte order mark first") << (QString(QChar(0xFEFF)) + u"x"_s);
        QTest::newRow("swapped byte order mark first") << (QString(QChar(0xFFFE)) + u"ab"_s);
        QTest::newRow("noncharacter") << QString(QChar(0xFFFF));
        QTest::newRow("blanks only") << u"  \t "_s;
        QTest::newRow("100000 characters") << longNote();
    }
    void textRoundTrip() {
        QFETCH(QString, text);
        JournalFixture journal;
        {
            JournalComponents c(journal.folder());
            c.open();
            c.ETbl.insert();
            c.ETblNote.setAsWideString(text);
            c.ETbl.post();
            // Only texts short enough to be a theme name are also posted to Themes.
            if (text.size() <= 50) {
                c.TTbl.insert();
                c.TTblName.setAsWideString(text);
                c.TTbl.post();
            }
        }
        const QString note = journal.scalar(u"SELECT Note FROM Events"_s).toString();
        // Comparing the sizes first gives a readable failure when a long text changes length.
        QCOMPARE(note.size(), text.size());
        QVERIFY(note == text);
        if (text.size() <= 50) {
            QCOMPARE(journal.scalar(u"SELECT Name FROM Themes"_s).toString(), text);
            // A fresh set of components reads the stored name back through the table.
            JournalComponents again(journal.folder());
            again.open();
            QCOMPARE(again.themeNames(), QStringList{text});
        }
    }

    // A refused row is withdrawn at once: the table browses, the following operations go on
    // without raising it again, and a retry with a fitting name stores exactly one row.
    void refusedRowIsWithdrawn_data() {
        QTest::addColumn<QString>("then");
        QTest::newRow("First") << u"First"_s;
        QTest::newRow("Next") << u"Next"_s;
        QTest::newRow("Insert") << u"Insert"_s;
    }
    void refusedRowIsWithdrawn() {
        QFETCH(QString, then);
        JournalFixture journal;
        journal.addTheme(u"old"_s);
        JournalComponents c(journal.folder());
        c.open();
        c.TTbl.insert();
        c.TTblName.setAsWideString(repeated(u"я"_s, 51));
        QCOMPARE(failure<EDatabaseError>([&] { c.TTbl.post(); }), u"Name is longer than 50 characters"_s);
        QCOMPARE(c.TTbl.state(), TADOTable::State::Browsing);
        // The refused row is gone from the row set; only "old" is left.
        QCOMPARE(c.TTbl.rowCount(), 1);

        if (then == u"First"_s) {
            c.TTbl.first();
        } else if (then == u"Next"_s) {
            c.TTbl.next();
        } else {
            c.TTbl.insert();
        }
        // The following operation does not try the refused row again.
        QCOMPARE(journal.count(u"Themes"_s), 1);
        QCOMPARE(c.themeNames(), QStringList{u"old"_s});

        c.TTbl.insert();
        c.TTblName.setAsWideString(repeated(u"я"_s, 50));
        c.TTbl.post();
        QCOMPARE(journal.count(u"Themes"_s), 2);
        QCOMPARE(c.themeNames(), QStringList({u"old"_s, repeated(u"я"_s, 50)}));
    }

    // Rules of a journal made by someone else that refuse, drop or move the row, or never end:
    // Post fails with a message that says so, nothing is stored anywhere, the row is withdrawn,
    // and the next Post of a fitting row stores exactly one.
    void journalRefusesTheRow_data() {
        QTest::addColumn<QString>("rule"); // added to the shipped Events and a table Log beside it
        QTest::addColumn<QString>("message");
        // Once a row with Note 'refused' is inserted, the trigger sets Extra to NULL. The failing
        // UPDATE aborts the whole statement, so the insert is undone with it.
        QTest::newRow("NOT NULL column") << u"ALTER TABLE Events ADD COLUMN Extra TEXT NOT NULL DEFAULT 'x';"
                                            u"CREATE TRIGGER t AFTER INSERT ON Events WHEN new.Note = 'refused' BEGIN "
                                            u"UPDATE Events SET Extra = NULL WHERE id = new.id; END"_s
                                         << u"Cannot write to the journal: NOT NULL constraint failed: Events.Extra"_s;
        // The trailing ". " of the trigger's text does not appear in the expected message.
        QTest::newRow("RAISE(ABORT)") << u"CREATE TRIGGER t BEFORE INSERT ON Events WHEN new.Note = 'refused' BEGIN "
                                         u"SELECT RAISE(ABORT, 'refused. '); END"_s
                                      << u"Cannot write to the journal: refused"_s;
        // SQLite cannot add a CHECK with ALTER TABLE, so Events is rebuilt with the constraint and
        // renamed into place. The message quotes the unnamed rule's expression.
        QTest::newRow("unnamed CHECK")
            << u"CREATE TABLE E2 (id INTEGER PRIMARY KEY AUTOINCREMENT, Theme INTEGER, Date TEXT, "
               u"Note TEXT CHECK (Note <> 'refused'));"
               u"DROP TABLE Events; ALTER TABLE E2 RENAME TO Events"_s
            << u"The journal refused the row: it breaks the journal's rule Note <> 'refused'"_s;
        // RAISE(IGNORE) skips the row without any error from SQLite, so only the program's own
        // check reports it.
        QTest::newRow("RAISE(IGNORE)")
            << u"CREATE TRIGGER t BEFORE INSERT ON Events WHEN new.Note = 'refused' BEGIN SELECT RAISE(IGNORE); END"_s
            << u"Cannot write to the journal: the journal did not keep the row (a rule of the journal dropped or "
               u"moved it), so nothing was stored"_s;
        // The row is copied to Log and deleted from Events. The checks below show that Log holds
        // nothing afterwards either.
        QTest::newRow("row moved elsewhere")
            << u"CREATE TRIGGER t AFTER INSERT ON Events WHEN new.Note = 'refused' BEGIN "
               u"INSERT INTO Log (Note) VALUES (new.Note); DELETE FROM Events WHERE id = new.id; END"_s
            << u"Cannot write to the journal: the journal did not keep the row (a rule of the journal dropped or "
               u"moved it), so nothing was stored"_s;
        // The recursive query never yields a row and never ends. The statement is stopped by the
        // step limit that the stepLimitMessage() text reports.
        QTest::newRow("endless trigger")
            << u"CREATE TRIGGER t AFTER INSERT ON Events WHEN new.Note = 'refused' BEGIN "
               u"INSERT INTO Log (Note) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
               u"SELECT 'x' FROM n WHERE i < 0; END"_s
            << u"Cannot write to the journal: "_s + velmora::sqlite::stepLimitMessage();
    }
    void journalRefusesTheRow() {
        QFETCH(QString, rule);
        QFETCH(QString, message);
        JournalFixture journal;
        journal.exec(u"CREATE TABLE Log (id INTEGER PRIMARY KEY, Note TEXT);"_s + rule);
        JournalComponents c(journal.folder());
        c.open();
        c.ETbl.insert();
        c.ETblNote.setAsWideString(u"refused"_s);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(failure<EDatabaseError>([&] { c.ETbl.post(); }), message);
        // The time is logged so a slow refusal shows in the test output.
        qInfo("the refusal came after %lld ms", timer.elapsed());
        QCOMPARE(c.ETbl.state(), TADOTable::State::Browsing);
        QCOMPARE(journal.count(u"Events"_s), 0);
        QCOMPARE(journal.count(u"Log"_s), 0);

        c.ETbl.insert(); // nothing is left to settle
        c.ETblNote.setAsWideString(u"kept"_s);
        c.ETbl.post();
        QCOMPARE(journal.rows(u"SELECT id, Note FROM Events"_s),
                 (std::vector<std::vector<QVariant>>{{c.ETblid.asInteger(), u"kept"_s}}));
        QCOMPARE(journal.count(u"Log"_s), 0);
    }

    // A trigger that drops a later row leaves the engine's last insert id on the row before, which
    // is still there: only the count of changed rows tells that this row was not kept.
    void laterRowDroppedIsNoSuccess() {
        JournalFixture journal;
        journal.exec(u"CREATE TRIGGER t BEFORE INSERT ON Events WHEN new.Note = 'second' BEGIN "
                     u"SELECT RAISE(IGNORE); END"_s);
        JournalComponents c(journal.folder());
        c.open();
        c.ETbl.insert();
        c.ETblNote.setAsWideString(u"first"_s);
        // This first row is kept with id 1, and it remains the engine's last insert id after the
        // second one is dropped.
        c.ETbl.post();
        c.ETbl.insert();
        c.ETblNote.setAsWideString(u"second"_s);
        QCOMPARE(failure<EDatabaseError>([&] { c.ETbl.post(); }),
                 u"Cannot write to the journal: the journal did not keep the row (a rule of the journal dropped or "
                 u"moved it), so nothing was stored"_s);
        QCOMPARE(c.ETbl.state(), TADOTable::State::Browsing);
        // The file still holds only the first row.
        QCOMPARE(journal.rows(u"SELECT id, Note FROM Events"_s), (std::vector<std::vector<QVariant>>{{1, u"first"_s}}));
    }

    // A table that does not read its rows keeps none of those it posts either: only the current
    // one, whose id reads back.
    void tableWithoutRowsKeepsOnlyTheLastPosted() {
        JournalFixture journal;
        JournalComponents c(journal.folder());
        c.open();
        for (int i = 0; i < 20; ++i) {
            c.ETbl.insert();
            c.ETblNote.setAsWideString(u"note %1"_s.arg(i));
            c.ETbl.post();
            // Each Post replaces the single row held, so the count stays 1 while the file grows to
            // 20.
            QCOMPARE(c.ETbl.rowCount(), 1);
            // The fresh journal numbers the entries from 1 with no gaps.
            QCOMPARE(c.ETblid.asInteger(), i + 1);
            QCOMPARE(c.ETblNote.asWideString(), u"note %1"_s.arg(i));
        }
        QCOMPARE(journal.count(u"Events"_s), 20);
    }

    // The journal file replaced or moved away while the program runs: the write says so.
    void journalFileReplaced_data() {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("moved away") << false;
        QTest::newRow("replaced") << true;
    }
    void journalFileReplaced() {
        QFETCH(bool, replaced);
        JournalFixture journal;
        JournalComponents c(journal.folder());
        c.open();
        // Renaming the open file away leaves no journal at the path the components opened.
        QVERIFY(QFile::rename(journal.path(), journal.root() + u"moved.mdb"_s));
        if (replaced) {
            // A new, empty journal now sits at the old path, a different file from the one the
            // connection holds.
            velmora::store::createJournal(journal.path());
        }
        c.ETbl.insert();
        c.ETblNote.setAsWideString(u"n"_s);
        QCOMPARE(failure<EDatabaseError>([&] { c.ETbl.post(); }),
                 u"The journal file '%1' was replaced or moved while the program ran; restart the program to open "
                 u"the journal again"_s.arg(journal.path()));
        QCOMPARE(c.ETbl.state(), TADOTable::State::Browsing);
        if (replaced) {
            // Nothing was written into the replacing file. When the file was only moved, no file
            // is left at the path to count.
            QCOMPARE(journal.count(u"Events"_s), 0);
        }
    }

    // A pending row with no field set is dropped by the next operation; one with a value is
    // written by it.
    void pendingRowIsSettled_data() {
        QTest::addColumn<QString>("then");
        QTest::addColumn<bool>("withValue");
        // Three operations, each with an empty pending row and with a named one, make six rows.
        for (const auto& then : {u"Insert"_s, u"First"_s, u"Next"_s}) {
            QTest::addRow("empty, %s", qPrintable(then)) << then << false;
            QTest::addRow("with a name, %s", qPrintable(then)) << then << true;
        }
    }
    void pendingRowIsSettled() {
        QFETCH(QString, then);
        QFETCH(bool, withValue);
        JournalFixture journal;
        JournalComponents c(journal.folder());
        c.open();
        c.TTbl.insert();
        if (withValue) {
            c.TTblName.setAsWideString(u"pending"_s);
        }
        if (then == u"Insert"_s) {
            c.TTbl.insert();
            QCOMPARE(c.TTbl.state(), TADOTable::State::Inserting);
            QVERIFY(c.TTblName.isNull()); // the new row starts empty
        } else {
            then == u"First"_s ? c.TTbl.first() : c.TTbl.next();
            QCOMPARE(c.TTbl.state(), TADOTable::State::Browsing);
        }
        QCOMPARE(journal.count(u"Themes"_s), withValue ? 1 : 0);
        // The written row joins the row set. A dropped empty row adds nothing.
        QCOMPARE(c.TTbl.rowCount(), withValue ? 1 : 0);
    }

    // Settling a pending row that the journal refuses ends the Insert with the refusal and
    // withdraws that row; the next Insert starts cleanly.
    void refusedSettleEndsInsert() {
        JournalFixture journal;
        JournalComponents c(journal.folder());
        c.open();
        c.TTbl.insert();
        c.TTblName.setAsWideString(repeated(u"x"_s, 51));
        // The second Insert first settles the pending 51-unit name, which is refused. No new row
        // is started.
        QCOMPARE(failure<EDatabaseError>([&] { c.TTbl.insert(); }), u"Name is longer than 50 characters"_s);
        // The table browses, not inserts: the refused row is withdrawn and no new row is pending.
        QCOMPARE(c.TTbl.state(), TADOTable::State::Browsing);
        c.TTbl.insert();
        c.TTblName.setAsWideString(u"ok"_s);
        c.TTbl.post();
        QCOMPARE(journal.rows(u"SELECT Name FROM Themes"_s), (std::vector<std::vector<QVariant>>{{u"ok"_s}}));
    }

    void writesNeedAPendingRow() {
        JournalFixture journal;
        JournalComponents c(journal.folder());
        c.open();
        // After open() the table browses, so Post and setting a field both need an Insert first.
        QCOMPARE(failure<EDatabaseError>([&] { c.TTbl.post(); }), u"TTbl: Dataset not in edit or insert mode"_s);
        QCOMPARE(failure<EDatabaseError>([&] { c.ETblNote.setAsWideString(u"x"_s); }),
                 u"ETbl: Dataset not in edit or insert mode"_s);
        // Neither refused call wrote anything.
        QCOMPARE(journal.count(u"Themes"_s) + journal.count(u"Events"_s), 0);
    }

    void cancelDropsThePendingRow() {
        JournalFixture journal;
        JournalComponents c(journal.folder());
        c.open();
        c.ETbl.insert();
        c.ETblNote.setAsWideString(u"half-built"_s);
        // Cancel drops the pending note without writing it.
        c.ETbl.cancel();
        QCOMPARE(c.ETbl.state(), TADOTable::State::Browsing);
        c.ETbl.insert();
        c.ETblNote.setAsWideString(u"whole"_s);
        c.ETbl.post();
        QCOMPARE(journal.rows(u"SELECT Note FROM Events"_s), (std::vector<std::vector<QVariant>>{{u"whole"_s}}));
    }

    // At the end the tables close before the connection and a pending row is dropped unwritten.
    void pendingRowIsDroppedAtTheEnd() {
        JournalFixture journal;
        {
            JournalComponents c(journal.folder());
            c.open();
            c.TTbl.insert();
            c.TTblName.setAsWideString(u"never"_s);
            c.ETbl.insert();
            c.ETblNote.setAsWideString(u"never"_s);
        }
        QCOMPARE(journal.count(u"Themes"_s), 0);
        QCOMPARE(journal.count(u"Events"_s), 0);
    }
};

// Runs the tests without a GUI application object. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestTable)
#include "tst_table.moc"

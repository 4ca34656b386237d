// SPDX-License-Identifier: GPL-3.0-or-later
// Reading an Access journal: exact values from the shared fixture, and clear refusals.
#include "access/accessfile.h"
#include "support/accesscopy.h"
#include "support/damagedaccess.h"
#include "support/jetlayout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using velmora::access::AccessReader;

namespace {

// The long note of entry 3: 300 numbered sentences.
QString longNote() {
    // Sentences are numbered 0 to 299, and each ends in a blank, so the whole note ends in one
    // too.
    QString text;
    for (int i = 0; i < 300; ++i) {
        text += u"Длинная заметка %1. "_s.arg(i);
    }
    return text;
}

// The fixture's entries 1 to 5: their themes, raw dates and notes.
const QList<std::optional<qint32>> kThemeOf{1, std::nullopt, 2, 2, 1};
// Both lists are indexed by id - 1. Entry 2 has a NULL theme; its date -657434 is 0100-01-01,
// 2958465 is 9999-12-31, 0 is 1899-12-30 and -693593 is 0001-01-01.
const QList<std::optional<double>> kDates{45413.0, -657434.0, 2958465.0, 0.0, -693593.0};

// id is 1-based; the list is rebuilt on each call, the long note included.
QString fixtureNote(int id) {
    const QStringList notes{u"Написал отчёт.\r\nВторая строка «кавычки»"_s, u"Без темы, год 100"_s, longNote(),
                            u"Emoji \U0001F600 and lone? no"_s, u"year 1"_s};
    return notes.at(id - 1);
}

// Opens and reads everything; the error's message, or empty when all was read.
QString readAll(const QString& path) {
    // Themes and then every event are read, so damage in either table comes out as an EFileError.
    try {
        AccessReader reader(path);
        reader.themes();
        reader.readEvents([](const velmora::access::Event&) { return true; });
    } catch (const velmora::EFileError& e) {
        // Only EFileError is caught here; any other exception leaves readAll.
        return e.message();
    }
    // An empty message means success, which contains no expected phrase, so a refusal row fails
    // when the file reads cleanly.
    return QString();
}

} // namespace

class TestAccessReader : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // init runs before every test function, so each one is skipped when the fixture is absent.
        if (velmora::test::accessFixture().isEmpty()) {
            QSKIP("the shared fixture access-journal.mdb is absent (expected in ../shared/fixtures beside the clone)");
        }
    }

    void readsTheFixtureExactly() {
        AccessReader reader(velmora::test::accessFixture());
        QCOMPARE(reader.formatName(), u"Jet 4"_s);

        const auto themes = reader.themes();
        QCOMPARE(themes.size(), 2U);
        QCOMPARE(themes[0].id, 1);
        QCOMPARE(themes[0].name, u"Работа"_s);
        QCOMPARE(themes[1].id, 2);
        QCOMPARE(themes[1].name, u"Дом и семья"_s);

        // The count is known before any row is read and matches the rows readEvents delivers.
        QCOMPARE(reader.eventCount(), 5);
        std::vector<velmora::access::Event> events;
        reader.readEvents([&](const velmora::access::Event& e) {
            events.push_back(e);
            return true;
        });
        QCOMPARE(events.size(), 5U);
        // Entries come in id order, 1 to 5.
        for (int i = 0; i < 5; ++i) {
            const auto& e = events[std::size_t(i)];
            QCOMPARE(e.id, i + 1);
            QCOMPARE(e.theme, kThemeOf[i]);
            QCOMPARE(e.date, kDates[i]);
            QCOMPARE(e.note, fixtureNote(i + 1));
        }
        // The emoji is one surrogate pair, not the "??" libmdb's own conversion gives.
        QCOMPARE(events[3].note->at(6).unicode(), 0xD83D);
        QCOMPARE(events[3].note->at(7).unicode(), 0xDE00);
    }

    void stopsWhenAsked() {
        AccessReader reader(velmora::test::accessFixture());
        int seen = 0;
        // The callback returns false on the second entry (++seen gives 2, and 2 < 2 is false); no
        // further call comes, so seen stays 2.
        reader.readEvents([&](const velmora::access::Event&) { return ++seen < 2; });
        QCOMPARE(seen, 2);
    }

    // kind is a word refuses() switches on, with a count or names after the first blank.
    void refuses_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("says");
        QTest::newRow("missing") << u"missing"_s << u"does not exist"_s;
        QTest::newRow("folder") << u"folder"_s << u"is not a file"_s;
        QTest::newRow("text file") << u"text"_s << u"is not an Access database"_s;
        QTest::newRow("empty file") << u"empty"_s << u"is not an Access database"_s;
        QTest::newRow("our own journal") << u"sqlite"_s << u"is not an Access database"_s;
        // Removing 100 bytes leaves the last 4096-byte page incomplete.
        QTest::newRow("cut inside a page") << u"cut 100 bytes"_s << u"may have been cut short"_s;
        // The last pages hold the long note; the table's rows are still there.
        QTest::newRow("note pages cut off") << u"cut 2 pages"_s << u"a note is shorter than its length says"_s;
        // With the entry pages gone the table still claims its 5 rows, and the message names both
        // counts.
        QTest::newRow("entry pages cut off") << u"cut 5 pages"_s << u"Events should hold 5 rows, but 0 could be read"_s;
        QTest::newRow("no Events table") << u"rename Events Evento"_s
                                         << u"holds no table Events, so it is no journal"_s;
        QTest::newRow("no Note column") << u"rename Note Nota"_s
                                        << u"has no column Note in Events, so it is no journal"_s;
        QTest::newRow("tables cut off") << u"cut 20 pages"_s << u"the table Themes cannot be read"_s;
        // Damage inside pages and rows, each refused with the table, the row and what is wrong.
        for (const auto& damage : velmora::test::damagedAccessCases()) {
            QTest::newRow(damage.name) << u"damage "_s + QLatin1StringView(damage.name) << damage.says;
        }
    }
    void refuses() {
        QFETCH(QString, kind);
        QFETCH(QString, says);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"old.mdb"_s);
        QFile file(path);
        // A kind that matches no branch (missing) leaves the path absent.
        if (kind == u"folder"_s) {
            QVERIFY(QDir(dir.path()).mkdir(u"old.mdb"_s));
        } else if (kind == u"text"_s || kind == u"sqlite"_s || kind == u"empty"_s) {
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The text is 15 bytes repeated 500 times, 7500 bytes; the SQLite header keeps its NUL
            // through the explicit length 16 and is padded with zeros to 8192 bytes; empty writes
            // nothing.
            file.write(kind == u"text"_s     ? QByteArray("id,Name\n1,Work\n").repeated(500)
                       : kind == u"sqlite"_s ? QByteArray("SQLite format 3\0", 16).leftJustified(8192, '\0')
                                             : QByteArray());
            file.close();
        } else if (kind.startsWith(u"rename"_s)) {
            // Names are UTF-16 in a Jet 4 file: the catalog's for tables, the table page's for columns.
            velmora::test::copyAccessFixture(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QByteArray data = file.readAll();
            const QString from = kind.section(u' ', 1, 1);
            const QString to = kind.section(u' ', 2, 2);
            // The name's raw UTF-16 code units, two bytes each. Events and Evento, Note and Nota
            // are equally long, so replace() moves no byte of the file.
            const auto utf16 = [](const QString& s) {
                return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
            };
            // Without this check a name that was not found would leave the fixture intact and the
            // row would test nothing.
            QVERIFY(data.contains(utf16(from)));
            data.replace(utf16(from), utf16(to));
            QVERIFY(file.seek(0));
            QCOMPARE(file.write(data), data.size());
            file.close();
        } else if (kind.startsWith(u"damage "_s)) {
            // sliced(7) drops the "damage " prefix, leaving the case name.
            velmora::test::writeDamagedAccess(velmora::test::accessFixture(), path, kind.sliced(7));
        } else if (kind.startsWith(u"cut"_s)) {
            velmora::test::copyAccessFixture(path);
            const qint64 size = file.size();
            const int n = kind.section(u' ', 1, 1).toInt();
            // Pages are 4096 bytes, so cut 2 pages shrinks the file by 8192 bytes and cut 100
            // bytes by 100.
            QVERIFY(file.resize(kind.endsWith(u"bytes"_s) ? size - n : size - n * 4096));
        }
        const QString message = readAll(path);
        QVERIFY2(message.contains(says), qPrintable(message));
        // A message must be one line.
        QVERIFY2(!message.contains(u'\n'), qPrintable(message));
    }

    // Rows as Access leaves them after edits: each entry read once, in its own place, with the
    // values the fixture holds, and NULL for a column the row was written before.
    void readsRowsAsAccessLeavesThem_data() {
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QList<int>>("withoutNote");
        // Each shape gives the ids in the order they must be read and the ids whose row predates
        // the Note column.
        for (const auto& shape : velmora::test::intactAccessCases()) {
            QTest::newRow(shape.name) << shape.ids << shape.withoutNote;
        }
    }
    void readsRowsAsAccessLeavesThem() {
        QFETCH(QList<int>, ids);
        QFETCH(QList<int>, withoutNote);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"old.mdb"_s);
        // The data tag is the shape's name, which writeDamagedAccess takes as the case to write.
        velmora::test::writeDamagedAccess(velmora::test::accessFixture(), path,
                                          QString::fromLatin1(QTest::currentDataTag()));
        AccessReader reader(path);
        QCOMPARE(reader.themes().size(), 2U);
        std::vector<velmora::access::Event> events;
        reader.readEvents([&](const velmora::access::Event& e) {
            events.push_back(e);
            return true;
        });
        QCOMPARE(events.size(), std::size_t(ids.size()));
        for (std::size_t i = 0; i < events.size(); ++i) {
            // ids gives the entry expected at position i; the fixture lists are then looked up by
            // id - 1.
            const int id = ids[qsizetype(i)];
            const auto& e = events[i];
            QCOMPARE(e.id, id);
            QCOMPARE(e.theme, kThemeOf[id - 1]);
            QCOMPARE(e.date, kDates[id - 1]);
            // An entry listed in withoutNote must read a NULL note, every other its fixture note.
            QCOMPARE(e.note, withoutNote.contains(id) ? std::nullopt : std::optional<QString>(fixtureNote(id)));
        }
    }

    // Access writes text compressed by default: one byte per code unit where it can, two elsewhere.
    void readsCompressedText() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"old.mdb"_s);
        velmora::test::writeCompressedAccess(velmora::test::accessFixture(), path);
        AccessReader reader(path);
        const auto themes = reader.themes();
        // The first theme is rewritten by the compressed writer; the second keeps its name.
        QCOMPARE(themes.at(0).name, velmora::test::compressedName());
        QCOMPARE(themes.at(1).name, u"Дом и семья"_s);
        std::vector<velmora::access::Event> events;
        reader.readEvents([&](const velmora::access::Event& e) {
            events.push_back(e);
            return true;
        });
        QCOMPARE(events.size(), 5U);
        // events[3] is entry 4; entry 5's short ASCII note must come back unchanged.
        QCOMPARE(events[3].note, velmora::test::compressedNote());
        QCOMPARE(events[4].note, u"year 1"_s);
    }

    // A cleared null bit in an intact row is a real NULL, not damage: an undated entry is an entry.
    void keepsNullsOfIntactRows() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"old.mdb"_s);
        velmora::test::copyAccessFixture(path);
        velmora::test::JetLayout file(path);
        // Row 0 of Events is entry 1; its null bitmap is the row's last byte.
        const auto row = file.rows("Events")[0];
        const qint64 mask = row.at + row.size - 1;
        // 0x0c is bits 2 and 3 (4 + 8); clearing only them leaves the id and theme bits set.
        file.bytes()[mask] = char(file.bytes().at(mask) & ~0x0c); // Date and Note
        file.save();
        AccessReader reader(path);
        std::vector<velmora::access::Event> events;
        reader.readEvents([&](const velmora::access::Event& e) {
            events.push_back(e);
            return true;
        });
        QCOMPARE(events.size(), 5U);
        QCOMPARE(events[0].id, 1);
        // Only the two cleared columns turn NULL; the theme still reads 1.
        QCOMPARE(events[0].theme, 1);
        QVERIFY(!events[0].date.has_value());
        QVERIFY(!events[0].note.has_value());
    }
};

QTEST_GUILESS_MAIN(TestAccessReader)
#include "tst_accessreader.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/errors.h"
#include "store/connection.h"
#include "store/connectionstring.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using velmora::EDatabaseError;
using velmora::store::buildConnectionString;
using velmora::store::ConnectionString;

class TestConnectionString : public QObject {
    Q_OBJECT
private slots:
    // The folder ends in a separator because "db.mdb" is appended to it directly, and the password
    // is written as two double quotes, which parse reads back as an empty value rather than a
    // missing one.
    void plainFolderGivesTheDocumentedString() {
        QCOMPARE(buildConnectionString(u"C:\\Program Files\\Velmora\\"_s),
                 u"Provider=Microsoft.Jet.OLEDB.4.0;Password=\"\";Data Source=C:\\Program Files\\Velmora\\db.mdb;"
                 u"Persist Security Info=True"_s);
    }

    // Whatever the folder is called, parsing the built string gives back exactly its file and
    // leaves every other item as built: no folder name can add or rewrite an item.
    void roundTrip_data() {
        QTest::addColumn<QString>("folder");
        QTest::newRow("root") << u"/"_s;
        QTest::newRow("blanks") << u"/home/u/My Work Log/"_s;
        QTest::newRow("cyrillic") << u"/home/u/Рабочий журнал/"_s;
        QTest::newRow("semicolon") << u"/tmp/a;b/"_s;
        // Each of these rows puts a semicolon and a key=value pair inside the folder; if the
        // folder were written unquoted, parse would see an extra Provider or Data Source item, and
        // since the last item wins, the built item would be rewritten.
        QTest::newRow("injected provider") << u"/tmp/a;Provider=x;b/"_s;
        QTest::newRow("injected data source") << u"/tmp/x;Data Source=/etc/passwd;y/"_s;
        QTest::newRow("double quotes") << u"/tmp/say \"hi\"/"_s;
        QTest::newRow("single quote") << u"/tmp/it's/"_s;
        QTest::newRow("both quotes") << u"/tmp/it's \"q\"/"_s;
        // Two quote characters in a row check that quotes inside a quoted value are doubled, the
        // same escape parse undoes in the single-quoted row of parse_data.
        QTest::newRow("doubled quotes") << u"/tmp/\"\"/"_s;
        QTest::newRow("leading quote") << u"\"/tmp/x/"_s;
        QTest::newRow("leading single quote") << u"'/tmp/x/"_s;
        QTest::newRow("equals") << u"/tmp/a=b/"_s;
        // Parse trims blanks around unquoted values, so edge blanks in a folder only survive if
        // the built value is quoted.
        QTest::newRow("trailing blanks in a folder") << u"/tmp/trail  /"_s;
        QTest::newRow("leading blank") << u" lead/"_s;
        QTest::newRow("backslashes") << u"C:\\Program Files\\Velmora\\"_s;
        QTest::newRow("tab and newline") << u"/tmp/a\tb\nc/"_s;
        // A character outside the basic plane takes two UTF-16 code units, and neither may be
        // split or dropped.
        QTest::newRow("surrogate pair") << u"/tmp/\U0001F600/"_s;
    }
    void roundTrip() {
        QFETCH(QString, folder);
        const QString text = buildConnectionString(folder);
        const auto parsed = ConnectionString::parse(text);
        QCOMPARE(parsed.value(u"Data Source"_s), std::optional(folder + u"db.mdb"_s));
        QCOMPARE(parsed.value(u"Provider"_s), std::optional(u"Microsoft.Jet.OLEDB.4.0"_s));
        // Present with an empty QString, not std::nullopt: an absent key and an empty value are
        // told apart.
        QCOMPARE(parsed.value(u"Password"_s), std::optional(QString()));
        QCOMPARE(parsed.value(u"Persist Security Info"_s), std::optional(u"True"_s));
        // The items keep a fixed order, with the folder only ever inside Data Source.
        QVERIFY(text.startsWith(u"Provider=Microsoft.Jet.OLEDB.4.0;Password=\"\";Data Source="_s));
        QVERIFY(text.endsWith(u";Persist Security Info=True"_s));
    }

    // Strings written by hand: blanks, case of keys, both kinds of quotes.
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // Key lookup ignores case, so "data source" finds "Data Source"; blanks on both sides of
        // an unquoted key and value are trimmed, and ";x=1" ends the item.
        QTest::newRow("blanks around key and value")
            << u" Data Source = /a/db.mdb ;x=1"_s << u"data source"_s << u"/a/db.mdb"_s;
        QTest::newRow("single-quoted with doubled quote")
            << u"Data Source='/it''s/db.mdb'"_s << u"Data Source"_s << u"/it's/db.mdb"_s;
        QTest::newRow("double quotes keep edge blanks") << u"Data Source=\" a \""_s << u"Data Source"_s << u" a "_s;
        QTest::newRow("quoted semicolon") << u"Data Source=\"a;b\";Provider=p"_s << u"Data Source"_s << u"a;b"_s;
        QTest::newRow("other quote inside") << u"Data Source=\"it's\""_s << u"Data Source"_s << u"it's"_s;
        // Duplicate keys are allowed, and the later item replaces the earlier one, so Provider
        // reads "b", found here by an all-caps key.
        QTest::newRow("last item wins") << u"Provider=a;Provider=b"_s << u"PROVIDER"_s << u"b"_s;
        QTest::newRow("empty items") << u";;Provider=a;;"_s << u"Provider"_s << u"a"_s;
        QTest::newRow("equals in value") << u"Data Source=a=b"_s << u"Data Source"_s << u"a=b"_s;
        // Nothing after '=' still stores the key with an empty value.
        QTest::newRow("empty value") << u"Password=;Provider=p"_s << u"Password"_s << QString();
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QCOMPARE(ConnectionString::parse(text).value(key), std::optional(value));
    }

    void absentKeyHasNoValue() {
        QCOMPARE(ConnectionString::parse(u"Provider=p"_s).value(u"Data Source"_s), std::nullopt);
    }

    void parseErrors_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("unterminated double quote")
            << u"Provider=p;Data Source=\"/a;b/db.mdb"_s
            << u"Connection string item 'Data Source' has an unterminated quote"_s;
        QTest::newRow("unterminated single quote")
            << u"Data Source='/a/db.mdb;Provider=p"_s
            << u"Connection string item 'Data Source' has an unterminated quote"_s;
        // Trace: the first quote opens the value, the next two are one escaped quote, and the text
        // ends while still inside quotes.
        QTest::newRow("lone doubled quote at end")
            << u"Password=\"\"\""_s << u"Connection string item 'Password' has an unterminated quote"_s;
        // The item is named by its key, and the stray "b" between the closing quote and ';' is
        // refused rather than dropped.
        QTest::newRow("text after closing quote")
            << u"Data Source=\"/a\"b;Provider=p"_s
            << u"Connection string item 'Data Source' has text after its closing quote"_s;
        // Without '=' there is no key, so the message quotes the item's whole text.
        QTest::newRow("item without equals")
            << u"Provider=p;garbage;x=1"_s << u"Connection string item 'garbage' has no value"_s;
    }
    void parseErrors() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        // Parse must throw EDatabaseError with the exact message; returning fails via QFAIL, and
        // any other exception type escapes the catch and fails the test.
        try {
            ConnectionString::parse(text);
            QFAIL("parse accepted a broken string");
        } catch (const EDatabaseError& e) {
            QCOMPARE(e.message(), message);
        }
    }

    // A string that cannot be parsed never opens anything and leaves the connection closed.
    void brokenStringFailsAtConnect() {
        velmora::store::TADOConnection connect(u"Connect"_s);
        int afterConnectRuns = 0;
        connect.afterConnect = [&] { ++afterConnectRuns; };
        // Storing the broken string must not throw; the missing closing quote is only found when
        // connecting.
        connect.setConnectionString(u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"/tmp/db.mdb"_s);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, connect.setConnected(true));
        QVERIFY(!connect.connected());
        QCOMPARE(afterConnectRuns, 0);
    }
};

// Runs the slots under a non-GUI application object.
QTEST_GUILESS_MAIN(TestConnectionString)
#include "tst_connectionstring.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The team journal against a real PostgreSQL server: pushes from two journals, pushes repeated or
// cut short, a server that goes away, wrong passwords, and members who try what they may not.
#include "support/journalfixture.h"
#include "support/pgcluster.h"
#include "support/processrun.h"
#include "support/xlsxreadback.h"

#include "store/settings.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <array>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

using velmora::test::JournalFixture;
using velmora::test::PgCluster;
using velmora::test::PgReply;
using velmora::test::PgSession;
using velmora::test::Run;

// The slots whose time goes to volume, kills and the server's own rules run in the plain tree only:
// the sanitized tree runs the push's and the reads' paths through the other slots (VALUES and COPY
// batches, the conflict fallback, failures reported), and these would double its time there (set
// by tests/team/CMakeLists.txt).
#define PLAIN_TREE_ONLY()                                                                                              \
    do {                                                                                                               \
        if (qEnvironmentVariableIsSet("VELMORA_PLAIN_TREE_ONLY")) {                                                    \
            QSKIP("volume, kills and the server's rules: run in the plain tree only");                                 \
        }                                                                                                              \
    } while (false)

const QString kTool = QString::fromUtf8(VELMORA_JOURNAL_TOOL);
// The indexes of the entries' table, which team reads walk: a team of any release gets them.
const QString kEntriesIndexes = u"SELECT string_agg(indexname, ',' ORDER BY indexname) FROM pg_indexes "
                                u"WHERE schemaname = 'velmora' AND tablename = 'entries'"_s;

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Adds `count` entries, the n-th with the note "<prefix> n", on 2026-12-<1..28>.
void addEntries(const JournalFixture& journal, int count, const QString& prefix, const QString& theme = u"NULL"_s) {
    journal.exec(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                 u"INSERT INTO Events (Theme, Date, Note) SELECT %2, '2026-12-' || substr('0' || (1 + i % 28), -2), "
                 u"'%3 ' || i FROM n"_s.arg(count)
                     .arg(theme, prefix));
}

// Every entry and theme of a journal, as text: what a push must leave as it found it.
QString entriesOf(const JournalFixture& journal) {
    return journal
        .scalar(u"SELECT group_concat(id || '|' || ifnull(Theme, '') || '|' || ifnull(Date, '') || '|' || "
                u"ifnull(Note, ''), ',') || (SELECT ifnull(group_concat(id || Name), '') FROM Themes) FROM Events"_s)
        .toString();
}

class TestTeamServer : public QObject {
    Q_OBJECT

private:
    PgCluster cluster_;
    int databases_ = 0;

    QProcessEnvironment environment(const QString& password) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"PGPASSWORD"_s, password);
        env.insert(u"PGPASSFILE"_s, u"/nonexistent"_s);
        return env;
    }

    Run tool(const QStringList& words, const QString& password) const {
        return velmora::test::run(kTool, words, environment(password), 300000);
    }

    // A fresh database holding the team journal, made by its owner as the README says.
    QString newTeamDatabase() {
        const QString name = u"team%1"_s.arg(++databases_);
        const PgReply made =
            cluster_.exec(u"CREATE DATABASE %1 OWNER keeper ENCODING 'UTF8' TEMPLATE template0"_s.arg(name));
        if (!made.ok) {
            qWarning("%s", qPrintable(made.error));
            return {};
        }
        const Run created = tool({u"team"_s, u"create"_s, cluster_.uri(u"keeper"_s, name)}, u"keeper-pw"_s);
        if (created.code != 0) {
            qWarning("%s", qPrintable(created.err));
            return {};
        }
        return name;
    }

    QString scalar(const QString& sql, const QString& database) const {
        const PgReply reply = cluster_.exec(sql, database);
        if (!reply.ok) {
            qWarning("%s", qPrintable(reply.error));
        }
        return reply.scalar();
    }

    Run join(const JournalFixture& journal, const QString& role, const QString& database, bool newId = false) const {
        QStringList words{u"team"_s, u"join"_s};
        if (newId) {
            words << u"--new-id"_s;
        }
        return tool(words << cluster_.uri(role, database) << journal.folder(), role + u"-pw"_s);
    }

    Run push(const JournalFixture& journal, const QString& role) const {
        return tool({u"team"_s, u"push"_s, journal.folder()}, role + u"-pw"_s);
    }

    Run russian(const QStringList& words, const QString& role) const {
        QProcessEnvironment env = environment(role + u"-pw"_s);
        env.insert(u"LC_ALL"_s, u"ru_RU.UTF-8"_s);
        return velmora::test::run(kTool, words, env, 300000);
    }

private slots:
    void initTestCase() {
        const QString reason = cluster_.start();
        if (!reason.isEmpty()) {
            QSKIP(qPrintable(u"no PostgreSQL cluster can run here: "_s + reason));
        }
        for (const QString& sql : {
                 u"CREATE ROLE keeper LOGIN CREATEROLE PASSWORD 'keeper-pw'"_s,
                 u"CREATE ROLE alice LOGIN PASSWORD 'alice-pw'"_s,
                 u"CREATE ROLE bob LOGIN PASSWORD 'bob-pw'"_s,
                 u"CREATE ROLE outsider LOGIN PASSWORD 'outsider-pw'"_s,
                 u"CREATE ROLE mallory LOGIN BYPASSRLS PASSWORD 'mallory-pw'"_s,
             }) {
            const PgReply reply = cluster_.exec(sql);
            QVERIFY2(reply.ok, qPrintable(reply.error));
        }
        QVERIFY(!newTeamDatabase().isEmpty()); // makes the group role the members are granted
        const PgReply granted = cluster_.exec(u"GRANT velmora_team TO alice, bob, mallory"_s);
        QVERIFY2(granted.ok, qPrintable(granted.error));
    }

    void createTwiceChangesNothing() {
        const QString db = newTeamDatabase();
        QVERIFY(!db.isEmpty());
        const Run again = tool({u"team"_s, u"create"_s, cluster_.uri(u"keeper"_s, db)}, u"keeper-pw"_s);
        QVERIFY2(again.code == 0, qPrintable(again.err));
        QCOMPARE(scalar(u"SELECT count(*) FROM pg_policies WHERE schemaname = 'velmora'"_s, db), u"6"_s);
        QCOMPARE(scalar(kEntriesIndexes, db), u"entries_changed,entries_in_order,entries_pkey"_s);
    }

    void createRefusesDatabaseInOtherEncoding() {
        QVERIFY(cluster_.exec(u"CREATE DATABASE latin OWNER keeper ENCODING 'LATIN1' TEMPLATE template0"_s).ok);
        const Run created = tool({u"team"_s, u"create"_s, cluster_.uri(u"keeper"_s, u"latin"_s)}, u"keeper-pw"_s);
        QCOMPARE(created.code, 1);
        QVERIFY2(created.err.contains(u"UTF8"_s), qPrintable(created.err));
        QCOMPARE(scalar(u"SELECT count(*) FROM pg_namespace WHERE nspname = 'velmora'"_s, u"latin"_s), u"0"_s);
    }

    void twoJournalsPushToOneServer() {
        const QString db = newTeamDatabase();
        QVERIFY(!db.isEmpty());
        const JournalFixture alice;
        const qint64 work = alice.addTheme(u"Работа"_s);
        alice.addTheme(u"Unused"_s);
        alice.exec(
            u"INSERT INTO Events (Theme, Date, Note) VALUES (%1, '2026-12-01', 'отчёт'), "
            u"(NULL, '2026-12-02', 'no theme'), (%1, NULL, NULL), (999, '2026-12-03', 'theme gone')"_s.arg(work));
        const JournalFixture bob;
        const qint64 bobWork = bob.addTheme(u"Unrelated"_s);
        const qint64 bobSame = bob.addTheme(u"Работа"_s);
        bob.exec(u"INSERT INTO Events (Theme, Date, Note) VALUES (%1, '2026-12-01', 'bob 1'), "
                 u"(%2, '2026-12-05', 'bob 2')"_s.arg(bobSame)
                     .arg(bobWork));

        const Run aliceJoined = join(alice, u"alice"_s, db);
        QVERIFY2(aliceJoined.code == 0, qPrintable(aliceJoined.err));
        QCOMPARE(aliceJoined.out, u"Pushed 4 entries, 2 themes; 0 already there\n"_s);
        const Run bobJoined = join(bob, u"bob"_s, db);
        QVERIFY2(bobJoined.code == 0, qPrintable(bobJoined.err));
        QCOMPARE(bobJoined.out, u"Pushed 2 entries, 1 theme; 0 already there\n"_s);

        // Themes meet by name; each entry keeps its author, day, theme and note.
        const PgReply rows =
            cluster_.exec(u"SELECT e.author, e.local_id, coalesce(e.day::text, '-'), coalesce(t.name, '-'), "
                          u"coalesce(e.local_theme::text, '-'), coalesce(e.note, '-') FROM velmora.entries e "
                          u"LEFT JOIN velmora.themes t ON t.id = e.theme_id ORDER BY 1, 2"_s,
                          db);
        QVERIFY2(rows.ok, qPrintable(rows.error));
        const std::vector<QStringList> expected{
            {u"alice"_s, u"1"_s, u"2026-12-01"_s, u"Работа"_s, QString::number(work), u"отчёт"_s},
            {u"alice"_s, u"2"_s, u"2026-12-02"_s, u"-"_s, u"-"_s, u"no theme"_s},
            {u"alice"_s, u"3"_s, u"-"_s, u"Работа"_s, QString::number(work), u"-"_s},
            {u"alice"_s, u"4"_s, u"2026-12-03"_s, u"-"_s, u"999"_s, u"theme gone"_s},
            {u"bob"_s, u"1"_s, u"2026-12-01"_s, u"Работа"_s, QString::number(bobSame), u"bob 1"_s},
            {u"bob"_s, u"2"_s, u"2026-12-05"_s, u"Unrelated"_s, QString::number(bobWork), u"bob 2"_s},
        };
        QCOMPARE(rows.rows, expected);
        QCOMPARE(scalar(u"SELECT string_agg(name || '/' || added_by, ',' ORDER BY name) FROM velmora.themes"_s, db),
                 u"Unrelated/bob,Unused/alice,Работа/alice"_s);
        QCOMPARE(scalar(u"SELECT count(DISTINCT journal_id) FROM velmora.entries"_s, db), u"2"_s);

        // Pushed again, and after one more entry: only the new one goes.
        const Run again = push(alice, u"alice"_s);
        QVERIFY2(again.code == 0, qPrintable(again.err));
        QCOMPARE(again.out, u"Pushed 0 entries, 0 themes; 4 already there\n"_s);
        alice.exec(u"INSERT INTO Events (Date, Note) VALUES ('2026-12-15', 'one more')"_s);
        const Run more = push(alice, u"alice"_s);
        QCOMPARE(more.out, u"Pushed 1 entry, 0 themes; 4 already there\n"_s);
        QCOMPARE(scalar(u"SELECT count(*) FROM velmora.entries"_s, db), u"7"_s);

        // Themes new since the last push go, with no entry yet as well, and the few entries after
        // it with their texts exactly as they are; a theme the last push sent is not sent again.
        const qint64 fresh = alice.addTheme(u"Новая\ttab"_s);
        alice.addTheme(u"Пока без записей"_s);
        const QString note = u"tab\there, line\nbreak\r\n, back\\slash \\N, \"quoted\", ёж 😀"_s;
        alice.exec(u"INSERT INTO Events (Theme, Date, Note) VALUES (%1, '2026-12-16', '%2'), "
                   u"(%3, NULL, '')"_s.arg(fresh)
                       .arg(QString(note).replace(u'\'', u"''"_s))
                       .arg(work));
        const Run newTheme = push(alice, u"alice"_s);
        QCOMPARE(newTheme.out, u"Pushed 2 entries, 2 themes; 5 already there\n"_s);
        const PgReply sent = cluster_.exec(
            u"SELECT e.local_id, coalesce(e.day::text, '-'), t.name, e.note FROM velmora.entries e "
            u"JOIN velmora.themes t ON t.id = e.theme_id WHERE e.local_id > 5 AND e.author = 'alice' ORDER BY 1"_s,
            db);
        QVERIFY2(sent.ok, qPrintable(sent.error));
        const std::vector<QStringList> sentRows{{u"6"_s, u"2026-12-16"_s, u"Новая\ttab"_s, note},
                                                {u"7"_s, u"-"_s, u"Работа"_s, QString()}};
        QCOMPARE(sent.rows, sentRows);
        // A journal whose record keeps no count of what is there (pushed by an older release)
        // counts it.
        alice.exec(u"DELETE FROM Settings WHERE Name = 'TeamPushedCount'"_s);
        QCOMPARE(push(alice, u"alice"_s).out, u"Pushed 0 entries, 0 themes; 7 already there\n"_s);
        QCOMPARE(push(alice, u"alice"_s).out, u"Pushed 0 entries, 0 themes; 7 already there\n"_s);
    }

    // A journal that moves to another team's server keeps its id; what the first server holds says
    // nothing of the second, so the first push there sends every entry.
    void joinAnotherServerSendsEverything() {
        const QString first = newTeamDatabase();
        const QString second = newTeamDatabase();
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        const JournalFixture alice;
        alice.exec(u"INSERT INTO Events (Date, Note) VALUES ('2026-12-01', 'one'), ('2026-12-02', 'two')"_s);
        const Run joined = join(alice, u"alice"_s, first);
        QVERIFY2(joined.code == 0, qPrintable(joined.err));
        alice.exec(u"INSERT INTO Events (Date, Note) VALUES ('2026-12-03', 'three')"_s);
        const Run moved = join(alice, u"alice"_s, second);
        QVERIFY2(moved.code == 0, qPrintable(moved.err));
        QCOMPARE(moved.out, u"Pushed 3 entries, 0 themes; 0 already there\n"_s);
        QCOMPARE(scalar(u"SELECT string_agg(note, ',' ORDER BY local_id) FROM velmora.entries"_s, second),
                 u"one,two,three"_s);
    }

    void teamReportShowsEveryone() {
        const QString db = newTeamDatabase();
        QVERIFY(!db.isEmpty());
        const JournalFixture alice;
        const qint64 work = alice.addTheme(u"Работа"_s);
        alice.exec(u"INSERT INTO Events (Theme, Date, Note) VALUES (%1, '2026-12-14', 'alice works'), "
                   u"(NULL, '2026-12-15', 'alice rests'), (NULL, NULL, 'alice, some day')"_s.arg(work));
        const JournalFixture bob;
        bob.addTheme(u"Other"_s);
        const qint64 bobWork = bob.addTheme(u"Работа"_s);
        bob.exec(u"INSERT INTO Events (Theme, Date, Note) VALUES (%1, '2026-12-14', 'bob works')"_s.arg(bobWork));
        QVERIFY(join(alice, u"alice"_s, db).code == 0);
        QVERIFY(join(bob, u"bob"_s, db).code == 0);
        const QString aliceId = alice.scalar(u"SELECT Value FROM Settings WHERE Name = 'JournalId'"_s).toString();
        const QString bobId = bob.scalar(u"SELECT Value FROM Settings WHERE Name = 'JournalId'"_s).toString();

        const Run text = tool({u"report"_s, u"--team"_s, u"--all"_s, u"--lang"_s, u"en"_s, bob.folder()}, u"bob-pw"_s);
        QVERIFY2(text.code == 0, qPrintable(text.err));
        // Each day names its people in turn, each with its own entries.
        const qsizetype day = text.out.indexOf(u"2026-12-14"_s);
        const qsizetype aliceHeading = text.out.indexOf(u"### alice\n\n- Работа: alice works\n"_s);
        const qsizetype bobHeading = text.out.indexOf(u"### bob\n\n- Работа: bob works\n"_s);
        QVERIFY2(day >= 0 && aliceHeading > day && bobHeading > aliceHeading, qPrintable(text.out));
        QVERIFY2(text.out.contains(u"alice, some day"_s), qPrintable(text.out));

        const Run csv = tool(
            {u"export"_s, u"--team"_s, u"--all"_s, u"--format"_s, u"csv"_s, u"--theme"_s, u"Работа"_s, alice.folder()},
            u"alice-pw"_s);
        QVERIFY2(csv.code == 0, qPrintable(csv.err));
        QCOMPARE(csv.out, u"id,person,date,theme,note,changed,journal\r\n1,alice,2026-12-14,Работа,alice works,,"_s +
                              aliceId + u"\r\n1,bob,2026-12-14,Работа,bob works,,"_s + bobId + u"\r\n"_s);

        const Run jsonl = tool({u"export"_s, u"--team"_s, u"--week"_s, u"2026-12-15"_s, u"--format"_s, u"jsonl"_s,
                                u"--person"_s, u"alice"_s, u"--search"_s, u"RESTS"_s, alice.folder()},
                               u"alice-pw"_s);
        QVERIFY2(jsonl.code == 0, qPrintable(jsonl.err));
        QCOMPARE(jsonl.out, u"{\"id\":2,\"person\":\"alice\",\"date\":\"2026-12-15\",\"theme\":null,"
                            u"\"theme_id\":null,\"note\":\"alice rests\",\"changed\":null,\"journal\":\""_s +
                                aliceId + u"\"}\n"_s);

        const Run noTheme =
            tool({u"report"_s, u"--team"_s, u"--all"_s, u"--theme"_s, u"работа"_s, alice.folder()}, u"alice-pw"_s);
        QCOMPARE(noTheme.code, 2);
    }

    // The page and the workbook of a team name each entry's person; a person's name is a role's,
    // which may hold any text, so it is escaped as a note is. Russian by default, English with --lang.
    void teamPageAndWorkbook() {
        const QString db = newTeamDatabase();
        QVERIFY(!db.isEmpty());
        const QString eve = u"<b>Ева</b> & \"Q\""_s;
        const QString eveShown = u"&lt;b&gt;Ева&lt;/b&gt; &amp; &quot;Q&quot;"_s;
        for (const QString& sql : {u"CREATE ROLE \"<b>Ева</b> & \"\"Q\"\"\" LOGIN PASSWORD 'eve-pw'"_s,
                                   u"GRANT velmora_team TO \"<b>Ева</b> & \"\"Q\"\"\""_s}) {
            const PgReply reply = cluster_.exec(sql);
            QVERIFY2(reply.ok, qPrintable(reply.error));
        }
        const JournalFixture eveJournal;
        const qint64 work = eveJournal.addTheme(u"Работа"_s);
        eveJournal.exec(u"INSERT INTO Events (Theme, Date, Note) VALUES (%1, '2026-12-14', 'eve <i>works</i>'), "
                        u"(NULL, '2026-12-15', 'eve rests')"_s.arg(work));
        const JournalFixture bob;
        const qint64 bobWork = bob.addTheme(u"Работа"_s);
        bob.exec(u"INSERT INTO Events (Theme, Date, Note) VALUES (%1, '2026-12-14', 'bob works')"_s.arg(bobWork));
        const QString eveUri = cluster_.uri(QString::fromLatin1(QUrl::toPercentEncoding(eve)), db);
        const Run eveJoined = tool({u"team"_s, u"join"_s, eveUri, eveJournal.folder()}, u"eve-pw"_s);
        QVERIFY2(eveJoined.code == 0, qPrintable(eveJoined.err));
        QVERIFY(join(bob, u"bob"_s, db).code == 0);
        const QByteArray bobBefore = bytesOf(bob.path());

        const Run page =
            tool({u"export"_s, u"--team"_s, u"--format"_s, u"html"_s, u"--month"_s, u"2026-12"_s, bob.folder()},
                 u"bob-pw"_s);
        QVERIFY2(page.code == 0, qPrintable(page.err));
        QVERIFY(page.out.contains(u"<html lang=\"ru\">"_s));
        // Within a day, each person under a heading of its own, in the team's order.
        const qsizetype day = page.out.indexOf(u"<h2>Понедельник, 14 декабря 2026</h2>"_s);
        const qsizetype eveHeading = page.out.indexOf(u"<h3 class=\"person\">"_s + eveShown +
                                                      u"</h3>\n"_s
                                                      u"<ul class=\"entries\">\n<li><span class=\"theme\">Работа"
                                                      u"</span><div class=\"note\">eve &lt;i&gt;works&lt;/i&gt;"_s);
        const qsizetype bobHeading = page.out.indexOf(u"</ul>\n<h3 class=\"person\">bob</h3>\n"_s);
        QVERIFY2(day > 0 && eveHeading > day && bobHeading > eveHeading, qPrintable(page.out));
        QCOMPARE(page.out.count(u"<h3 class=\"person\">"_s), 3);
        QCOMPARE(page.out.count(u"<ul class=\"entries\">"_s), page.out.count(u"</ul>"_s) - 1); // and the legend's
        for (const QString& raw : {u"<b>"_s, u"<i>"_s, u"\"Q\""_s}) {
            QVERIFY2(!page.out.contains(raw), qPrintable(raw));
        }
        // One chart for the team, by theme, and the period's entries per person.
        QCOMPARE(page.out.count(u"<figure class=\"chart\">"_s), 1);
        QVERIFY(page.out.contains(u"<title>14 декабря 2026: Работа, 2</title>"_s));
        QVERIFY2(page.out.contains(u"<tr><th>Автор</th><th class=\"n\">Записей</th></tr>\n<tr><td>"_s + eveShown +
                                   u"</td><td class=\"n\">2</td></tr>\n<tr><td>bob</td><td class=\"n\">1</td></tr>"_s),
                 qPrintable(page.out));

        // Every entry: the chart spans the days that hold one, not the ten thousand years --all covers.
        const Run english = tool({u"export"_s, u"--team"_s, u"--format"_s, u"html"_s, u"--all"_s, u"--lang"_s, u"en"_s,
                                  u"--person"_s, u"bob"_s, bob.folder()},
                                 u"bob-pw"_s);
        QVERIFY2(english.code == 0, qPrintable(english.err));
        QVERIFY(english.out.contains(u"<html lang=\"en\">"_s));
        QVERIFY(english.out.contains(u"<h2>2026-12-14, Monday</h2>\n<h3 class=\"person\">bob</h3>"_s));
        QVERIFY(!english.out.contains(u"Ева"_s));
        QVERIFY(english.out.contains(u"<figcaption>Entries per theme per day</figcaption>"_s));
        QCOMPARE(english.out.count(u"text-anchor=\"middle\""_s), 1);
        QVERIFY(english.out.contains(u"<tr><th>Person</th>"_s));

        QTemporaryDir dir;
        const auto workbook = [&](const QString& lang) {
            const QString file = dir.filePath(lang + u".xlsx"_s);
            const Run run = tool({u"export"_s, u"--team"_s, u"--format"_s, u"xlsx"_s, u"--all"_s, u"--lang"_s, lang,
                                  u"-o"_s, file, eveJournal.folder()},
                                 u"eve-pw"_s);
            if (run.code != 0) {
                qWarning("%s", qPrintable(run.err));
            }
            return velmora::test::readWorkbook(file);
        };
        const auto row = [](const velmora::test::Sheet& sheet, int number, const QString& columns) {
            QStringList cells;
            for (const QChar column : columns) {
                cells << sheet.cells.value(column + QString::number(number)).text;
            }
            return cells.join(u'|');
        };
        const velmora::test::Workbook russian = workbook(u"ru"_s);
        QCOMPARE(russian.sheetNames, (QStringList{u"Записи"_s, u"По месяцам"_s}));
        const velmora::test::Sheet& entries = russian.sheets.at(0);
        // By day, then person; each entry's own id in its journal. 2026-12-14 is day 46370.
        QCOMPARE(row(entries, 1, u"ABCDE"_s), u"№|Автор|Дата|Тема|Заметка"_s);
        QCOMPARE(row(entries, 2, u"ABCDE"_s), u"1|"_s + eve + u"|46370|Работа|eve <i>works</i>"_s);
        QCOMPARE(row(entries, 3, u"ABCDE"_s), u"1|bob|46370|Работа|bob works"_s);
        QCOMPARE(row(entries, 4, u"ABCDE"_s), u"2|"_s + eve + u"|46371|Без темы|eve rests"_s);
        QVERIFY(!entries.cells.contains(u"A5"_s));
        const velmora::test::Sheet& counts = russian.sheets.at(1);
        QCOMPARE(row(counts, 1, u"ABCD"_s), u"Месяц|Автор|Тема|Записей"_s);
        QCOMPARE(row(counts, 2, u"ABCD"_s), u"46357|"_s + eve + u"|Без темы|1"_s);
        QCOMPARE(row(counts, 3, u"ABCD"_s), u"46357|"_s + eve + u"|Работа|1"_s);
        QCOMPARE(row(counts, 4, u"ABCD"_s), u"46357|bob|Работа|1"_s);
        const velmora::test::Workbook englishBook = workbook(u"en"_s);
        QCOMPARE(englishBook.sheetNames, (QStringList{u"Entries"_s, u"By month"_s}));
        QCOMPARE(row(englishBook.sheets.at(0), 1, u"ABCDE"_s), u"No.|Person|Date|Theme|Note"_s);
        QCOMPARE(row(englishBook.sheets.at(1), 1, u"ABCD"_s), u"Month|Person|Theme|Entries"_s);

        // The output is never the journal the team was read through.
        const Run ontoJournal =
            tool({u"export"_s, u"--team"_s, u"--format"_s, u"csv"_s, u"--all"_s, u"-o"_s, bob.path(), bob.folder()},
                 u"bob-pw"_s);
        QCOMPARE(ontoJournal.code, 2);
        QCOMPARE(bytesOf(bob.path()), bobBefore);
    }

    void joinRecordsAddressWithoutSecret() {
        const QString db = newTeamDatabase();
        QVERIFY(!db.isEmpty());
        const JournalFixture journal;
        const Run joined = join(journal, u"alice"_s, db);
        QVERIFY2(joined.code == 0, qPrintable(joined.err));
        const auto settings =
            journal.rows(u"SELECT Name, Value FROM Settings WHERE Name IN ('JournalId', 'TeamServer') ORDER BY Name"_s);
        QCOMPARE(settings.size(), std::size_t(2));
        const QString id = settings[0][1].toString();
        QCOMPARE(settings[0][0].toString(), u"JournalId"_s);
        QCOMPARE(settings[1][1].toString(), cluster_.uri(u"alice"_s, db));
        QVERIFY(!bytesOf(journal.path()).contains("alice-pw"));
        // Joined again, it keeps its id; with --new-id it gets another.
        QVERIFY(join(journal, u"alice"_s, db).code == 0);
        QCOMPARE(journal.scalar(u"SELECT Value FROM Settings WHERE Name = 'JournalId'"_s).toString(), id);
        QVERIFY(join(journal, u"alice"_s, db, true).code == 0);
        QVERIFY(journal.scalar(u"SELECT Value FROM Settings WHERE Name = 'JournalId'"_s).toString() != id);
    }

    void pushKilledAtRandomThenRepeated() {
        PLAIN_TREE_ONLY();
        const QString db = newTeamDatabase();
        QVERIFY(!db.isEmpty());
        const JournalFixture journal;
        QVERIFY(join(journal, u"alice"_s, db).code == 0);
        const int count = 40000;
        addEntries(journal, count, u"entry"_s);
        const QString before = entriesOf(journal);
        for (int round = 0; round < 8; ++round) {
            QProcess process;
            process.setProcessEnvironment(environment(u"alice-pw"_s));
            process.start(kTool, {u"team"_s, u"push"_s, journal.folder()});
            QVERIFY(process.waitForStarted());
            // Cut wherever it happens to be: connecting, in a batch, between two, or done.
            process.waitForFinished(static_cast<int>(QRandomGenerator::global()->bounded(10, 400)));
            if (process.state() != QProcess::NotRunning) {
                process.kill(); // SIGKILL
                process.waitForFinished();
            }
        }
        const Run last = push(journal, u"alice"_s);
        QVERIFY2(last.code == 0, qPrintable(last.err));
        QCOMPARE(scalar(u"SELECT count(*) || '/' || count(DISTINCT local_id) || '/' || min(local_id) || '/' || "
                        u"max(local_id) FROM velmora.entries"_s,
                        db),
                 u"%1/%1/1/%1"_s.arg(count));
        const Run check = push(journal, u"alice"_s);
        QCOMPARE(check.out, u"Pushed 0 entries, 0 themes; %1 already there\n"_s.arg(count));
        QCOMPARE(entriesOf(journal), before);

        // Read back in many batches, each asked for before the last is written: the team's CSV
        // is the local one's, row for row, with the person and the journal added.
        const QString id = journal.scalar(u"SELECT Value FROM Settings WHERE Name = 'JournalId'"_s).toString();
        const Run local = tool({u"export"_s, u"--all"_s, u"--format"_s, u"csv"_s, journal.folder()}, u"alice-pw"_s);
        QVERIFY2(local.code == 0, qPrintable(local.err));
        QStringList expected{u"id,person,date,theme,note,changed,journal"_s};
        for (const QString& line : local.out.split(u"\r\n"_s, Qt::SkipEmptyParts).mid(1)) {
            const QStringList fields = line.split(u',');
            QCOMPARE(fields.size(), 4);
            expected << QStringList{fields[0], u"alice"_s, fields[1], fields[2], fields[3], QString(), id}.join(u',');
        }
        QCOMPARE(expected.size(), 1 + count);
        const Run team =
            tool({u"export"_s, u"--team"_s, u"--all"_s, u"--format"_s, u"csv"_s, journal.folder()}, u"alice-pw"_s);
        QVERIFY2(team.code == 0, qPrintable(team.err));
        QCOMPARE(team.out, expected.join(u"\r\n"_s) + u"\r\n"_s);
    }

    // A push killed after some batches went, before it recorded them: the next one sends from the
    // recorded point, meets entries the server holds among new ones, and adds only the new.
    void pushRecordBehindTheServer() {
        const QString db = newTeamDatabase();
        QVERIFY(!db.isEmpty());
        const JournalFixture journal;
        addEntries(journal, 300, u"entry"_s);
        QVERIFY(join(journal, u"alice"_s, db).code == 0);
        journal.exec(u"UPDATE Settings SET Value = '100' WHERE Name IN ('TeamPushedThrough', 'TeamPushedCount')"_s);
        addEntries(journal, 100, u"later"_s);
        const Run again = push(journal, u"alice"_s);
        QVERIFY2(again.code == 0, qPrintable(again.err));
        QCOMPARE(again.out, u"Pushed 100 entries, 0 themes; 300 already there\n"_s);
        QCOMPARE(scalar(u"SELECT count(*) || '/' || count(DISTINCT local_id) || '/' || max(version) "
                        u"FROM velmora.entries"_s,
                        db),
                 u"400/400/1"_s);
    }

    // Two pushes of one journal at once meet each other's uncommitted rows: each entry is on the
    // server once, and both pushes end well.
    void twoPushesOfOneJournalAtOnce() {
        PLAIN_TREE_ONLY();
        const QString db = newTeamDatabase();
        QVERIFY(!db.isEmpty());
        const JournalFixture journal;
        QVERIFY(join(journal, u"alice"_s, db).code == 0);
        const int count = 30000;
        addEntries(journal, count, u"entry"_s);
        std::array<QProcess, 2> pushes;
        for (QProcess& process : pushes) {
            process.setProcessEnvironment(environment(u"alice-pw"_s));
            process.start(kTool, {u"team"_s, u"push"_s, journal.folder()});
        }
        int added = 0;
        for (QProcess& process : pushes) {
            QVERIFY(process.waitForFinished(120000));
            QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
            const QRegularExpressionMatch counts =
                QRegularExpression(u"^Pushed (\\d+) entr"_s).match(QString::fromUtf8(process.readAllStandardOutput()));
            QVERIFY(counts.hasMatch());
            added += counts.captured(1).toInt();
        }
        // Each entry added by one of them.
        QCOMPARE(added, count);
        QCOMPARE(scalar(u"SELECT count(*) || '/' || count(DISTINCT local_id) || '/' || max(version) "
                        u"FROM velmora.entries"_s,
                        db),
                 u"%1/%1/1"_s.arg(count));
        QCOMPARE(push(journal, u"alice"_s).out, u"Pushed 0 entries, 0 themes; %1 already there\n"_s.arg(count));
    }

    // The counts line in Russian: each count takes its own plural form (one, few, many).
    void pushCountsInRussian() {
        const QString db = newTeamDatabase();
        QVERIFY(!db.isEmpty());
        const JournalFixture journal;
        journal.addTheme(u"Работа"_s);
        journal.addTheme(u"Дом"_s);
        addEntries(journal, 21, u"entry"_s);
        const Run joined = russian({u"team"_s, u"join"_s, cluster_.uri(u"alice"_s, db), journal.folder()}, u"alice"_s);
        QVERIFY2(joined.code == 0, qPrintable(joined.err));
        QCOMPARE(joined.out, u"Отправлена 21 запись, 2 темы; 0 уже было на сервере\n"_s);
        journal.addTheme(u"Отпуск"_s);
        addEntries(journal, 3, u"more"_s);
        const Run pushed = russian({u"team"_s, u"push"_s, journal.folder()}, u"alice"_s);
        QVERIFY2(pushed.code == 0, qPrintable(pushed.err));
        QCOMPARE(pushed.out, u"Отправлены 3 записи, 1 тема; 21 уже была на сервере\n"_s);
    }

    // A journal copied to a second machine: pushed by another person it is refused (the id is the
    // first member's), and the message names the way out; by the same person its differing
    // entries go as versions, and the push says how to tell a copy from an edit.
    void copiedJournal() {
        const QString db = newTeamDatabase();
        QVERIFY(!db.isEmpty());
        const JournalFixture original;
        addEntries(original, 3, u"shared"_s);
        QVERIFY(join(original, u"alice"_s, db).code == 0);
        const JournalFixture copy(false);
        QVERIFY(QFile::copy(original.path(), copy.path()));
        original.exec(u"INSERT INTO Events (Date, Note) VALUES ('2026-12-10', 'written in the original')"_s);
        copy.exec(u"INSERT INTO Events (Date, Note) VALUES ('2026-12-10', 'written in the copy')"_s);
        QVERIFY(push(original, u"alice"_s).code == 0);

        const QByteArray before = bytesOf(copy.path());
        const Run other = join(copy, u"bob"_s, db);
        QCOMPARE(other.code, 1);
        QVERIFY2(other.err.contains(u"for a journal of alice"_s) && other.err.contains(u"--new-id"_s),
                 qPrintable(other.err));
        QCOMPARE(bytesOf(copy.path()), before);

        const Run same = push(copy, u"alice"_s);
        QVERIFY2(same.code == 0, qPrintable(same.err));
        QVERIFY2(
            same.out.startsWith(u"Pushed 0 entries, 0 themes; 3 already there\n1 entry changed since its push"_s) &&
                same.out.contains(u"--new-id"_s),
            qPrintable(same.out));

        const Run own = join(copy, u"bob"_s, db, true);
        QVERIFY2(own.code == 0, qPrintable(own.err));
        QCOMPARE(own.out, u"Pushed 4 entries, 0 themes; 0 already there\n"_s);
        QCOMPARE(scalar(u"SELECT count(*) FROM velmora.entries"_s, db), u"9"_s);
    }

    // The server's copies are compared a range of local ids at a time, through a digest of each
    // range's latest versions: new entries in a range already held are sent, and a range of the
    // same size whose one entry differs is found out, without a hash of every entry fetched.
    // `base` entries are pushed; then `changed` (0: none) has its note changed and `adds` entries
    // are added, and the journal is pushed again.
    void digestRanges_data() {
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("changed");
        QTest::addColumn<int>("adds");
        QTest::addColumn<QString>("counts");
        QTest::newRow("new entries in a range already held")
            << 1500 << 0 << 10 << u"Pushed 10 entries, 0 themes; 1500 already there\n"_s;
        QTest::newRow("new entries across a range's end")
            << 1995 << 0 << 10 << u"Pushed 10 entries, 0 themes; 1995 already there\n"_s;
        QTest::newRow("one changed note among full ranges")
            << 3000 << 1500 << 0 << u"Pushed 0 entries, 0 themes; 2999 already there\n1 entry changed"_s;
        QTest::newRow("a changed note and new entries in one range")
            << 1200 << 1100 << 3 << u"Pushed 3 entries, 0 themes; 1199 already there\n1 entry changed"_s;
    }
    void digestRanges() {
        QFETCH(int, base);
        QFETCH(int, changed);
        QFETCH(int, adds);
        QFETCH(QString, counts);
        const QString db = newTeamDatabase();
        QVERIFY(!db.isEmpty());
        const JournalFixture journal;
        addEntries(journal, base, u"entry"_s);
        QVERIFY(join(journal, u"alice"_s, db).code == 0);
        if (changed > 0) {
            journal.exec(u"UPDATE Events SET Note = Note || '.' WHERE id = %1"_s.arg(changed));
        }
        if (adds > 0) {
            addEntries(journal, adds, u"more"_s);
        }

        const Run pushed = tool({u"team"_s, u"push"_s, u"--verify"_s, journal.folder()}, u"alice-pw"_s);
        QVERIFY2(pushed.code == 0, qPrintable(pushed.err));
        QVERIFY2(pushed.out.startsWith(counts), qPrintable(pushed.out));
        QCOMPARE(scalar(u"SELECT count(*) FROM velmora.entries"_s, db).toInt(), base + adds + (changed > 0 ? 1 : 0));
        // The server's latest version of every entry is the journal's.
        const Run again = push(journal, u"alice"_s);
        QCOMPARE(again.out, u"Pushed 0 entries, 0 themes; %1 already there\n"_s.arg(base + adds));
    }

    // A note changed after its push goes as a new version, and the server keeps both; a theme
    // renamed leaves the entries pushed under it as they were, while a later version carries the
    // new name. Reads show the latest version, marked as changed with when it arrived, in days and
    // times that no session setting of the reader's changes.
    void editsGoAsVersions() {
        const QString db = newTeamDatabase();
        QVERIFY(!db.isEmpty());
        const JournalFixture journal;
        const qint64 work = journal.addTheme(u"Работа"_s);
        journal.exec(u"INSERT INTO Events (Theme, Date, Note) VALUES (%1, '2026-12-14', 'first'), "
                     u"(NULL, '2026-12-15', 'second'), (%1, '2026-12-14', 'third')"_s.arg(work));
        QVERIFY(join(journal, u"alice"_s, db).code == 0);
        const QString id = journal.scalar(u"SELECT Value FROM Settings WHERE Name = 'JournalId'"_s).toString();
        journal.exec(u"UPDATE Events SET Note = 'first, corrected' WHERE id = 1"_s);
        journal.exec(u"UPDATE Themes SET Name = 'Проект' WHERE id = %1"_s.arg(work));

        // A push reads only what came after the last one; the whole journal is compared when
        // asked (and once a day), which finds the change.
        QCOMPARE(push(journal, u"alice"_s).out, u"Pushed 0 entries, 1 theme; 3 already there\n"_s);
        const Run pushed = tool({u"team"_s, u"push"_s, u"--verify"_s, journal.folder()}, u"alice-pw"_s);
        QVERIFY2(pushed.code == 0, qPrintable(pushed.err));
        QVERIFY2(pushed.out.startsWith(u"Pushed 0 entries, 0 themes; 2 already there\n"
                                       u"1 entry changed since its push went as a new version"_s),
                 qPrintable(pushed.out));
        QCOMPARE(scalar(u"SELECT string_agg(e.local_id || '/' || e.version || ':' || e.note || ':' || t.name, ', ' "
                        u"ORDER BY e.local_id, e.version) FROM velmora.entries e "
                        u"JOIN velmora.themes t ON t.id = e.theme_id"_s,
                        db),
                 u"1/1:first:Работа, 1/2:first, corrected:Проект, 3/1:third:Работа"_s);
        QCOMPARE(push(journal, u"alice"_s).out, u"Pushed 0 entries, 0 themes; 3 already there\n"_s);

        for (const QString& setting : {u"DateStyle = 'German, DMY'"_s, u"TimeZone = 'Asia/Tokyo'"_s}) {
            QVERIFY(cluster_.exec(u"ALTER ROLE alice IN DATABASE %1 SET %2"_s.arg(db, setting)).ok);
        }
        const QString changed = scalar(u"SELECT to_char(pushed_at AT TIME ZONE 'UTC', "
                                       u"'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"') FROM velmora.entries WHERE version = 2"_s,
                                       db);
        const QString shown = changed.left(10) + u' ' + changed.mid(11, 5) + u" UTC"_s;
        const Run csv =
            tool({u"export"_s, u"--team"_s, u"--all"_s, u"--format"_s, u"csv"_s, journal.folder()}, u"alice-pw"_s);
        QVERIFY2(csv.code == 0, qPrintable(csv.err));
        QCOMPARE(csv.out, u"id,person,date,theme,note,changed,journal\r\n"
                          u"1,alice,2026-12-14,Проект,\"first, corrected\",%1,%2\r\n"
                          u"3,alice,2026-12-14,Работа,third,,%2\r\n"
                          u"2,alice,2026-12-15,,second,,%2\r\n"_s.arg(changed, id));
        const Run jsonl = tool({u"export"_s, u"--team"_s, u"--day"_s, u"2026-12-14"_s, u"--format"_s, u"jsonl"_s,
                                u"--search"_s, u"corrected"_s, journal.folder()},
                               u"alice-pw"_s);
        QVERIFY2(jsonl.out.endsWith(
                     u"\"note\":\"first, corrected\",\"changed\":\"%1\",\"journal\":\"%2\"}\n"_s.arg(changed, id)),
                 qPrintable(jsonl.out));
        const Run text = tool({u"report"_s, u"--team"_s, u"--all"_s, journal.folder()}, u"alice-pw"_s);
        QVERIFY2(text.out.contains(u"- Проект: first, corrected (изменено %1)\n- Работа: third\n"_s.arg(shown)),
                 qPrintable(text.out));
        const Run english =
            tool({u"report"_s, u"--team"_s, u"--all"_s, u"--lang"_s, u"en"_s, journal.folder()}, u"alice-pw"_s);
        QVERIFY2(english.out.contains(u"first, corrected (changed %1)\n"_s.arg(shown)), qPrintable(english.out));
        const Run page =
            tool({u"export"_s, u"--team"_s, u"--all"_s, u"--format"_s, u"html"_s, journal.folder()}, u"alice-pw"_s);
        QVERIFY2(page.out.contains(u"first, corrected</div><div class=\"changed\">изменено %1</div></li>"_s.arg(shown)),
                 qPrintable(page.out));
        QCOMPARE(page.out.count(u"class=\"changed\""_s), 1);
    }

    // Only the latest version of each entry is read, where that version puts it: an entry moved
    // to another day, or from no day to one and back, shows once, at its latest place.
    void readsShowLatestVersionInItsPlace() {
        const QString db = newTeamDatabase();
        QVERIFY(!db.isEmpty());
        const JournalFixture journal;
        journal.exec(u"INSERT INTO Events (Date, Note) VALUES ('2026-12-14', 'one'), (NULL, 'two'), "
                     u"('2026-12-15', 'three'), (NULL, 'four')"_s);
        QVERIFY(join(journal, u"alice"_s, db).code == 0);
        const QString id = journal.scalar(u"SELECT Value FROM Settings WHERE Name = 'JournalId'"_s).toString();
        const auto verify = [&] {
            const Run pushed = tool({u"team"_s, u"push"_s, u"--verify"_s, journal.folder()}, u"alice-pw"_s);
            QVERIFY2(pushed.code == 0, qPrintable(pushed.err));
        };
        journal.exec(u"UPDATE Events SET Date = '2026-12-16', Note = 'one moved' WHERE id = 1"_s);
        journal.exec(u"UPDATE Events SET Date = '2026-12-13', Note = 'two dated' WHERE id = 2"_s);
        verify();
        journal.exec(u"UPDATE Events SET Note = 'one again' WHERE id = 1"_s);
        journal.exec(u"UPDATE Events SET Date = NULL WHERE id = 3"_s);
        verify();
        QCOMPARE(scalar(u"SELECT string_agg(local_id || '/' || version, ',' ORDER BY local_id, version) "
                        u"FROM velmora.entries"_s,
                        db),
                 u"1/1,1/2,1/3,2/1,2/2,3/1,3/2,4/1"_s);
        const auto changed = [&](int localId) {
            return scalar(u"SELECT to_char(max(pushed_at) AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"') "
                          u"FROM velmora.entries WHERE local_id = %1"_s.arg(localId),
                          db);
        };
        const QString dated = u"2,alice,2026-12-13,,two dated,%1,%4\r\n1,alice,2026-12-16,,one again,%2,%4\r\n"_s;
        const QString undated = u"3,alice,,,three,%3,%4\r\n4,alice,,,four,,%4\r\n"_s;
        const QString header = u"id,person,date,theme,note,changed,journal\r\n"_s;
        const Run all =
            tool({u"export"_s, u"--team"_s, u"--all"_s, u"--format"_s, u"csv"_s, journal.folder()}, u"alice-pw"_s);
        QVERIFY2(all.code == 0, qPrintable(all.err));
        QCOMPARE(all.out, (header + dated + undated).arg(changed(2), changed(1), changed(3), id));
        const Run month = tool({u"export"_s, u"--team"_s, u"--month"_s, u"2026-12"_s, u"--format"_s, u"csv"_s,
                                u"--person"_s, u"alice"_s, journal.folder()},
                               u"alice-pw"_s);
        QVERIFY2(month.code == 0, qPrintable(month.err));
        QCOMPARE(month.out, (header + dated).arg(changed(2), changed(1), id));
    }

    // A journal restored from an older backup gives out again the ids of entries made after that
    // backup, which the server holds: the new entries are pushed beside them, under keys of their
    // own, and the older entries' history stays as it was.
    void restoredJournalKeepsNewEntriesApart() {
        const QString db = newTeamDatabase();
        QVERIFY(!db.isEmpty());
        const JournalFixture journal;
        addEntries(journal, 5, u"before"_s);
        QVERIFY(join(journal, u"alice"_s, db).code == 0);
        // As a restore of a backup holding the first three entries leaves the journal, with the
        // restore recorded; its sequence, as an older restore left it, gives ids 4 and 5 again.
        journal.exec(u"DELETE FROM Events WHERE id > 3"_s);
        journal.exec(u"UPDATE sqlite_sequence SET seq = 3 WHERE name = 'Events'"_s);
        velmora::store::writeSettings(journal.path(), {{u"RestoredAt"_s, u"2026-12-17T22:45:00Z"_s},
                                                       {u"RestoredMaxEventId"_s, u"3"_s},
                                                       {u"RestoredOverMaxEventId"_s, u"5"_s},
                                                       {u"RestoredOverMaxThemeId"_s, u"0"_s}});
        addEntries(journal, 2, u"after"_s);

        const Run pushed = push(journal, u"alice"_s);
        QVERIFY2(pushed.code == 0, qPrintable(pushed.err));
        QCOMPARE(pushed.out, u"Pushed 2 entries, 0 themes; 3 already there\n"_s);
        QCOMPARE(scalar(u"SELECT string_agg(local_id || '/' || version || ':' || note, ', ' "
                        u"ORDER BY local_id, lineage) FROM velmora.entries WHERE local_id > 3"_s,
                        db),
                 u"4/1:before 4, 4/1:after 1, 5/1:before 5, 5/1:after 2"_s);
        QCOMPARE(push(journal, u"alice"_s).out, u"Pushed 0 entries, 0 themes; 5 already there\n"_s);
        const Run csv =
            tool({u"export"_s, u"--team"_s, u"--all"_s, u"--format"_s, u"csv"_s, journal.folder()}, u"alice-pw"_s);
        QCOMPARE(csv.out.count(u"\r\n"_s), 1 + 7);
    }

    // A team made by the first release of the team journal, with a member's rows in another's
    // journal (which that release let through): 'team create' upgrades it in place, keeping
    // every entry, theme and member, and the journals' own pushes go on from where they were.
    void upgradeFirstRelease() {
        const QString db = u"firstrelease"_s;
        QVERIFY(cluster_.exec(u"CREATE DATABASE %1 OWNER keeper ENCODING 'UTF8' TEMPLATE template0"_s.arg(db)).ok);
        QFile schema(QString::fromUtf8(VELMORA_FIRST_TEAM_SCHEMA));
        QVERIFY(schema.open(QIODevice::ReadOnly));
        {
            PgSession keeper(cluster_.conninfo(u"keeper"_s, db, u"keeper-pw"_s));
            const PgReply made = keeper.exec(QString::fromUtf8(schema.readAll()));
            QVERIFY2(made.ok, qPrintable(made.error));
        }
        const QString aliceId = u"00000000-0000-4000-8000-00000000a11c"_s;
        const QString bobId = u"00000000-0000-4000-8000-0000000000b0"_s;
        const QString columns =
            u"INSERT INTO velmora.entries (journal_id, local_id, day, theme_id, local_theme, note, content_hash) "_s;
        {
            PgSession alice(cluster_.conninfo(u"alice"_s, db, u"alice-pw"_s));
            for (const QString& sql :
                 {u"INSERT INTO velmora.themes (name) VALUES ('Работа')"_s,
                  columns +
                      u"SELECT '%1', 1, '2026-12-01', id, 1, 'a1', sha256('v1') FROM velmora.themes"_s.arg(aliceId),
                  columns + u"VALUES ('%1', 2, '2026-12-02', NULL, NULL, 'a2', sha256('v1'))"_s.arg(aliceId),
                  columns + u"SELECT '%1', 3, NULL, id, 1, 'a3', sha256('v1') FROM velmora.themes"_s.arg(aliceId)}) {
                const PgReply reply = alice.exec(sql);
                QVERIFY2(reply.ok, qPrintable(reply.error));
            }
            PgSession bob(cluster_.conninfo(u"bob"_s, db, u"bob-pw"_s));
            for (const QString& sql :
                 {columns + u"SELECT '%1', g, NULL, NULL, NULL, 'in alice''s way', sha256('x') "
                            u"FROM generate_series(4, 10) g"_s.arg(aliceId),
                  columns + u"VALUES ('%1', 1, '2026-12-03', NULL, NULL, 'b1', sha256('v1'))"_s.arg(bobId)}) {
                const PgReply reply = bob.exec(sql);
                QVERIFY2(reply.ok, qPrintable(reply.error));
            }
        }
        const QString everything = u"SELECT string_agg(concat_ws('|', journal_id, local_id, author, day, theme_id, "
                                   u"local_theme, note, pushed_at), ',' ORDER BY journal_id, local_id, author) || "
                                   u"(SELECT string_agg(id || name || added_by || added_at, ',') FROM velmora.themes) "
                                   u"FROM velmora.entries"_s;
        const QString before = scalar(everything, db);

        const Run upgraded = tool({u"team"_s, u"create"_s, cluster_.uri(u"keeper"_s, db)}, u"keeper-pw"_s);
        QVERIFY2(upgraded.code == 0, qPrintable(upgraded.err));
        QCOMPARE(scalar(everything, db), before);
        QCOMPARE(
            scalar(u"SELECT string_agg(journal_id || '=' || owner, ',' ORDER BY owner) FROM velmora.journals"_s, db),
            aliceId + u"=alice,"_s + bobId + u"=bob"_s);
        QCOMPARE(scalar(u"SELECT string_agg(DISTINCT lineage, ',') FROM velmora.entries WHERE author = 'bob' "
                        u"AND journal_id = '%1'"_s.arg(aliceId),
                        db),
                 u"moved from bob"_s);
        QCOMPARE(scalar(u"SELECT string_agg(r.rolname, ',' ORDER BY r.rolname) FROM pg_auth_members m "
                        u"JOIN pg_roles r ON r.oid = m.member WHERE m.roleid = 'velmora_team'::regrole "
                        u"AND r.rolname IN ('alice', 'bob', 'mallory')"_s,
                        db),
                 u"alice,bob,mallory"_s);
        QCOMPARE(
            scalar(u"SELECT string_agg(DISTINCT tableowner, ',') FROM pg_tables WHERE schemaname = 'velmora'"_s, db),
            u"velmora_keeper"_s);
        QCOMPARE(scalar(kEntriesIndexes, db), u"entries_changed,entries_in_order,entries_pkey"_s);

        // Alice's journal, as it was when it pushed, and one entry more.
        const JournalFixture journal;
        const qint64 work = journal.addTheme(u"Работа"_s);
        journal.exec(u"INSERT INTO Events (Theme, Date, Note) VALUES (%1, '2026-12-01', 'a1'), "
                     u"(NULL, '2026-12-02', 'a2'), (%1, NULL, 'a3'), (NULL, '2026-12-04', 'a4')"_s.arg(work));
        velmora::store::writeSettings(journal.path(),
                                      {{u"TeamServer"_s, cluster_.uri(u"alice"_s, db)}, {u"JournalId"_s, aliceId}});
        const Run pushed = push(journal, u"alice"_s);
        QVERIFY2(pushed.code == 0, qPrintable(pushed.err));
        QCOMPARE(pushed.out, u"Pushed 1 entry, 0 themes; 3 already there\n"_s);
        const PgReply refused =
            PgSession(cluster_.conninfo(u"keeper"_s, db, u"keeper-pw"_s)).exec(u"DELETE FROM velmora.entries"_s);
        QVERIFY(!refused.ok);
    }

    // Asking for a person the team does not have is a mistake to be told, not an empty report.
    void unknownPerson() {
        const QString db = newTeamDatabase();
        QVERIFY(!db.isEmpty());
        const JournalFixture journal;
        addEntries(journal, 1, u"entry"_s);
        QVERIFY(join(journal, u"alice"_s, db).code == 0);
        const Run report =
            tool({u"report"_s, u"--team"_s, u"--all"_s, u"--person"_s, u"Alice"_s, journal.folder()}, u"alice-pw"_s);
        QCOMPARE(report.code, 2);
        QVERIFY2(report.err.contains(u"no person «Alice»"_s), qPrintable(report.err));
        QVERIFY(report.out.isEmpty());
    }

    void unstorableEntriesReportedOthersPushed() {
        const QString db = newTeamDatabase();
        QVERIFY(!db.isEmpty());
        const JournalFixture journal;
        journal.exec(u"INSERT INTO Events (Date, Note) VALUES ('2026-12-01', 'fine'), "
                     u"('2026-12-02', 'nul ' || char(0) || ' inside'), ('0000-01-01', 'year zero'), "
                     u"('2026-12-03', 'also fine')"_s);
        journal.addTheme(u"bad "_s + QChar(0xD800));
        const Run joined = join(journal, u"alice"_s, db);
        QCOMPARE(joined.code, 1);
        QCOMPARE(joined.out, u"Pushed 2 entries, 0 themes; 0 already there\n"_s);
        QVERIFY2(joined.err.contains(u"local ids 2, 3)"_s), qPrintable(joined.err));
        QVERIFY2(joined.err.contains(u"1 theme was not pushed"_s), qPrintable(joined.err));
        // Said once: the next pushes skip them without failing, until another such entry comes.
        const Run again = push(journal, u"alice"_s);
        QVERIFY2(again.code == 0 && again.err.isEmpty(), qPrintable(again.err));
        journal.exec(u"INSERT INTO Events (Date, Note) VALUES ('2026-12-04', 'nul ' || char(0))"_s);
        const Run more = push(journal, u"alice"_s);
        QCOMPARE(more.code, 1);
        QVERIFY2(more.err.contains(u"(local id 5)"_s) && !more.err.contains(u"theme"_s), qPrintable(more.err));
    }

    // A timer's push that fails on what only a person can mend stops the timer's pushes until a
    // push by hand succeeds; one that fails on the way (no server there) is tried again next
    // time. 'team status' says how the last push went and what is not yet on the server.
    void timerAfterFailure_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("held");
        QTest::newRow("wrong password") << u"password"_s << true;
        QTest::newRow("no longer a member") << u"member"_s << true;
        QTest::newRow("journal id of another's") << u"conflict"_s << true;
        QTest::newRow("no server there") << u"network"_s << false;
    }
    void timerAfterFailure() {
        QFETCH(QString, how);
        QFETCH(bool, held);
        const QString db = newTeamDatabase();
        QVERIFY(!db.isEmpty());
        const JournalFixture journal;
        addEntries(journal, 3, u"entry"_s);
        QVERIFY(join(journal, u"alice"_s, db).code == 0);
        const auto status = [&] { return tool({u"team"_s, u"status"_s, journal.folder()}, QString()); };
        const Run fine = status();
        QCOMPARE(fine.code, 0);
        QVERIFY2(fine.out.contains(u", succeeded\n"_s) && fine.out.endsWith(u"Entries not yet on the server: 0\n"_s),
                 qPrintable(fine.out));
        addEntries(journal, 2, u"later"_s);
        QVERIFY(status().out.endsWith(u"Entries not yet on the server: 2\n"_s));

        QString password = u"alice-pw"_s;
        const QString address = journal.scalar(u"SELECT Value FROM Settings WHERE Name = 'TeamServer'"_s).toString();
        const QString id = journal.scalar(u"SELECT Value FROM Settings WHERE Name = 'JournalId'"_s).toString();
        if (how == u"password"_s) {
            password = u"wrong"_s;
        } else if (how == u"member"_s) {
            velmora::store::writeSettings(journal.path(), {{u"TeamServer"_s, cluster_.uri(u"outsider"_s, db)}});
            password = u"outsider-pw"_s;
        } else if (how == u"conflict"_s) {
            const JournalFixture bobJournal;
            QVERIFY(join(bobJournal, u"bob"_s, db).code == 0);
            velmora::store::writeSettings(
                journal.path(),
                {{u"JournalId"_s,
                  bobJournal.scalar(u"SELECT Value FROM Settings WHERE Name = 'JournalId'"_s).toString()}});
        } else {
            velmora::store::writeSettings(
                journal.path(), {{u"TeamServer"_s, u"postgresql:///team?host=/nonexistent/folder&user=alice"_s}});
        }
        const QStringList timerPush{u"team"_s, u"push"_s, u"--timer"_s, journal.folder()};
        const Run failed = tool(timerPush, password);
        QCOMPARE(failed.code, 1);
        const Run afterFailure = status();
        QCOMPARE(afterFailure.code, 1);
        QVERIFY2(afterFailure.out.contains(u", failed: "_s) && afterFailure.out.contains(u"Timer: stopped"_s) == held &&
                     afterFailure.out.endsWith(u"Entries not yet on the server: 2\n"_s),
                 qPrintable(afterFailure.out));

        // Mended, the timer pushes again only once a person has pushed by hand.
        velmora::store::writeSettings(journal.path(), {{u"TeamServer"_s, address}, {u"JournalId"_s, id}});
        const QString before = scalar(u"SELECT count(*) FROM velmora.entries"_s, db);
        const Run skipped = tool(timerPush, u"alice-pw"_s);
        QCOMPARE(skipped.code, 0);
        QCOMPARE(scalar(u"SELECT count(*) FROM velmora.entries"_s, db) == before, held);
        if (held) {
            QVERIFY2(skipped.err.contains(u"run by hand"_s), qPrintable(skipped.err));
            QVERIFY(push(journal, u"alice"_s).code == 0);
            QVERIFY(tool(timerPush, u"alice-pw"_s).code == 0);
        }
        const Run mended = status();
        QCOMPARE(mended.code, 0);
        QVERIFY2(!mended.out.contains(u"Timer: stopped"_s) &&
                     mended.out.endsWith(u"Entries not yet on the server: 0\n"_s),
                 qPrintable(mended.out));
    }

    // A timer's push tells the desktop when pushes start failing, once, and when they work again,
    // through the session's notification service (here a stand-in on a private bus).
    void timerNotifies() {
        if (QStandardPaths::findExecutable(u"dbus-daemon"_s).isEmpty()) {
            QSKIP("dbus-daemon is not installed, so no session bus can be made");
        }
        QProcess bus;
        bus.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
        QVERIFY(bus.waitForStarted());
        QVERIFY(bus.waitForReadyRead(20000));
        const QString address = QString::fromUtf8(bus.readLine()).trimmed();
        const auto stopBus = qScopeGuard([&bus] {
            bus.kill();
            bus.waitForFinished();
        });
        QProcessEnvironment env = environment(u"alice-pw"_s);
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, address);
        QProcess notifier;
        notifier.setProcessEnvironment(env);
        notifier.start(QString::fromUtf8(VELMORA_FAKE_NOTIFIER), QStringList());
        const auto stopNotifier = qScopeGuard([&notifier] {
            notifier.kill();
            notifier.waitForFinished();
        });
        QVERIFY(notifier.waitForReadyRead(20000));
        QCOMPARE(notifier.readLine(), QByteArray("ready\n"));

        const QString db = newTeamDatabase();
        QVERIFY(!db.isEmpty());
        const JournalFixture journal;
        addEntries(journal, 2, u"entry"_s);
        QVERIFY(join(journal, u"alice"_s, db).code == 0);
        const QString server = journal.scalar(u"SELECT Value FROM Settings WHERE Name = 'TeamServer'"_s).toString();
        const auto timerPush = [&] {
            return velmora::test::run(kTool, {u"team"_s, u"push"_s, u"--timer"_s, journal.folder()}, env, 300000);
        };
        const auto notified = [&notifier] {
            notifier.waitForReadyRead(2000);
            return QString::fromUtf8(notifier.readAll());
        };
        velmora::store::writeSettings(journal.path(),
                                      {{u"TeamServer"_s, u"postgresql:///team?host=/nonexistent/folder&user=alice"_s}});
        QCOMPARE(timerPush().code, 1);
        const QString failing = notified();
        QVERIFY2(failing.startsWith(u"The journal is not reaching the team server|Cannot connect"_s) &&
                     failing.count(u'\n') == 1,
                 qPrintable(failing));
        QCOMPARE(timerPush().code, 1);
        QCOMPARE(notified(), QString());
        velmora::store::writeSettings(journal.path(), {{u"TeamServer"_s, server}});
        QCOMPARE(timerPush().code, 0);
        QCOMPARE(notified(),
                 u"The journal reaches the team server again|Pushed 0 entries, 0 themes; 2 already there\n"_s);
        QCOMPARE(timerPush().code, 0);
        QCOMPARE(notified(), QString());
    }

    // What a member, the database's owner or an outsider may try against the team. Each is refused,
    // leaves the team as it was, and every member's next push (a new entry and a new theme each)
    // goes through. %ALICE% and %BOB% stand for the members' journal ids.
    void rightsOfMembers_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("sql");
        const auto row = [](const char* name, const char* role, const QString& sql) {
            QTest::newRow(name) << QString::fromLatin1(role) << sql;
        };
        row("insert an entry as another", "alice",
            u"INSERT INTO velmora.entries (journal_id, local_id, content_hash, author) "
            u"VALUES ('%ALICE%', 900000, sha256('x'), 'bob')"_s);
        row("insert into another's journal ahead of its pushes", "bob",
            u"INSERT INTO velmora.entries (journal_id, local_id, note, content_hash) "
            u"SELECT '%ALICE%', g, 'not alice''s', sha256('x') FROM (SELECT max(local_id) AS last FROM velmora.entries "
            u"WHERE journal_id = '%ALICE%') held, generate_series(held.last + 1, held.last + 10000) g"_s);
        row("a version over another's entry", "bob",
            u"INSERT INTO velmora.entries (journal_id, local_id, version, note, content_hash) "
            u"VALUES ('%ALICE%', 1, 2, 'not alice''s', sha256('x'))"_s);
        row("claim another's journal", "bob", u"INSERT INTO velmora.journals (journal_id) VALUES ('%ALICE%')"_s);
        row("register a journal for another", "bob",
            u"INSERT INTO velmora.journals (journal_id, owner) "
            u"VALUES ('00000000-0000-4000-8000-0000000000b0', 'alice')"_s);
        // Every id past the themes there, so the next theme a push adds needs one of them.
        row("theme ids a later push needs", "bob",
            u"INSERT INTO velmora.themes (id, name) OVERRIDING SYSTEM VALUE "
            u"SELECT g, 'taken ' || g FROM generate_series((SELECT max(id) + 1 FROM velmora.themes), "
            u"(SELECT max(id) + 100000 FROM velmora.themes)) g"_s);
        row("insert a theme as another", "alice", u"INSERT INTO velmora.themes (name, added_by) VALUES ('x', 'bob')"_s);
        row("an entry under a theme the team does not have", "bob",
            u"INSERT INTO velmora.entries (journal_id, local_id, theme_id, content_hash) "
            u"VALUES ('%BOB%', 900000, 999999, sha256('x'))"_s);
        row("choose when an entry arrived", "bob",
            u"INSERT INTO velmora.entries (journal_id, local_id, content_hash, pushed_at) "
            u"VALUES ('%BOB%', 900000, sha256('x'), '2000-01-01')"_s);
        row("past row security: into another's journal", "mallory",
            u"INSERT INTO velmora.entries (journal_id, local_id, content_hash) VALUES ('%ALICE%', 900000, sha256('x'))"_s);
        row("past row security: as another", "mallory",
            u"INSERT INTO velmora.journals (journal_id) VALUES ('00000000-0000-4000-8000-0000000000a0'); "
            u"INSERT INTO velmora.entries (journal_id, local_id, content_hash, author) "
            u"VALUES ('00000000-0000-4000-8000-0000000000a0', 1, sha256('x'), 'alice')"_s);
        row("update an entry", "alice", u"UPDATE velmora.entries SET note = 'changed'"_s);
        row("update own entry", "bob", u"UPDATE velmora.entries SET note = 'changed' WHERE author = 'bob'"_s);
        row("update a theme", "alice", u"UPDATE velmora.themes SET name = 'changed'"_s);
        row("delete an entry", "bob", u"DELETE FROM velmora.entries"_s);
        row("delete a theme", "bob", u"DELETE FROM velmora.themes"_s);
        row("delete a journal", "bob", u"DELETE FROM velmora.journals"_s);
        row("truncate", "alice", u"TRUNCATE velmora.entries"_s);
        row("owner updates", "keeper", u"UPDATE velmora.entries SET note = 'changed'"_s);
        row("owner deletes", "keeper", u"DELETE FROM velmora.entries"_s);
        row("owner truncates", "keeper", u"TRUNCATE velmora.entries CASCADE"_s);
        row("owner turns the trigger off", "keeper", u"ALTER TABLE velmora.entries DISABLE TRIGGER entries_only_add"_s);
        row("owner turns row security off", "keeper", u"ALTER TABLE velmora.entries NO FORCE ROW LEVEL SECURITY"_s);
        row("owner drops the table", "keeper", u"DROP TABLE velmora.entries CASCADE"_s);
        row("owner acts as the tables' owner", "keeper",
            u"SET ROLE velmora_keeper; UPDATE velmora.entries SET note = 'changed'"_s);
        row("owner takes the schema", "keeper", u"ALTER SCHEMA velmora RENAME TO other"_s);
        row("member replaces the check", "alice",
            u"CREATE OR REPLACE FUNCTION velmora.check_entries() RETURNS trigger LANGUAGE plpgsql "
            u"AS $$ BEGIN RETURN NULL; END $$"_s);
        row("outsider reads", "outsider", u"SELECT count(*) FROM velmora.entries"_s);
    }

private:
    // The rows share one team: every refusal leaves it as it was (each row checks that), and a team
    // per row cost most of this suite's time. Rows keep their own ids apart from what pushes add.
    struct RightsTeam {
        QString db;
        std::unique_ptr<JournalFixture> alice, bob, aliceSpare;
        int row = 0;
    };
    RightsTeam rights_;

    bool openRightsTeam() {
        if (!rights_.db.isEmpty()) {
            return true;
        }
        rights_.db = newTeamDatabase();
        if (rights_.db.isEmpty()) {
            return false;
        }
        rights_.alice = std::make_unique<JournalFixture>();
        rights_.alice->addTheme(u"Theme"_s);
        addEntries(*rights_.alice, 2, u"alice"_s, u"1"_s);
        rights_.bob = std::make_unique<JournalFixture>();
        addEntries(*rights_.bob, 2, u"bob"_s);
        // Alice's second journal, never pushed again: she adds to it by hand to show the refusals
        // were the rules', without the server then holding entries her pushed journal lacks.
        rights_.aliceSpare = std::make_unique<JournalFixture>();
        addEntries(*rights_.aliceSpare, 1, u"spare"_s);
        return join(*rights_.alice, u"alice"_s, rights_.db).code == 0 &&
               join(*rights_.bob, u"bob"_s, rights_.db).code == 0 &&
               join(*rights_.aliceSpare, u"alice"_s, rights_.db).code == 0;
    }

private slots:
    void rightsOfMembers() {
        PLAIN_TREE_ONLY();
        QFETCH(QString, role);
        QFETCH(QString, sql);
        QVERIFY(openRightsTeam());
        const QString db = rights_.db;
        const JournalFixture& aliceJournal = *rights_.alice;
        const JournalFixture& bobJournal = *rights_.bob;
        const int row = ++rights_.row;
        const auto idOf = [](const JournalFixture& journal) {
            return journal.scalar(u"SELECT Value FROM Settings WHERE Name = 'JournalId'"_s).toString();
        };
        sql.replace(u"%ALICE%"_s, idOf(aliceJournal)).replace(u"%BOB%"_s, idOf(bobJournal));
        const QString everything =
            u"SELECT string_agg(concat_ws('|', journal_id, lineage, local_id, version, author, day, theme_id, note, "
            u"content_hash, pushed_at), ',' ORDER BY author, journal_id, local_id) || (SELECT string_agg(id || name "
            u"|| added_by, ',' ORDER BY id) FROM velmora.themes) || (SELECT string_agg(journal_id || owner, ',' "
            u"ORDER BY journal_id) FROM velmora.journals) FROM velmora.entries"_s;
        const QString before = scalar(everything, db);

        PgSession session(cluster_.conninfo(role, db, role + u"-pw"_s));
        if (role == u"outsider"_s) {
            // Not even let in: the team's database is its members'.
            QVERIFY2(!session.isOpen() && session.openError().contains(u"CONNECT"_s), qPrintable(session.openError()));
        } else {
            QVERIFY2(session.isOpen(), qPrintable(session.openError()));
            const PgReply reply = session.exec(sql);
            QVERIFY2(!reply.ok, qPrintable(u"allowed: "_s + sql));
        }
        QCOMPARE(scalar(everything, db), before);
        QCOMPARE(scalar(u"SELECT count(*) FROM pg_auth_members WHERE roleid = 'velmora_keeper'::regrole"_s, db),
                 u"0"_s);
        // Every member's next push goes through, its new theme included.
        for (const auto& [member, journal] : {std::pair{u"alice"_s, &aliceJournal}, std::pair{u"bob"_s, &bobJournal}}) {
            journal->addTheme(u"New %1 %2"_s.arg(member).arg(row));
            journal->exec(
                u"INSERT INTO Events (Theme, Date, Note) SELECT max(id), '2026-12-20', 'later' FROM Themes"_s);
            const Run pushed = push(*journal, member);
            QVERIFY2(pushed.code == 0, qPrintable(pushed.err));
            QVERIFY2(pushed.out.startsWith(u"Pushed 1 entry, 1 theme;"_s), qPrintable(pushed.out));
        }
        // The same member may add to its own journal and read everyone's: the refusal was the rule's.
        if (role == u"alice"_s) {
            const QString count = session.exec(u"SELECT count(*) FROM velmora.entries"_s).scalar();
            QVERIFY(session
                        .exec(u"INSERT INTO velmora.entries (journal_id, local_id, content_hash) VALUES ('%1', %2, "
                              u"sha256('x'))"_s.arg(idOf(*rights_.aliceSpare))
                                  .arg(100 + row))
                        .ok);
            QCOMPARE(session.exec(u"SELECT count(*) FROM velmora.entries"_s).scalar(),
                     QString::number(count.toInt() + 1));
        }
    }

    // A role outside the team is told so, and what to ask for, in its language; nothing is sent.
    void notAMember() {
        const QString db = newTeamDatabase();
        QVERIFY(!db.isEmpty());
        const JournalFixture journal;
        addEntries(journal, 2, u"entry"_s);
        const QByteArray before = bytesOf(journal.path());
        const Run joined = join(journal, u"outsider"_s, db);
        QCOMPARE(joined.code, 1);
        QVERIFY2(joined.err.contains(u"You are not a member of the team on this server"_s) &&
                     joined.err.contains(u"GRANT velmora_team TO outsider;"_s),
                 qPrintable(joined.err));
        // Refused, so not joined: no timer pushes to a server that will not have it.
        QCOMPARE(bytesOf(journal.path()), before);
        // A journal that joined while its person was a member, who no longer is.
        velmora::store::writeSettings(journal.path(), {{u"TeamServer"_s, cluster_.uri(u"outsider"_s, db)},
                                                       {u"JournalId"_s, u"00000000-0000-4000-8000-0000000000c0"_s}});
        const Run pushed = russian({u"team"_s, u"push"_s, journal.folder()}, u"outsider"_s);
        QCOMPARE(pushed.code, 1);
        QVERIFY2(pushed.err.contains(u"Вы не участник команды на этом сервере"_s) &&
                     pushed.err.contains(u"GRANT velmora_team TO outsider;"_s),
                 qPrintable(pushed.err));
        const Run report = tool({u"report"_s, u"--team"_s, u"--all"_s, journal.folder()}, u"outsider-pw"_s);
        QCOMPARE(report.code, 1);
        QVERIFY2(report.err.contains(u"not a member of the team"_s), qPrintable(report.err));
        QCOMPARE(scalar(u"SELECT count(*) FROM velmora.entries"_s, db), u"0"_s);
    }

    void wrongPassword() {
        const QString db = newTeamDatabase();
        QVERIFY(!db.isEmpty());
        const JournalFixture journal;
        addEntries(journal, 3, u"entry"_s);
        const QByteArray before = bytesOf(journal.path());
        const Run joined =
            tool({u"team"_s, u"join"_s, cluster_.uri(u"alice"_s, db), journal.folder()}, u"Wr0ng-Pa55word"_s);
        QCOMPARE(joined.code, 1);
        QVERIFY2(joined.err.contains(u"password authentication failed"_s), qPrintable(joined.err));
        QVERIFY(!(joined.out + joined.err).contains(u"Wr0ng-Pa55word"_s));
        QCOMPARE(scalar(u"SELECT count(*) FROM velmora.entries"_s, db), u"0"_s);
        // The server's reason once, however many ways libpq tried.
        QCOMPARE(joined.err.count(u"password authentication failed"_s), 1);
        // Not joined: the journal is as it was, and joins with the right password.
        QCOMPARE(bytesOf(journal.path()), before);
        QCOMPARE(join(journal, u"alice"_s, db).out, u"Pushed 3 entries, 0 themes; 0 already there\n"_s);
    }

    void serverStoppedInTheMiddle() {
        PLAIN_TREE_ONLY();
        const QString db = newTeamDatabase();
        QVERIFY(!db.isEmpty());
        const JournalFixture journal;
        QVERIFY(join(journal, u"alice"_s, db).code == 0);
        journal.addTheme(u"Theme"_s);
        addEntries(journal, 3000, u"entry"_s, u"1"_s);
        const QString before = entriesOf(journal);

        // A lock that lets the push read but holds its first batch of entries, so it is surely
        // in the middle when the server goes.
        PgSession holder(cluster_.conninfo(u"postgres"_s, db));
        QVERIFY(holder.exec(u"BEGIN"_s).ok);
        QVERIFY(holder.exec(u"LOCK TABLE velmora.entries IN SHARE MODE"_s).ok);
        QProcess process;
        process.setProcessEnvironment(environment(u"alice-pw"_s));
        process.start(kTool, {u"team"_s, u"push"_s, journal.folder()});
        QVERIFY(process.waitForStarted());
        const QDeadlineTimer deadline(60000);
        bool waiting = false;
        while (!waiting && !deadline.hasExpired() && process.state() == QProcess::Running) {
            waiting = scalar(u"SELECT count(*) FROM pg_stat_activity WHERE application_name = 'velmora-journal' "
                             u"AND wait_event_type = 'Lock'"_s,
                             db) == u"1"_s;
            if (!waiting) {
                QTest::qWait(20);
            }
        }
        QVERIFY2(waiting, qPrintable(u"the push never reached the held lock: "_s +
                                     QString::fromUtf8(process.readAllStandardError())));
        QVERIFY(cluster_.stop());
        QVERIFY(process.waitForFinished(60000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY(cluster_.restart());
        QCOMPARE(process.exitCode(), 1);
        QVERIFY2(err.contains(u"Lost the connection to the team server"_s), qPrintable(err));
        QCOMPARE(entriesOf(journal), before);
        // Only the themes' batch was committed; the next push sends the rest.
        QCOMPARE(scalar(u"SELECT count(*) FROM velmora.entries"_s, db), u"0"_s);
        const Run again = push(journal, u"alice"_s);
        QCOMPARE(again.out, u"Pushed 3000 entries, 0 themes; 0 already there\n"_s);
    }

    void unreachableServer() {
        const JournalFixture journal;
        addEntries(journal, 2, u"entry"_s);
        const QByteArray before = bytesOf(journal.path());
        const Run joined =
            tool({u"team"_s, u"join"_s, u"postgresql:///team?host=/nonexistent/folder&user=alice"_s, journal.folder()},
                 u"alice-pw"_s);
        QCOMPARE(joined.code, 1);
        QVERIFY2(joined.err.contains(u"Cannot connect to the team server"_s), qPrintable(joined.err));
        // Not joined: no timer goes on pushing to an address that never worked.
        QCOMPARE(bytesOf(journal.path()), before);
    }
};

} // namespace

QTEST_GUILESS_MAIN(TestTeamServer)
#include "tst_teamserver.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The team journal against a real PostgreSQL server: pushes from two journals, pushes repeated or
// cut short, a server that goes away, wrong passwords, and members who try what they may not.
#include "support/journalfixture.h"
#include "support/pgcluster.h"
#include "support/processrun.h"
#include "support/xlsxreadback.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace {

using velmora::test::JournalFixture;
using velmora::test::PgCluster;
using velmora::test::PgReply;
using velmora::test::PgSession;
using velmora::test::Run;

const QString kTool = QString::fromUtf8(VELMORA_JOURNAL_TOOL);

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
             }) {
            const PgReply reply = cluster_.exec(sql);
            QVERIFY2(reply.ok, qPrintable(reply.error));
        }
        QVERIFY(!newTeamDatabase().isEmpty()); // makes the group role the members are granted
        const PgReply granted = cluster_.exec(u"GRANT velmora_team TO alice, bob"_s);
        QVERIFY2(granted.ok, qPrintable(granted.error));
    }

    void createTwiceChangesNothing() {
        const QString db = newTeamDatabase();
        QVERIFY(!db.isEmpty());
        const Run again = tool({u"team"_s, u"create"_s, cluster_.uri(u"keeper"_s, db)}, u"keeper-pw"_s);
        QVERIFY2(again.code == 0, qPrintable(again.err));
        QCOMPARE(scalar(u"SELECT count(*) FROM pg_policies WHERE schemaname = 'velmora'"_s, db), u"4"_s);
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
        QCOMPARE(csv.out, u"id,person,date,theme,note\r\n1,alice,2026-12-14,Работа,alice works\r\n"
                          u"1,bob,2026-12-14,Работа,bob works\r\n"_s);

        const Run jsonl = tool({u"export"_s, u"--team"_s, u"--week"_s, u"2026-12-15"_s, u"--format"_s, u"jsonl"_s,
                                u"--person"_s, u"alice"_s, u"--search"_s, u"RESTS"_s, alice.folder()},
                               u"alice-pw"_s);
        QVERIFY2(jsonl.code == 0, qPrintable(jsonl.err));
        QCOMPARE(jsonl.out, u"{\"id\":2,\"person\":\"alice\",\"date\":\"2026-12-15\",\"theme\":null,"
                            u"\"theme_id\":null,\"note\":\"alice rests\"}\n"_s);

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
        const auto settings = journal.rows(u"SELECT Name, Value FROM Settings ORDER BY Name"_s);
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
        const QString db = newTeamDatabase();
        QVERIFY(!db.isEmpty());
        const JournalFixture journal;
        QVERIFY(join(journal, u"alice"_s, db).code == 0);
        const int count = 40000;
        addEntries(journal, count, u"entry"_s);
        const QByteArray before = bytesOf(journal.path());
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
        QCOMPARE(bytesOf(journal.path()), before);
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

    void conflictingCopyReported() {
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

        const Run clash = push(copy, u"alice"_s);
        QCOMPARE(clash.code, 1);
        QCOMPARE(clash.out, u"Pushed 0 entries, 0 themes; 3 already there\n"_s);
        QVERIFY2(clash.err.contains(u"local id 4)"_s) && clash.err.contains(u"--new-id"_s), qPrintable(clash.err));
        QCOMPARE(scalar(u"SELECT note FROM velmora.entries WHERE local_id = 4"_s, db), u"written in the original"_s);

        // The same copy pushed by another person clashes as well, even where the content is the same.
        const Run other = join(copy, u"bob"_s, db);
        QCOMPARE(other.code, 1);
        QVERIFY2(other.err.contains(u"4 entries were not pushed"_s), qPrintable(other.err));

        const Run own = join(copy, u"alice"_s, db, true);
        QVERIFY2(own.code == 0, qPrintable(own.err));
        QCOMPARE(own.out, u"Pushed 4 entries, 0 themes; 0 already there\n"_s);
        QCOMPARE(scalar(u"SELECT count(*) FROM velmora.entries"_s, db), u"8"_s);
    }

    // The server's copies are compared a range of local ids at a time, through a digest of each:
    // new entries in a range already held are sent, and a range of the same size whose one entry
    // differs is found out, without a hash of every entry fetched. `base` entries are pushed, then a
    // copy of the journal is made; the original adds `originalAdds` and pushes; the copy changes
    // the note of `changed` (0: none), adds `copyAdds` of its own and pushes.
    void digestRanges_data() {
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("originalAdds");
        QTest::addColumn<int>("changed");
        QTest::addColumn<int>("copyAdds");
        QTest::addColumn<QString>("counts");
        QTest::addColumn<QString>("conflicts"); // empty: none, exit 0
        QTest::newRow("new entries in a range already held")
            << 1500 << 0 << 0 << 10 << u"Pushed 10 entries, 0 themes; 1500 already there\n"_s << QString();
        QTest::newRow("new entries across a range's end")
            << 1995 << 0 << 0 << 10 << u"Pushed 10 entries, 0 themes; 1995 already there\n"_s << QString();
        QTest::newRow("one changed note among full ranges")
            << 3000 << 0 << 1500 << 0 << u"Pushed 0 entries, 0 themes; 2999 already there\n"_s << u"(local id 1500)"_s;
        QTest::newRow("a restored copy reusing ids in a held range")
            << 1200 << 300 << 0 << 3 << u"Pushed 0 entries, 0 themes; 1200 already there\n"_s
            << u"(local ids 1201, 1202, 1203)"_s;
    }
    void digestRanges() {
        QFETCH(int, base);
        QFETCH(int, originalAdds);
        QFETCH(int, changed);
        QFETCH(int, copyAdds);
        QFETCH(QString, counts);
        QFETCH(QString, conflicts);
        const QString db = newTeamDatabase();
        QVERIFY(!db.isEmpty());
        const JournalFixture original;
        addEntries(original, base, u"entry"_s);
        QVERIFY(join(original, u"alice"_s, db).code == 0);
        const JournalFixture copy(false);
        QVERIFY(QFile::copy(original.path(), copy.path()));
        if (originalAdds > 0) {
            addEntries(original, originalAdds, u"original"_s);
            QVERIFY(push(original, u"alice"_s).code == 0);
        }
        if (changed > 0) {
            copy.exec(u"UPDATE Events SET Note = Note || '.' WHERE id = %1"_s.arg(changed));
        }
        if (copyAdds > 0) {
            addEntries(copy, copyAdds, u"copy"_s);
        }
        const QString before = scalar(u"SELECT count(*) FROM velmora.entries"_s, db);

        const Run pushed = push(copy, u"alice"_s);
        QCOMPARE(pushed.out, counts);
        QCOMPARE(pushed.code, conflicts.isEmpty() ? 0 : 1);
        QVERIFY2(conflicts.isEmpty() ? pushed.err.isEmpty() : pushed.err.contains(conflicts), qPrintable(pushed.err));
        QCOMPARE(scalar(u"SELECT count(*) FROM velmora.entries"_s, db).toInt(),
                 before.toInt() + (conflicts.isEmpty() ? copyAdds : 0));
        // Every entry the server holds is the one its journal has.
        QCOMPARE(
            scalar(u"SELECT count(*) FROM velmora.entries WHERE note LIKE 'copy %' AND local_id <= %1"_s.arg(base), db),
            u"0"_s);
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
    }

    void rightsOfMembers_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("sql");
        const QString row = u"'00000000-0000-4000-8000-000000000001', 1, sha256('x')"_s;
        QTest::newRow("insert an entry as another")
            << u"alice"_s
            << u"INSERT INTO velmora.entries (journal_id, local_id, content_hash, author) VALUES (%1, 'bob')"_s.arg(
                   row);
        QTest::newRow("insert a theme as another")
            << u"alice"_s << u"INSERT INTO velmora.themes (name, added_by) VALUES ('x', 'bob')"_s;
        QTest::newRow("update an entry") << u"alice"_s << u"UPDATE velmora.entries SET note = 'changed'"_s;
        QTest::newRow("update own entry")
            << u"bob"_s << u"UPDATE velmora.entries SET note = 'changed' WHERE author = 'bob'"_s;
        QTest::newRow("update a theme") << u"alice"_s << u"UPDATE velmora.themes SET name = 'changed'"_s;
        QTest::newRow("delete an entry") << u"bob"_s << u"DELETE FROM velmora.entries"_s;
        QTest::newRow("delete a theme") << u"bob"_s << u"DELETE FROM velmora.themes"_s;
        QTest::newRow("truncate") << u"alice"_s << u"TRUNCATE velmora.entries"_s;
        QTest::newRow("owner updates") << u"keeper"_s << u"UPDATE velmora.entries SET note = 'changed'"_s;
        QTest::newRow("owner deletes") << u"keeper"_s << u"DELETE FROM velmora.entries"_s;
        QTest::newRow("owner truncates") << u"keeper"_s << u"TRUNCATE velmora.entries CASCADE"_s;
        QTest::newRow("outsider reads") << u"outsider"_s << u"SELECT count(*) FROM velmora.entries"_s;
        QTest::newRow("outsider adds")
            << u"outsider"_s
            << u"INSERT INTO velmora.entries (journal_id, local_id, content_hash) VALUES (%1)"_s.arg(row);
    }

    void rightsOfMembers() {
        QFETCH(QString, role);
        QFETCH(QString, sql);
        const QString db = newTeamDatabase();
        QVERIFY(!db.isEmpty());
        const JournalFixture aliceJournal;
        aliceJournal.addTheme(u"Theme"_s);
        addEntries(aliceJournal, 2, u"alice"_s, u"1"_s);
        QVERIFY(join(aliceJournal, u"alice"_s, db).code == 0);
        const JournalFixture bobJournal;
        addEntries(bobJournal, 2, u"bob"_s);
        QVERIFY(join(bobJournal, u"bob"_s, db).code == 0);
        const QString everything = u"SELECT string_agg(concat_ws('|', journal_id, local_id, author, day, theme_id, "
                                   u"note, content_hash), ',' ORDER BY author, local_id) || (SELECT string_agg(name, "
                                   u"',') FROM velmora.themes) FROM velmora.entries"_s;
        const QString before = scalar(everything, db);

        PgSession session(cluster_.conninfo(role, db, role + u"-pw"_s));
        QVERIFY2(session.isOpen(), qPrintable(session.openError()));
        const PgReply reply = session.exec(sql);
        QVERIFY2(!reply.ok, qPrintable(u"allowed: "_s + sql));
        QCOMPARE(scalar(everything, db), before);
        // The same member may add under its own name and read everyone's: the refusal was the rule's.
        if (role == u"alice"_s) {
            QVERIFY(session
                        .exec(u"INSERT INTO velmora.entries (journal_id, local_id, content_hash) VALUES "
                              u"('00000000-0000-4000-8000-000000000001', 1, sha256('x'))"_s)
                        .ok);
            QCOMPARE(session.exec(u"SELECT count(*) FROM velmora.entries"_s).scalar(), u"5"_s);
        }
    }

    // A role outside the team is told so, and what to ask for, in its language; nothing is sent.
    void notAMember() {
        const QString db = newTeamDatabase();
        QVERIFY(!db.isEmpty());
        const JournalFixture journal;
        addEntries(journal, 2, u"entry"_s);
        const Run joined = join(journal, u"outsider"_s, db);
        QCOMPARE(joined.code, 1);
        QVERIFY2(joined.err.contains(u"You are not a member of the team on this server"_s) &&
                     joined.err.contains(u"GRANT velmora_team TO outsider;"_s),
                 qPrintable(joined.err));
        QVERIFY2(!joined.err.contains(u"permission denied"_s), qPrintable(joined.err));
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
        // Joined all the same: the right password later pushes without joining again.
        QVERIFY(bytesOf(journal.path()) != before);
        QCOMPARE(push(journal, u"alice"_s).out, u"Pushed 3 entries, 0 themes; 0 already there\n"_s);
    }

    void serverStoppedInTheMiddle() {
        const QString db = newTeamDatabase();
        QVERIFY(!db.isEmpty());
        const JournalFixture journal;
        QVERIFY(join(journal, u"alice"_s, db).code == 0);
        journal.addTheme(u"Theme"_s);
        addEntries(journal, 3000, u"entry"_s, u"1"_s);
        const QByteArray before = bytesOf(journal.path());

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
        QCOMPARE(bytesOf(journal.path()), before);
        // Only the themes' batch was committed; the next push sends the rest.
        QCOMPARE(scalar(u"SELECT count(*) FROM velmora.entries"_s, db), u"0"_s);
        const Run again = push(journal, u"alice"_s);
        QCOMPARE(again.out, u"Pushed 3000 entries, 0 themes; 0 already there\n"_s);
    }

    void unreachableServer() {
        const JournalFixture journal;
        addEntries(journal, 2, u"entry"_s);
        const Run joined =
            tool({u"team"_s, u"join"_s, u"postgresql:///team?host=/nonexistent/folder&user=alice"_s, journal.folder()},
                 u"alice-pw"_s);
        QCOMPARE(joined.code, 1);
        QVERIFY2(joined.err.contains(u"Cannot connect to the team server"_s), qPrintable(joined.err));
        QCOMPARE(journal.count(u"Events"_s), 2);
    }
};

} // namespace

QTEST_GUILESS_MAIN(TestTeamServer)
#include "tst_teamserver.moc"

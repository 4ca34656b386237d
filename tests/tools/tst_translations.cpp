// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-journal in the language its user's locale asks for, and the translation it carries.
#include "support/accesscopy.h"
#include "support/journalfixture.h"
#include "support/processrun.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QXmlStreamReader>

using namespace Qt::Literals::StringLiterals;

namespace {

using velmora::test::Run;

// The tool under exactly these locale variables: the ones CTest and the caller's shell set are
// dropped first, so nothing but the row decides the language.
Run runIn(const QStringList& locale, const QStringList& arguments) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        env.remove(QString::fromLatin1(name));
    }
    for (const QString& assignment : locale) {
        const qsizetype equals = assignment.indexOf(u'=');
        env.insert(assignment.left(equals), assignment.mid(equals + 1));
    }
    return velmora::test::run(QString::fromUtf8(VELMORA_JOURNAL_TOOL), arguments, env, 30000);
}

const QStringList kRussian{u"LC_ALL=ru_RU.UTF-8"_s};
const QStringList kEnglish{u"LC_ALL=C.UTF-8"_s, u"LANGUAGE="_s};

// The placeholders a text fills in, each once: a translation must keep every one.
QStringList placeholders(const QString& text) {
    static const QRegularExpression mark(u"%(n|[1-9])"_s);
    QStringList found;
    for (auto it = mark.globalMatch(text); it.hasNext();) {
        found << it.next().captured();
    }
    found.sort();
    found.removeDuplicates();
    return found;
}

} // namespace

class TestTranslations : public QObject {
    Q_OBJECT
private slots:
    // What the tool reads to choose its language. Qt's own QLocale::system() takes LANGUAGE even
    // under LC_ALL=C; the tool follows gettext instead, like the rest of the system: LC_ALL, then
    // LC_MESSAGES, then LANG name the locale, LANGUAGE comes first only when that locale is not C
    // or POSIX, and English (the source texts) wins where it comes before Russian.
    void languageFollowsTheLocale_data() {
        QTest::addColumn<QStringList>("locale");
        QTest::addColumn<bool>("russian");
        QTest::newRow("LC_ALL ru") << kRussian << true;
        QTest::newRow("LANG ru, no encoding") << QStringList{u"LANG=ru_RU"_s} << true;
        QTest::newRow("LC_MESSAGES over LANG")
            << QStringList{u"LC_MESSAGES=ru_RU.UTF-8"_s, u"LANG=en_US.UTF-8"_s} << true;
        QTest::newRow("LC_ALL over LC_MESSAGES")
            << QStringList{u"LC_ALL=en_US.UTF-8"_s, u"LC_MESSAGES=ru_RU.UTF-8"_s} << false;
        QTest::newRow("LANGUAGE before LANG") << QStringList{u"LANGUAGE=ru"_s, u"LANG=en_US.UTF-8"_s} << true;
        QTest::newRow("LANGUAGE past one it lacks") << QStringList{u"LANGUAGE=de:ru"_s, u"LANG=en_GB.UTF-8"_s} << true;
        QTest::newRow("LANGUAGE English first") << QStringList{u"LANGUAGE=en:ru"_s, u"LANG=ru_RU.UTF-8"_s} << false;
        QTest::newRow("C ignores LANGUAGE") << QStringList{u"LC_ALL=C.UTF-8"_s, u"LANGUAGE=ru"_s} << false;
        QTest::newRow("POSIX ignores LANGUAGE") << QStringList{u"LANG=POSIX"_s, u"LANGUAGE=ru"_s} << false;
        QTest::newRow("nothing set") << QStringList{} << false;
        QTest::newRow("German") << QStringList{u"LANG=de_DE.UTF-8"_s} << false;
    }
    void languageFollowsTheLocale() {
        QFETCH(QStringList, locale);
        QFETCH(bool, russian);
        const Run run = runIn(locale, {u"report"_s, u"--nonsense"_s});
        QCOMPARE(run.code, 2);
        const QString expected = russian ? u"velmora-journal: неизвестный параметр «--nonsense»\n"
                                           u"Использование: velmora-journal report"_s
                                         : u"velmora-journal: unknown option '--nonsense'\n"
                                           u"Usage: velmora-journal report"_s;
        QVERIFY2(run.err.startsWith(expected), qPrintable(run.err));
    }

    // The same failures in both languages: the words change, the exit codes do not.
    void messagesInRussian_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("russian");
        QTest::addColumn<QString>("english");
        QTest::newRow("no command") << QStringList{} << 2 << u"Команды:\n  init      создать новый пустой журнал"_s
                                    << u"Commands:\n  init      make a new, empty journal"_s;
        QTest::newRow("bad month") << QStringList{u"report"_s, u"--month"_s, u"2026-2"_s} << 2
                                   << u"--month: «2026-2» — не месяц; пишите в виде YYYY-MM"_s
                                   << u"--month: '2026-2' is not a month; write it as YYYY-MM"_s;
        QTest::newRow("flag with a value")
            << QStringList{u"report"_s, u"--all=3"_s} << 2 << u"velmora-journal: --all не принимает значения\n"_s
            << u"velmora-journal: --all takes no value\n"_s;
        QTest::newRow("export without format")
            << QStringList{u"export"_s, u"--all"_s} << 2 << u"нужен --format: csv, jsonl, html или xlsx"_s
            << u"--format is needed: csv, jsonl, html or xlsx"_s;
        QTest::newRow("missing journal")
            << QStringList{u"report"_s, u"--all"_s, u"FOLDER"_s} << 1
            << u"Не найден файл журнала «FOLDERdb.mdb». Создайте новый журнал командой:\n"_s
            << u"Could not find the journal file 'FOLDERdb.mdb'. Make a new one with "_s;
        QTest::newRow("team URI with a password")
            << QStringList{u"team"_s, u"join"_s, u"postgresql://me:secret@localhost/team"_s, u"FOLDER"_s} << 2
            << u"velmora-journal: в URL есть пароль, а он сохранился бы в журнале"_s
            << u"velmora-journal: URL carries a password, which would be kept in the journal"_s;
        QTest::newRow("word too many") << QStringList{u"team"_s, u"create"_s, u"postgresql://localhost/t"_s, u"extra"_s}
                                       << 2 << u"velmora-journal: лишнее слово «extra»\n"_s
                                       << u"velmora-journal: unexpected word 'extra'\n"_s;
        QTest::newRow("init where no folder is") << QStringList{u"init"_s, u"FOLDERnone"_s} << 1
                                                 << u"«FOLDERnone» — не папка"_s << u"'FOLDERnone' is not a folder"_s;
    }
    void messagesInRussian() {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, russian);
        QFETCH(QString, english);
        const velmora::test::JournalFixture empty(false);
        arguments.replaceInStrings(u"FOLDER"_s, empty.folder());
        russian.replace(u"FOLDER"_s, empty.folder());
        english.replace(u"FOLDER"_s, empty.folder());
        const Run ru = runIn(kRussian, arguments);
        QCOMPARE(ru.code, code);
        QVERIFY2(ru.err.contains(russian), qPrintable(ru.err));
        const Run en = runIn(kEnglish, arguments);
        QCOMPARE(en.code, code);
        QVERIFY2(en.err.contains(english), qPrintable(en.err));
    }

    // The import's report in Russian, its counts in place; what it stored reads back the same
    // in either language, byte for byte.
    void importReportsInRussianAndStoresTheSame() {
        if (velmora::test::accessFixture().isEmpty()) {
            QSKIP("the shared Access fixture is not there");
        }
        const velmora::test::JournalFixture journal(false);
        const QString old = journal.root() + u"old.mdb"_s;
        velmora::test::copyAccessFixture(old);
        const Run imported = runIn(kRussian, {u"import"_s, old, journal.folder()});
        QVERIFY2(imported.code == 0, qPrintable(imported.err));
        static const QRegularExpression report(
            u"импортирован в новый журнал «.*db\\.mdb»\\.\n"
            u"Темы:   прочитано \\d+, добавлено \\d+, сопоставлено с одноимёнными темами 0\n"
            u"Записи: прочитано \\d+, добавлено \\d+\n"
            u"Замечания:\n"
            u"  записи со временем суток \\(день сохранён\\): \\d+\n"
            u"  записи без даты .*: \\d+\n"
            u"  записи с несуществующей темой \\(сохранены без темы\\): \\d+.*\n"
            u"  названия тем, сокращённые до 50 знаков: 0\n$"_s);
        QVERIFY2(report.match(imported.out).hasMatch(), qPrintable(imported.out));

        const Run again = runIn(kRussian, {u"import"_s, old, journal.folder()});
        QCOMPARE(again.code, 1);
        QVERIFY2(again.err.contains(u"уже импортирован в этот журнал"_s), qPrintable(again.err));

        for (const QString& format : {u"csv"_s, u"jsonl"_s}) {
            const QStringList arguments{u"export"_s, u"--format"_s, format, u"--all"_s, journal.folder()};
            const Run ru = runIn(kRussian, arguments);
            const Run en = runIn(kEnglish, arguments);
            QCOMPARE(ru.code, 0);
            QCOMPARE(en.code, 0);
            QVERIFY(!ru.outBytes.isEmpty());
            QCOMPARE(ru.outBytes, en.outBytes);
        }
    }

    // A document speaks --lang, Russian by default, whatever language the messages speak: its
    // words have translations of their own, beside the messages' installed one.
    void documentsKeepTheirLanguage_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("words");
        QTest::newRow("report") << QStringList{u"report"_s, u"--all"_s}
                                << u"2 записи за 2 дня.\nВторник, 1 декабря 2026\nВоскресенье, 14 марта 2027"_s;
        QTest::newRow("report in English")
            << QStringList{u"report"_s, u"--all"_s, u"--lang"_s, u"en"_s}
            << u"2 entries on 2 days.\n2026-12-01, Tuesday\n2027-03-14, Sunday\n1 entry: Проект (1)"_s;
        QTest::newRow("page") << QStringList{u"export"_s, u"--format"_s, u"html"_s, u"--month"_s, u"2026-12"_s}
                              << u"Журнал: декабрь 2026\nЗаписи по темам, по дням\nИтого"_s;
    }
    void documentsKeepTheirLanguage() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, words);
        const velmora::test::JournalFixture journal;
        journal.exec(u"INSERT INTO Themes (Name) VALUES ('Проект');"
                     u"INSERT INTO Events (Theme, Date, Note) VALUES (1, '2026-12-01', 'a'), (1, '2027-03-14', 'b')"_s);
        arguments << journal.folder();
        const Run ru = runIn(kRussian, arguments);
        const Run en = runIn(kEnglish, arguments);
        QVERIFY2(ru.code == 0, qPrintable(ru.err));
        QCOMPARE(en.code, 0);
        QCOMPARE(ru.outBytes, en.outBytes);
        for (const QString& word : words.split(u'\n')) {
            QVERIFY2(ru.out.contains(word), qPrintable(word + u" in:\n"_s + ru.out));
        }
    }

    // Counts take the Russian plural forms: 1 знак, 2 знака, 5 знаков; here for the names too long to keep.
    void countsTakeRussianPluralForms() {
        if (velmora::test::accessFixture().isEmpty()) {
            QSKIP("the shared Access fixture is not there");
        }
        const velmora::test::JournalFixture journal(false);
        const QString old = journal.root() + u"old.mdb"_s;
        velmora::test::copyAccessFixture(old);
        velmora::test::appendAccessRow(old, "Themes", {3, QString(51, u'a')});
        velmora::test::appendAccessRow(old, "Themes", {4, QString(52, u'b')});
        velmora::test::appendAccessRow(old, "Themes", {5, QString(55, u'c')});
        const Run refused = runIn(kRussian, {u"import"_s, old, journal.folder()});
        QCOMPARE(refused.code, 1);
        const QString advice = u", больше, чем допускает журнал (50): сократите его в старом файле или запустите снова "
                               u"с --truncate-names, чтобы оставить первые 50 знаков; ничего не импортировано\n"_s;
        QCOMPARE(refused.err, u"velmora-journal: «old.mdb», Themes, строка 3: в названии 51 знак"_s + advice +
                                  u"velmora-journal: «old.mdb», Themes, строка 4: в названии 52 знака"_s + advice +
                                  u"velmora-journal: «old.mdb», Themes, строка 5: в названии 55 знаков"_s + advice);
    }

    // Every command's help in Russian keeps within a terminal's 100 columns and names what to write
    // in Russian (ПАПКА, ДЕНЬ, ГГГГ-ММ-ДД); team's own help lists its commands where the others list
    // their options.
    void russianHelpFitsATerminal_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("heading");
        for (const QString& command : {u"init"_s, u"import"_s, u"report"_s, u"export"_s, u"backup"_s, u"restore"_s,
                                       u"team create"_s, u"team join"_s, u"team push"_s}) {
            QTest::newRow(qPrintable(command)) << command << u"Параметры:\n"_s;
        }
        QTest::newRow("team") << u"team"_s << u"Команды:\n  create  создать журнал команды"_s;
    }
    void russianHelpFitsATerminal() {
        QFETCH(QString, command);
        QFETCH(QString, heading);
        const Run help = runIn(kRussian, command.split(u' ') << u"--help"_s);
        QCOMPARE(help.code, 0);
        QVERIFY2(help.out.contains(heading), qPrintable(help.out));
        for (const QString& line : help.out.split(u'\n')) {
            QVERIFY2(line.size() <= 100, qPrintable(line));
        }
        static const QRegularExpression latin(
            u"(?<![\\w-])(COMMAND|ARGUMENTS|FOLDER|FILE|DAY|TEXT|NAME|PERIOD|YYYY-MM-DD|YYYY-MM)(?![\\w-])"_s);
        QVERIFY2(!latin.match(help.out).hasMatch(), qPrintable(latin.match(help.out).captured(0)));
        const Run english = runIn(kEnglish, command.split(u' ') << u"--help"_s);
        // The English help keeps its own: nothing is replaced there.
        QVERIFY2(latin.match(english.out).hasMatch() || english.out.contains(u"URL"_s), qPrintable(english.out));
    }

    // The translations are whole: no text waits for one or stays behind after its source went,
    // and each keeps the placeholders of its source. English holds only the texts with a count.
    // The documents' words have translations of their own, as a document's language is its own.
    void translationIsComplete_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("pluralForms");
        QTest::addColumn<int>("leastMessages");
        QTest::addColumn<bool>("countsOnly");
        const QString messages = QStringLiteral(VELMORA_TRANSLATIONS_DIR "/velmora-journal_");
        const QString documents = QStringLiteral(VELMORA_DOCUMENT_TRANSLATIONS_DIR "/velmora-documents_");
        QTest::newRow("ru") << messages + u"ru.ts"_s << 3 << 100 << false; // one, few, many
        QTest::newRow("en") << messages + u"en.ts"_s << 2 << 10 << true;   // one, other
        QTest::newRow("documents ru") << documents + u"ru.ts"_s << 3 << 40 << false;
        QTest::newRow("documents en") << documents + u"en.ts"_s << 2 << 4 << true;
    }
    void translationIsComplete() {
        QFETCH(QString, path);
        QFETCH(int, pluralForms);
        QFETCH(int, leastMessages);
        QFETCH(bool, countsOnly);
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        QXmlStreamReader ts(&file);
        int messages = 0;
        QString source;
        QStringList forms;
        bool numerus = false;
        while (!ts.atEnd()) {
            ts.readNext();
            if (ts.isStartElement() && ts.name() == u"message"_s) {
                ++messages;
                numerus = ts.attributes().value(u"numerus"_s) == u"yes"_s;
                source.clear();
                forms.clear();
            } else if (ts.isStartElement() && ts.name() == u"source"_s) {
                source = ts.readElementText();
            } else if (ts.isStartElement() && ts.name() == u"translation"_s) {
                QVERIFY2(!ts.attributes().hasAttribute(u"type"_s),
                         qPrintable(ts.attributes().value(u"type"_s).toString() + u": "_s + source));
                if (!numerus) {
                    forms << ts.readElementText();
                }
            } else if (ts.isStartElement() && ts.name() == u"numerusform"_s) {
                forms << ts.readElementText();
            } else if (ts.isEndElement() && ts.name() == u"message"_s) {
                QVERIFY2(forms.size() == (numerus ? pluralForms : 1), qPrintable(source));
                QVERIFY2(numerus || !countsOnly, qPrintable(source));
                for (const QString& form : forms) {
                    QVERIFY2(!form.trimmed().isEmpty(), qPrintable(source));
                    QVERIFY2(placeholders(form) == placeholders(source), qPrintable(source + u" -> "_s + form));
                }
            }
        }
        QVERIFY2(!ts.hasError(), qPrintable(ts.errorString()));
        QVERIFY(messages >= leastMessages);
    }
};

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"

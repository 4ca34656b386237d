// SPDX-License-Identifier: GPL-3.0-or-later
// The menu's report actions: velmora-report beside velmora-journal, as installed, opening what it
// wrote with a stand-in for xdg-open that records the file. Started from a menu, its standard error
// is seen by nobody, so whatever happens a page opens, and says why when there is no report.
#include "support/processrun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

bool writeFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.setPermissions(permissions);
}

// A missing or unreadable file reads as an empty string. After a failed run, opensAPage takes that
// empty string to mean that nothing was opened.
QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// Runs the packaged velmora-report script as a child process, once per data row, from a scratch
// install under a temporary folder.
class TestReportScript : public QObject {
    Q_OBJECT
private slots:
    // A row with code 0 expects its words in the page the script opened. A row with code 2 expects
    // them on standard error. The period "year" and a missing period are both usage errors.
    void opensAPage_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("period");
        QTest::addColumn<bool>("journal");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("says"); // in the page opened, or on standard error without one
        QTest::newRow("report") << u"C.UTF-8"_s << u"month"_s << true << 0
                                << QStringList{u"<html lang=\"ru\">"_s, u"Журнал: "_s};
        QTest::newRow("no journal") << u"C.UTF-8"_s << u"week"_s << false << 0
                                    << QStringList{u"<h1>No report</h1>"_s, u"Could not find the journal file"_s,
                                                   u"velmora-journal' init"_s};
        QTest::newRow("no journal, in Russian")
            << u"ru_RU.UTF-8"_s << u"week"_s << false << 0
            << QStringList{u"<html lang=\"ru\">"_s, u"<h1>Отчёт не составлен</h1>"_s, u"Не найден файл журнала"_s,
                           u"снова выберите отчёт"_s};
        QTest::newRow("usage") << u"C.UTF-8"_s << u"year"_s << true << 2
                               << QStringList{u"Usage: velmora-report week|month"_s};
        QTest::newRow("usage, in Russian")
            << u"ru_RU.UTF-8"_s << QString() << true << 2 << QStringList{u"Использование: velmora-report week|month"_s};
    }
    void opensAPage() {
        QFETCH(QString, locale);
        QFETCH(QString, period);
        QFETCH(bool, journal);
        QFETCH(int, code);
        QFETCH(QStringList, says);
        // The scratch tree (lib, bin, cache and the opened file) goes away with this object when
        // the row ends.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // As installed: the script and the tool in one folder, the journal beside them.
        const QString programs = dir.filePath(u"lib"_s);
        const QString stand = dir.filePath(u"bin"_s);
        QVERIFY(QDir().mkpath(programs) && QDir().mkpath(stand));
        const auto executable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        QFile script(QStringLiteral(VELMORA_SOURCE_DIR "/packaging/velmora-report"));
        QVERIFY(script.open(QIODevice::ReadOnly));
        QVERIFY(writeFile(programs + u"/velmora-report"_s, script.readAll(), executable));
        QVERIFY(QFile::copy(QString::fromUtf8(VELMORA_JOURNAL_TOOL), programs + u"/velmora-journal"_s));
        QVERIFY(writeFile(stand + u"/xdg-open"_s, "#!/bin/sh\nprintf '%s' \"$1\" > \"$OPENED\"\n", executable));
        if (journal) {
            // The journal is made in the same folder as the tool. Rows without a journal leave
            // that folder holding only the script and the tool.
            QCOMPARE(velmora::test::run(programs + u"/velmora-journal"_s, {u"init"_s, programs}).code, 0);
        }
        const QString cache = dir.filePath(u"cache"_s);
        // A page of an earlier run is never left to stand for this one.
        QVERIFY(QDir().mkpath(cache + u"/velmora"_s));
        // A leftover week.html holding "stale". The check at the end fails if the script hands it
        // over instead of writing a new page.
        QVERIFY(writeFile(cache + u"/velmora/week.html"_s, "stale", QFileDevice::ReadOwner | QFileDevice::WriteOwner));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"PATH"_s, stand + u":/usr/bin:/bin"_s);
        env.insert(u"XDG_CACHE_HOME"_s, cache);
        env.insert(u"OPENED"_s, dir.filePath(u"opened"_s));
        env.insert(u"LC_ALL"_s, locale);
        // LANGUAGE is removed so that one from the caller's environment cannot pick the messages'
        // language in place of LC_ALL.
        env.remove(u"LANGUAGE"_s);
        // An empty period passes no argument at all, as in the "usage, in Russian" row. The run
        // may take up to 60000 ms.
        const velmora::test::Run run = velmora::test::run(
            programs + u"/velmora-report"_s, period.isEmpty() ? QStringList{} : QStringList{period}, env, 60000);
        QCOMPARE(run.code, code);
        const QString opened = readText(dir.filePath(u"opened"_s));
        // On a nonzero exit no page may have been opened, so every expected phrase must appear on
        // standard error.
        if (code != 0) {
            QVERIFY(opened.isEmpty());
            for (const QString& words : says) {
                QVERIFY2(run.err.contains(words), qPrintable(run.err));
            }
            return;
        }
        QCOMPARE(run.err, QString());
        // On success standard error stays empty, and the opened path is the cache's velmora folder
        // plus the period, for example cache/velmora/week.html.
        QCOMPARE(opened, u"%1/velmora/%2.html"_s.arg(cache, period));
        const QString page = readText(opened);
        for (const QString& words : says) {
            QVERIFY2(page.contains(words), qPrintable(page));
        }
        QVERIFY(!page.contains(u"stale"_s));
    }
};

QTEST_GUILESS_MAIN(TestReportScript)
#include "tst_reportscript.moc"

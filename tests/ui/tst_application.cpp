// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/uisupport.h"
#include "ui/application.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using velmora::Error;

class TestApplication : public QObject {
    Q_OBJECT
private slots:
    // Every row fits one rule: take the file name after the last '/', cut it at its first '.',
    // lower-case it and raise the first letter. "/x/velmora.bin.old" gives "velmora" and then
    // "Velmora". Dots in folder names play no part. ".hidden" is cut to nothing, so its title is
    // empty.
    void title_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << u"/usr/bin/velmora"_s << u"Velmora"_s;
        QTest::newRow("upper case lowered") << u"/opt/VELMORA"_s << u"Velmora"_s;
        QTest::newRow("first dot cuts") << u"/x/velmora.bin.old"_s << u"Velmora"_s;
        QTest::newRow("dot in folder ignored") << u"/a.b/c.d/prog"_s << u"Prog"_s;
        QTest::newRow("mixed case") << u"/x/vELMORA"_s << u"Velmora"_s;
        QTest::newRow("cyrillic") << u"/x/ЖУРНАЛ.exe"_s << u"Журнал"_s;
        QTest::newRow("name starting with dot") << u"/x/.hidden"_s << QString();
    }
    void title() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(velmora::ui::titleFromProgramPath(path), title);
    }

    // Every row fits one rule: a full stop is added only when the last character's code is above
    // that of '.' (U+002E). '/' (U+002F) gets one. '!' (U+0021), ')' (U+0029), ' ' (U+0020) and
    // '.' itself do not. An empty message stays empty.
    void fullStop_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << u"file is not a database"_s << u"file is not a database."_s;
        QTest::newRow("digit") << u"code 7"_s << u"code 7."_s;
        QTest::newRow("full stop") << u"Done."_s << u"Done."_s;
        QTest::newRow("exclamation") << u"Stop!"_s << u"Stop!"_s;
        QTest::newRow("parenthesis") << u"(x)"_s << u"(x)"_s;
        QTest::newRow("blank") << u"ends "_s << u"ends "_s;
        QTest::newRow("slash is above full stop") << u"a/"_s << u"a/."_s;
        QTest::newRow("cyrillic") << u"Нет базы"_s << u"Нет базы."_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void fullStop() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(velmora::ui::errorBoxText(message), shown);
    }

    void handlerErrorIsShownWithInnermostMessage() {
        velmora::test::DialogRecorder boxes;
        auto inner = std::make_shared<Error>(u"disk full"_s);
        // The thrown error carries inner as its cause. The box must show the cause's text, "disk
        // full", with errorBoxText's full stop added, and not "outer".
        const bool ok = velmora::ui::runHandler([&] { throw Error(u"outer"_s, inner); });
        QVERIFY(!ok);
        // Exactly one error box is shown, and runHandler returns false.
        QCOMPARE(boxes.errors.size(), 1u);
        QCOMPARE(boxes.errors.front().text, u"disk full."_s);
        QCOMPARE(boxes.errors.front().caption, velmora::ui::applicationTitle());
    }

    void handlerWithoutErrorShowsNothing() {
        velmora::test::DialogRecorder boxes;
        int runs = 0;
        // When nothing is thrown, the handler runs once, runHandler returns true and no box is
        // recorded.
        QVERIFY(velmora::ui::runHandler([&] { ++runs; }));
        QCOMPARE(runs, 1);
        QVERIFY(boxes.errors.empty());
    }

    void titleOfThisProgram() {
        // The test program's own file name gives the title, whatever the current folder.
        QCOMPARE(velmora::ui::applicationTitle(), u"Tst_application"_s);
    }
};

QTEST_MAIN(TestApplication)
#include "tst_application.moc"

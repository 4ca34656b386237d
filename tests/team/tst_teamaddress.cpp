// SPDX-License-Identifier: GPL-3.0-or-later
// team join and team create refuse a server address that carries a password, before anything
// is written or any server is asked, and never print the password.
#include "support/journalfixture.h"
#include "support/processrun.h"

#include <QFile>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

using velmora::test::JournalFixture;
using velmora::test::runTool;

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class TestTeamAddress : public QObject {
    Q_OBJECT

private slots:
    void passwordRefused_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("address");
        // The password is the same odd word everywhere, so the output can be searched for it.
        QTest::newRow("join, in the user part") << u"join"_s << u"postgresql://alice:Zq7secretword@db.example/team"_s;
        QTest::newRow("join, as a query word")
            << u"join"_s << u"postgresql://alice@db.example/team?sslmode=require&password=Zq7secretword"_s;
        QTest::newRow("join, keyword string") << u"join"_s << u"host=db.example dbname=team password=Zq7secretword"_s;
        QTest::newRow("join, quoted keyword") << u"join"_s << u"dbname=team password = 'Zq7secretword'"_s;
        QTest::newRow("join, key's password")
            << u"join"_s << u"postgresql://alice@db.example/team?sslcert=c.pem&sslpassword=Zq7secretword"_s;
        QTest::newRow("join, inside the database's name")
            << u"join"_s
            << u"postgresql://alice@db.example/?dbname=postgresql%3A%2F%2Falice%3AZq7secretword%40db/team"_s;
        QTest::newRow("join, inside a keyword database name")
            << u"join"_s << u"dbname='host=db.example password=Zq7secretword'"_s;
        QTest::newRow("join, percent-encoded") << u"join"_s << u"postgresql://alice:Zq7secret%77ord@db.example/team"_s;
        QTest::newRow("create, in the user part") << u"create"_s << u"postgresql://owner:Zq7secretword@/team"_s;
    }

    void passwordRefused() {
        QFETCH(QString, command);
        QFETCH(QString, address);
        const JournalFixture fixture;
        const QByteArray before = bytesOf(fixture.path());
        QStringList words{u"team"_s, command, address};
        if (command == u"join"_s) {
            words << fixture.folder();
        }
        const auto result = runTool(words);
        QCOMPARE(result.code, 2);
        QVERIFY2(result.err.contains(u"password"_s), qPrintable(result.err));
        QVERIFY(!(result.out + result.err).contains(u"Zq7secret"_s));
        QCOMPARE(bytesOf(fixture.path()), before);
    }

    void unreadableAddressRefused() {
        const JournalFixture fixture;
        const QByteArray before = bytesOf(fixture.path());
        const auto result =
            runTool({u"team"_s, u"join"_s, u"postgresql://alice@db.example:notaport%zz/team"_s, fixture.folder()});
        QCOMPARE(result.code, 2);
        QVERIFY2(result.err.contains(u"URL"_s), qPrintable(result.err));
        QCOMPARE(bytesOf(fixture.path()), before);
    }

    void pushWithoutJoinSaysWhatToDo() {
        const JournalFixture fixture;
        const auto result = runTool({u"team"_s, u"push"_s, fixture.folder()});
        QCOMPARE(result.code, 1);
        QVERIFY2(result.err.contains(u"team join"_s), qPrintable(result.err));
    }

    void createTakesNoFolder() {
        const auto result = runTool({u"team"_s, u"create"_s, u"postgresql:///team"_s, u"/tmp"_s});
        QCOMPARE(result.code, 2);
    }
};

} // namespace

QTEST_GUILESS_MAIN(TestTeamAddress)
#include "tst_teamaddress.moc"

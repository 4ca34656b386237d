// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-journal import, run as a user runs it, on damaged copies of the shared Access fixture:
// each one refused with exit 1 and one clear line, the target folder byte for byte as before.
#include "support/accesscopy.h"
#include "support/damagedaccess.h"
#include "support/journalfixture.h"
#include "support/processrun.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using velmora::test::JournalFixture;

namespace {

// Every file of the folder with a hash of its bytes.
QMap<QString, QByteArray> snapshot(const QString& folder) {
    QMap<QString, QByteArray> files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        QFile file(dir.filePath(name));
        files.insert(name, file.open(QIODevice::ReadOnly)
                               ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                               : QByteArray("unreadable"));
    }
    return files;
}

} // namespace

class TestImportDamaged : public QObject {
    Q_OBJECT
private slots:
    void init() {
        if (velmora::test::accessFixture().isEmpty()) {
            QSKIP("the shared fixture access-journal.mdb is absent (expected in ../shared/fixtures beside the clone)");
        }
    }

    void refused_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("says");
        QTest::addColumn<bool>("existing");
        for (const auto& d : velmora::test::damagedAccessCases()) {
            QTest::addRow("%s, new journal", d.name) << QString::fromLatin1(d.name) << d.says << false;
            QTest::addRow("%s, existing journal", d.name) << QString::fromLatin1(d.name) << d.says << true;
        }
    }
    void refused() {
        QFETCH(QString, damage);
        QFETCH(QString, says);
        QFETCH(bool, existing);
        QTemporaryDir sources;
        const QString old = sources.filePath(u"old.mdb"_s);
        velmora::test::writeDamagedAccess(velmora::test::accessFixture(), old, damage);

        JournalFixture journal(existing);
        if (existing) {
            journal.addTheme(u"Работа"_s);
            journal.exec(u"INSERT INTO Events(Theme, Date, Note) VALUES (1, '2020-01-01', 'mine')"_s);
        }
        const auto before = snapshot(journal.folder());

        const velmora::test::Run run = velmora::test::runTool({u"import"_s, old, journal.folder()});
        QCOMPARE(run.code, 1);
        QCOMPARE(run.out, QString());
        // One line, naming the file; the library's own chatter does not show.
        QVERIFY2(run.err.startsWith(u"velmora-journal: "_s) && run.err.endsWith(u'\n') && run.err.count(u'\n') == 1,
                 qPrintable(run.err));
        QVERIFY2(run.err.contains(u"'old.mdb'"_s), qPrintable(run.err));
        QVERIFY2(run.err.contains(says), qPrintable(run.err));
        QCOMPARE(snapshot(journal.folder()), before);
    }

    // Rows as Access leaves them after edits go in with the values the fixture holds.
    void intactShapesGoIn_data() {
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QList<int>>("withoutNote");
        for (const auto& shape : velmora::test::intactAccessCases()) {
            QTest::newRow(shape.name) << shape.ids << shape.withoutNote;
        }
    }
    void intactShapesGoIn() {
        QFETCH(QList<int>, ids);
        QFETCH(QList<int>, withoutNote);
        QTemporaryDir sources;
        const QString old = sources.filePath(u"old.mdb"_s);
        velmora::test::writeDamagedAccess(velmora::test::accessFixture(), old,
                                          QString::fromLatin1(QTest::currentDataTag()));
        JournalFixture journal(false);
        const velmora::test::Run run = velmora::test::runTool({u"import"_s, old, journal.folder()});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QCOMPARE(run.err, QString());
        const QList<QVariant> themeOf{1, QVariant(), 2, 2, 1};
        const QStringList dates{u"2024-05-01"_s, u"0100-01-01"_s, u"9999-12-31"_s, u"1899-12-30"_s, u"0001-01-01"_s};
        std::vector<std::vector<QVariant>> expected;
        for (const int id : ids) {
            expected.push_back({id, themeOf[id - 1], dates[id - 1], !withoutNote.contains(id)});
        }
        QCOMPARE(journal.rows(u"SELECT id, Theme, Date, Note IS NOT NULL FROM Events ORDER BY id"_s), expected);
        QCOMPARE(journal.scalar(u"SELECT Note FROM Events WHERE id = 5"_s).toString(), u"year 1"_s);
    }

    // The same file undamaged goes in whole, so the refusals above are the damage's doing.
    void undamagedGoesIn() {
        JournalFixture journal(false);
        const velmora::test::Run run =
            velmora::test::runTool({u"import"_s, velmora::test::accessFixture(), journal.folder()});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QCOMPARE(run.err, QString());
        QCOMPARE(journal.count(u"Events"_s), 5);
    }
};

QTEST_GUILESS_MAIN(TestImportDamaged)
#include "tst_importdamaged.moc"

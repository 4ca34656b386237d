// SPDX-License-Identifier: GPL-3.0-or-later
// Work files of init and import: what a cleaner may take away and what it must leave.
#include "store/workfile.h"

#include "store/journalfile.h"
#include "store/sqlite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;
using velmora::store::HeldFile;
using velmora::store::WorkKind;

namespace {

bool touch(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

} // namespace

class TestWorkFile : public QObject {
    Q_OBJECT
private slots:
    // Only work files nobody holds go, each with its rollback journal, and rollback journals whose
    // file is gone; a held file, anything that is not a regular file, the journal's own rollback
    // journal and every other name stay.
    void removesOnlyWhatNobodyHolds() {
        QTemporaryDir dir;
        const QString folder = dir.path() + u'/';
        for (const QString& name : {u"db.mdb.init-left"_s, u"db.mdb.init-left-journal"_s, u"db.mdb.importing-left"_s,
                                    u"db.mdb.importing-gone-journal"_s, u"db.mdb.init-held-journal"_s, u"db.mdb"_s,
                                    u"db.mdb-journal"_s, u"notes.txt"_s}) {
            QVERIFY(touch(folder + name));
        }
        const auto held = HeldFile::create(folder + u"db.mdb.init-held"_s);
        QVERIFY(held);
        // Opening a FIFO for reading would wait for a writer: the cleaner must not even try.
        QCOMPARE(::mkfifo(QFile::encodeName(folder + u"db.mdb.importing-fifo"_s).constData(), 0600), 0);
        QVERIFY(QFile::link(folder + u"db.mdb"_s, folder + u"db.mdb.init-link"_s));
        QVERIFY(QDir(folder).mkdir(u"db.mdb.init-folder"_s));

        QStringList removed = velmora::store::removeLeftovers(folder);
        removed.sort();
        QCOMPARE(removed, (QStringList{folder + u"db.mdb.importing-gone-journal"_s, folder + u"db.mdb.importing-left"_s,
                                       folder + u"db.mdb.init-left"_s, folder + u"db.mdb.init-left-journal"_s}));
        QCOMPARE(
            QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden),
            (QStringList{u"db.mdb"_s, u"db.mdb-journal"_s, u"db.mdb.importing-fifo"_s, u"db.mdb.init-folder"_s,
                         u"db.mdb.init-held"_s, u"db.mdb.init-held-journal"_s, u"db.mdb.init-link"_s, u"notes.txt"_s}));
        QVERIFY(QFile::exists(folder + u"db.mdb"_s)); // the link's target too
    }

    // A name is made new or not at all, and a file held once cannot be held again until let go.
    void holdingIsExclusive() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"db.mdb.init-x"_s);
        {
            const auto first = HeldFile::create(path);
            QVERIFY(first);
            QVERIFY(!HeldFile::create(path));
            QVERIFY(!HeldFile::lock(path));
        }
        QVERIFY(HeldFile::lock(path));
        QVERIFY(!HeldFile::lock(dir.filePath(u"missing"_s)));
    }

    // The new journal init and the import build is held from the moment it has a name, through a
    // move, until it is dropped: a cleaner in between leaves it, and it is a whole, empty journal.
    // Dropped unkept, it goes with its rollback journal; kept, it stays.
    void aNewJournalIsHeldFromItsFirstMoment() {
        QTemporaryDir dir;
        const QString folder = dir.path() + u'/';
        const auto listing = [&folder] {
            return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
        };
        QString kept;
        for (const bool keep : {false, true}) {
            std::optional<velmora::store::WorkFile> made;
            made.emplace(velmora::store::newJournalFile(folder + u"db.mdb"_s, WorkKind::Import));
            QVERIFY2(made->path().startsWith(folder + u"db.mdb.importing-"_s), qPrintable(made->path()));
            QCOMPARE(velmora::store::removeLeftovers(folder), QStringList());
            {
                auto db = velmora::store::openJournal(made->path());
                velmora::sqlite::Statement count(db, u"SELECT (SELECT count(*) FROM Themes) + "
                                                     u"(SELECT count(*) FROM Events)"_s);
                QVERIFY(count.step());
                QCOMPARE(count.int64(0), 0);
            }
            if (keep) {
                made->keep();
                kept = made->path();
            } else {
                QVERIFY(touch(made->path() + u"-journal"_s)); // as a killed write leaves it
            }
        }
        QCOMPARE(listing(), QStringList{kept.mid(folder.size())});
    }
};

QTEST_GUILESS_MAIN(TestWorkFile)
#include "tst_workfile.moc"

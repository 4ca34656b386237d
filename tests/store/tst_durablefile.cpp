// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/durablefile.h"

#include "common/errors.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;
namespace store = velmora::store;

namespace {

// A file that cannot be opened, such as a dangling link, reads as "(missing)", so a missing target
// still compares equal before and after.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// True only when every byte was written; WriteOnly truncates, so writing "" empties an existing
// file.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// lstat describes a link itself, not what it points to; device and inode together name one file
// regardless of its path.
store::EmptyFile identity(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return {st.st_dev, st.st_ino};
}

} // namespace

class TestDurableFile : public QObject {
    Q_OBJECT
private slots:
    // Whatever stands at the target stays as it was, and the source keeps its name.
    void renameNeverReplaces_data() {
        QTest::addColumn<QString>("target");
        // An empty name means nothing is created at the target, the only row where the rename must
        // succeed.
        QTest::newRow("free name") << QString();
        QTest::newRow("file") << u"file"_s;
        QTest::newRow("empty file") << u"empty"_s;
        QTest::newRow("dangling link") << u"link"_s;
    }
    void renameNeverReplaces() {
        QFETCH(QString, target);
        QTemporaryDir dir;
        const QString from = dir.filePath(u"new"_s);
        const QString to = dir.filePath(u"db.mdb"_s);
        QVERIFY(writeFile(from, "new journal"));
        if (target == u"file"_s || target == u"empty"_s) {
            QVERIFY(writeFile(to, target == u"file"_s ? "old journal" : ""));
        } else if (target == u"link"_s) {
            // Creates a symbolic link at the target pointing to a name that does not exist, so the
            // target is occupied though nothing can be read through it.
            QVERIFY(QFile::link(dir.filePath(u"nowhere"_s), to));
        }
        // Read before the rename so a refused rename can be checked to leave the target byte for
        // byte as it was.
        const QByteArray before = contents(to);
        const bool renamed = store::renameNoReplace(from, to);
        QCOMPARE(renamed, target.isEmpty());
        if (renamed) {
            QCOMPARE(contents(to), QByteArray("new journal"));
            QVERIFY(!QFile::exists(from));
        } else {
            QCOMPARE(contents(to), before);
            QCOMPARE(contents(from), QByteArray("new journal"));
        }
        // Only checks that syncing an existing folder after the rename does not throw.
        store::syncFolder(dir.path());
    }

    // The empty file is replaced only while it is the very file that was seen, still empty.
    void replacesOnlyTheSameEmptyFile_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("untouched") << QString();
        QTest::newRow("written into") << u"written"_s;
        QTest::newRow("replaced by another empty file") << u"other"_s;
        QTest::newRow("removed") << u"removed"_s;
    }
    void replacesOnlyTheSameEmptyFile() {
        QFETCH(QString, meanwhile);
        QTemporaryDir dir;
        const QString from = dir.filePath(u"new"_s);
        const QString to = dir.filePath(u"db.mdb"_s);
        QVERIFY(writeFile(from, "new journal"));
        QVERIFY(writeFile(to, ""));
        // The identity is taken before the changes below, so each row changes the file between
        // being seen and being replaced.
        const store::EmptyFile seen = identity(to);
        if (meanwhile == u"written"_s) {
            // Same inode, but no longer empty.
            QVERIFY(writeFile(to, "someone's entry"));
        } else if (meanwhile == u"other"_s) {
            QVERIFY(writeFile(dir.filePath(u"other"_s), ""));
            // Still empty, but a different inode now stands at the name, so the identity seen
            // earlier no longer matches.
            QVERIFY(::rename(QFile::encodeName(dir.filePath(u"other"_s)).constData(),
                             QFile::encodeName(to).constData()) == 0);
        } else if (meanwhile == u"removed"_s) {
            QVERIFY(QFile::remove(to));
        }
        const QByteArray before = contents(to);
        const bool replaced = store::replaceEmptyFile(from, to, seen);
        // When the file was removed, nothing stands at the target and the new file is still moved
        // in.
        QCOMPARE(replaced, meanwhile.isEmpty() || meanwhile == u"removed"_s);
        if (replaced) {
            QCOMPARE(contents(to), QByteArray("new journal"));
            QVERIFY(!QFile::exists(from));
        } else {
            QCOMPARE(contents(to), before);
            QCOMPARE(contents(from), QByteArray("new journal"));
        }
    }

    void syncNamesWhatFailed() {
        try {
            store::syncFolder(u"/nonexistent-velmora-folder"_s);
            QFAIL("a missing folder was synced");
        } catch (const velmora::Error& e) {
            // The message must name the folder that could not be synced, and is printed if the
            // check fails.
            QVERIFY2(e.message().contains(u"/nonexistent-velmora-folder"_s), qUtf8Printable(e.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestDurableFile)
#include "tst_durablefile.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// File names are bytes: every byte string comes back from its text exactly.
#include "common/folderpath.h"
#include "common/localpath.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestLocalPath : public QObject {
    Q_OBJECT
private slots:
    void bytesRoundTrip_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("validUtf8");
        // validUtf8 tells whether QString::fromUtf8 yields the same text as decodePath for these
        // bytes.
        QTest::newRow("plain") << QByteArray("/usr/lib/velmora/") << true;
        QTest::newRow("cyrillic") << QString(u"/tmp/Мой журнал/"_s).toUtf8() << true;
        QTest::newRow("emoji") << QString(u"/tmp/\U0001F4D3/"_s).toUtf8() << true;
        // The literal is split so that the hex escape ends after ff; written as one literal, the
        // escape would go on to consume the hex digit d.
        QTest::newRow("byte 0xff") << QByteArray("/tmp/bad\xff"
                                                 "dir/")
                                   << false;
        QTest::newRow("Latin-1 name") << QByteArray("/tmp/caf\xe9/") << false;
        QTest::newRow("overlong slash") << QByteArray("/tmp/\xc0\xaf/") << false;
        QTest::newRow("encoded surrogate") << QByteArray("/tmp/\xed\xa0\x80x") << false;
        QTest::newRow("cut sequence at the end") << QByteArray("/tmp/\xe2\x82") << false;
        QTest::newRow("beyond U+10FFFF") << QByteArray("/tmp/\xf4\x90\x80\x80") << false;
        QTest::newRow("escaped-looking bytes after a valid pair")
            << QByteArray("\xf0\x9f\x93\x93\xed\xb2\x80\x80") << false;
    }
    void bytesRoundTrip() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, validUtf8);
        // For every row, valid or not, encodePath must give back the exact bytes that decodePath
        // read.
        const QString text = velmora::decodePath(bytes);
        QCOMPARE(velmora::encodePath(text), bytes);
        if (validUtf8) {
            QCOMPARE(text, QString::fromUtf8(bytes));
        } else {
            // For invalid rows the text must differ from fromUtf8, whose replacement characters
            // would lose the original bytes.
            QVERIFY(text != QString::fromUtf8(bytes));
        }
    }

    // A path cut at its last "/" and put back together: the folder, the name and the folder the
    // system is asked about, the same for text and bytes, at the root and in the current folder too.
    void folderAndName_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("holding");
        QTest::newRow("in a folder") << u"/a/b/db.mdb"_s << u"/a/b/"_s << u"db.mdb"_s << u"/a/b"_s;
        QTest::newRow("at the root") << u"/db.mdb"_s << u"/"_s << u"db.mdb"_s << u"/"_s;
        // A bare name has an empty folder, yet the system is asked about ".".
        QTest::newRow("the current folder") << u"db.mdb"_s << QString() << u"db.mdb"_s << u"."_s;
        QTest::newRow("relative") << u"a/db.mdb"_s << u"a/"_s << u"db.mdb"_s << u"a"_s;
        // A path ending in "/" has an empty name, and the whole path is its folder.
        QTest::newRow("a folder itself") << u"/a/b/"_s << u"/a/b/"_s << QString() << u"/a/b"_s;
        // Only the final slash is stripped for the holding folder, so "/a//" becomes "/a/".
        QTest::newRow("doubled slash kept as typed") << u"/a//db.mdb"_s << u"/a//"_s << u"db.mdb"_s << u"/a/"_s;
        // Built with decodePath, so the expected texts carry the same form of the bad byte as the
        // path.
        QTest::newRow("not valid UTF-8") << velmora::decodePath("/bad\xff/x") << velmora::decodePath("/bad\xff/")
                                         << u"x"_s << velmora::decodePath("/bad\xff");
    }
    void folderAndName() {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, holding);
        QCOMPARE(velmora::folderOf(path), folder);
        QCOMPARE(velmora::fileNameOf(path), name);
        QCOMPARE(velmora::holdingFolder(path), holding);
        // Joining the folder back to the name must restore the path exactly, doubled slash
        // included.
        QCOMPARE(velmora::inFolder(velmora::folderOf(path), name), path);
        // The byte overloads must cut the encoded path exactly as the text overloads cut the text.
        const QByteArray bytes = velmora::encodePath(path);
        QCOMPARE(velmora::folderOf(bytes), velmora::encodePath(folder));
        QCOMPARE(velmora::fileNameOf(bytes), velmora::encodePath(name));
        QCOMPARE(velmora::holdingFolder(bytes), velmora::encodePath(holding));
        QCOMPARE(velmora::inFolder(velmora::folderOf(bytes), velmora::fileNameOf(bytes)), bytes);
    }

    // One "/" between a folder and a name however the folder was given; a folder named without
    // its final "/", but the root.
    void joining_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("joined");
        QTest::addColumn<QString>("bare");
        QTest::newRow("with its slash") << u"/a/"_s << u"/a/db.mdb"_s << u"/a"_s;
        QTest::newRow("without") << u"/a"_s << u"/a/db.mdb"_s << u"/a"_s;
        QTest::newRow("the root") << u"/"_s << u"/db.mdb"_s << u"/"_s;
        QTest::newRow("the current folder") << QString() << u"db.mdb"_s << QString();
    }
    void joining() {
        QFETCH(QString, folder);
        QFETCH(QString, joined);
        QFETCH(QString, bare);
        // A slash is added only when the folder lacks one, and an empty folder gives the bare
        // name.
        QCOMPARE(velmora::inFolder(folder, u"db.mdb"_s), joined);
        QCOMPARE(velmora::inFolder(folder.toUtf8(), QByteArray("db.mdb")), joined.toUtf8());
        // The final slash is dropped except from the root, which stays "/".
        QCOMPARE(velmora::withoutFinalSlash(folder), bare);
        QCOMPARE(velmora::withoutFinalSlash(folder.toUtf8()), bare.toUtf8());
    }
};

QTEST_GUILESS_MAIN(TestLocalPath)
#include "tst_localpath.moc"

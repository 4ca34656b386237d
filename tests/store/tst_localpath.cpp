// SPDX-License-Identifier: GPL-3.0-or-later
// File names are bytes: every byte string comes back from its text exactly.
#include "common/localpath.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestLocalPath : public QObject {
    Q_OBJECT
private slots:
    void bytesRoundTrip_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("validUtf8");
        QTest::newRow("plain") << QByteArray("/usr/lib/velmora/") << true;
        QTest::newRow("cyrillic") << QString(u"/tmp/Мой журнал/"_s).toUtf8() << true;
        QTest::newRow("emoji") << QString(u"/tmp/\U0001F4D3/"_s).toUtf8() << true;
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
        const QString text = velmora::decodePath(bytes);
        QCOMPARE(velmora::encodePath(text), bytes);
        if (validUtf8) {
            QCOMPARE(text, QString::fromUtf8(bytes));
        } else {
            QVERIFY(text != QString::fromUtf8(bytes));
        }
    }
};

QTEST_GUILESS_MAIN(TestLocalPath)
#include "tst_localpath.moc"

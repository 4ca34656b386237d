// SPDX-License-Identifier: GPL-3.0-or-later
// Jet 4 text bytes to UTF-16 code units: plain, compressed, and damaged.
#include "access/jettext.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Each code unit goes low byte first, as plain Jet 4 text stores it: Д (0x0414) becomes 14 04, and
// a surrogate pair becomes four bytes.
QByteArray utf16le(const QString& s) {
    QByteArray bytes;
    for (const QChar c : s) {
        bytes.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
    }
    return bytes;
}

} // namespace

class TestJetText : public QObject {
    Q_OBJECT
private slots:
    void decode_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("text");
        const QString pair = u"\U0001F600"_s;
        // No bytes is a readable, empty text.
        QTest::newRow("empty") << QByteArray() << true << QString();
        QTest::newRow("plain Cyrillic") << utf16le(u"Дом"_s) << true << u"Дом"_s;
        QTest::newRow("plain surrogate pair") << utf16le(u"a"_s + pair) << true << u"a"_s + pair;
        // A lone surrogate is passed through as it stands, not replaced.
        QTest::newRow("plain lone surrogate kept") << utf16le(QString(QChar(0xDC00))) << true << QString(QChar(0xDC00));
        // The literal is split because a hex escape takes every hex digit after it: "\xfeabc"
        // would be one escape. After the FF FE marker each byte is one code unit, so E9 gives é.
        QTest::newRow("compressed Latin") << QByteArray("\xff\xfe"
                                                        "abc")
                                          << true << u"abc"_s;
        QTest::newRow("compressed Latin-1 byte") << QByteArray("\xff\xfe"
                                                               "caf\xe9")
                                                 << true << u"café"_s;
        // One-byte run, two-byte run (Cyrillic), one-byte run again.
        QTest::newRow("alternating runs") << QByteArray("\xff\xfe"
                                                        "ab\0"
                                                        "\x14\x04\x3e\x04\0"
                                                        "c",
                                                        11)
                                          << true << u"abДоc"_s;
        // A zero byte switches between one-byte and two-byte runs, and the text begins in one-byte
        // mode, so a leading zero opens a two-byte run: 14 04 is Д. The explicit length keeps the
        // embedded NUL.
        QTest::newRow("starts with a two-byte run") << QByteArray("\xff\xfe\0"
                                                                  "\x14\x04",
                                                                  5)
                                                    << true << u"Д"_s;
        // The 8 bytes are FF FE, x, the switch 00, then D83D and DE01, each low byte first, kept
        // as a pair.
        QTest::newRow("compressed with a surrogate pair") << QByteArray("\xff\xfe"
                                                                        "x\0"
                                                                        "\x3d\xd8\x01\xde",
                                                                        8)
                                                          << true << u"x"_s + QChar(0xD83D) + QChar(0xDE01);
        // Without the marker the text must be whole two-byte units, so 3 bytes or 1 byte cannot be
        // read.
        QTest::newRow("odd byte count") << QByteArray("a\0b", 3) << false << QString();
        QTest::newRow("one byte") << QByteArray("a") << false << QString();
        // The two-byte run has only one byte left for its unit.
        QTest::newRow("two-byte run ends mid-unit") << QByteArray("\xff\xfe"
                                                                  "a\0"
                                                                  "\x14",
                                                                  5)
                                                    << false << QString();
        // A marker with nothing after it is unreadable, unlike the empty input above.
        QTest::newRow("marker alone") << QByteArray("\xff\xfe") << false << QString();
    }
    void decode() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, readable);
        QFETCH(QString, text);
        const std::optional<QString> got = velmora::access::decodeJetText(bytes);
        QCOMPARE(got.has_value(), readable);
        if (readable) {
            QCOMPARE(*got, text);
            // An empty text is a text, never NULL.
            QVERIFY(!got->isNull());
        }
    }
};

QTEST_GUILESS_MAIN(TestJetText)
#include "tst_jettext.moc"

// The outputs' escaping, entry by entry: what a strict reader of each format gets back is the note as typed.
#include "report/formats.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using velmora::report::Entry;

namespace {

// The whole output of one format for one entry filed under "Проект" on 2026-12-14.
QByteArray writeOne(const QString& format, const QString& note) {
    velmora::report::ReadOptions options;
    options.title = u"2026-12-14"_s;
    options.format = format;
    options.selection.from = options.selection.to = u"2026-12-14"_s;
    const QDate day(2026, 12, 14);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    velmora::report::Utf8Writer out(buffer);
    const auto writer = velmora::report::makeWriter(format, out, options, day, day);
    writer->begin();
    writer->entry(Entry{.id = 1, .themeId = 1, .themeName = u"Проект"_s, .date = u"2026-12-14"_s, .note = note});
    writer->end();
    out.flush();
    return buffer.data();
}

// The entry's item in a report: from its "- " to the blank line before the day's counts.
QString reportItem(const QString& format, const QString& note) {
    const QString report = QString::fromUtf8(writeOne(format, note));
    const qsizetype start = report.indexOf(u"Monday\n\n"_s);
    const qsizetype end = report.indexOf(u"\n1 entry"_s);
    return start < 0 || end < start ? report : report.mid(start + 8, end - start - 8);
}

} // namespace

class TestFormats : public QObject {
    Q_OBJECT
private slots:
    // A CR or LF alone is a line break to a CSV reader too: the field must be quoted to keep it.
    void csvLineBreaks_data() {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QByteArray>("row");
        QTest::newRow("lone CR") << u"a\rb"_s << QByteArray("1,2026-12-14,Проект,\"a\rb\"\r\n");
        QTest::newRow("CR at the end") << u"ab\r"_s << QByteArray("1,2026-12-14,Проект,\"ab\r\"\r\n");
        QTest::newRow("lone LF") << u"a\nb"_s << QByteArray("1,2026-12-14,Проект,\"a\nb\"\r\n");
    }
    void csvLineBreaks() {
        QFETCH(QString, note);
        QFETCH(QByteArray, row);
        QCOMPARE(writeOne(u"csv"_s, note), QByteArray("id,date,theme,note\r\n") + row);
    }

    // Every control character is escaped: the line holds none of them raw and parses back to the exact note.
    void jsonControlCharacters_data() {
        QTest::addColumn<QString>("note");
        for (char16_t c = 0; c <= 0x1f; ++c) {
            QTest::addRow("U+%04X", unsigned{c}) << u"a"_s + QChar(c) + u"b"_s;
        }
        QTest::newRow("U+007F") << u"a\u007Fb"_s;
        QTest::newRow("all of them") << [] {
            QString all;
            for (char16_t c = 0; c <= 0x1f; ++c) {
                all += QChar(c);
            }
            return all + QChar(0x7f);
        }();
    }
    void jsonControlCharacters() {
        QFETCH(QString, note);
        QByteArray line = writeOne(u"jsonl"_s, note);
        QVERIFY(line.endsWith('\n'));
        line.chop(1);
        for (const char byte : line) {
            QVERIFY2(static_cast<unsigned char>(byte) >= 0x20 && byte != 0x7f, line.toHex().constData());
        }
        QJsonParseError error{};
        const QJsonObject entry = QJsonDocument::fromJson(line, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(entry.value(u"note"_s).toString(), note);
    }

    // Markup characters: the text report shows the note as typed; the Markdown report escapes them, so a
    // Markdown renderer shows the note literally, line by line.
    void markup_data() {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("markdown");
        QTest::newRow("emphasis") << u"*a* _b_ **c**"_s << u"\\*a\\* \\_b\\_ \\*\\*c\\*\\*"_s;
        QTest::newRow("code") << u"`x` ```"_s << u"\\`x\\` \\`\\`\\`"_s;
        QTest::newRow("links and images") << u"![i](u) [l](u)"_s << u"\\!\\[i\\](u) \\[l\\](u)"_s;
        QTest::newRow("html and entities") << u"<b>&amp; &#35;"_s << u"\\<b\\>\\&amp; \\&\\#35;"_s;
        QTest::newRow("heading") << u"# h"_s << u"\\# h"_s;
        QTest::newRow("quote") << u"> q"_s << u"\\> q"_s;
        QTest::newRow("table") << u"a | b"_s << u"a \\| b"_s;
        QTest::newRow("strikethrough") << u"~~s~~"_s << u"\\~\\~s\\~\\~"_s;
        QTest::newRow("backslash") << u"a\\*b"_s << u"a\\\\\\*b"_s;
        QTest::newRow("bullet -") << u"- x"_s << u"\\- x"_s;
        QTest::newRow("bullet +") << u"+ x"_s << u"\\+ x"_s;
        QTest::newRow("rule") << u"==="_s << u"\\==="_s;
        QTest::newRow("numbered .") << u"1. x"_s << u"1\\. x"_s;
        QTest::newRow("numbered )") << u"10) x"_s << u"10\\) x"_s;
        QTest::newRow("indented code") << u"    x"_s << u"&#32;&#32;&#32;&#32;x"_s;
        QTest::newRow("tab") << u"\tx"_s << u"&#9;x"_s;
        QTest::newRow("markup starting later lines")
            << u"x\n- y\r\n1. z\r# w"_s << u"x\\\n  \\- y\\\n  1\\. z\\\n  \\# w"_s;
    }
    void markup() {
        QFETCH(QString, note);
        QFETCH(QString, markdown);
        QString typed = note;
        typed.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n').replace(u"\n"_s, u"\n  "_s);
        QCOMPARE(reportItem(u"text"_s, note), u"- Проект: "_s + typed + u"\n"_s);
        QCOMPARE(reportItem(u"markdown"_s, note), u"- **Проект**: "_s + markdown + u"\n"_s);
    }
};

QTEST_GUILESS_MAIN(TestFormats)
#include "tst_formats.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/uisupport.h"
#include "ui/memo.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <memory>
#include <vector>

using velmora::test::KeySink;

using namespace Qt::Literals::StringLiterals;
using velmora::ui::TMemo;

namespace {

// Types keys one event each: "\n" is Enter, "\v" is Shift+Enter, anything else a typed character.
void type(QWidget* target, const QString& keys) {
    for (const QChar c : keys) {
        if (c == u'\n') {
            QTest::keyClick(target, Qt::Key_Return);
        } else if (c == u'\v') {
            QTest::keyClick(target, Qt::Key_Return, Qt::ShiftModifier);
        } else {
            velmora::test::typeText(target, QString(c));
        }
    }
}

// A line of `size` characters with blanks between words, as a long paste brings it.
QString longLine(qsizetype size) {
    QString line;
    for (qsizetype i = 0; line.size() < size; ++i) {
        line += u"слово%1 "_s.arg(i);
    }
    line.truncate(size);
    return line;
}

void paste(TMemo* memo, const QString& text) {
    QApplication::clipboard()->setText(text);
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
}

// Checks that the line starting at block `blockNumber` shows the lines on screen that the whole
// line laid out at once has: its cuts do not show.
void expectWrappedAsOneLine(TMemo* memo, int blockNumber, const QString& line) {
    // The memo's lines on screen, piece after piece.
    QStringList shown;
    QTextBlock block = memo->document()->findBlockByNumber(blockNumber);
    QVERIFY(TMemo::continuesLine(block.next()));
    qreal width = 0;
    for (; block.isValid() && block.blockNumber() >= blockNumber &&
           (block.blockNumber() == blockNumber || TMemo::continuesLine(block));
         block = block.next()) {
        memo->document()->documentLayout()->blockBoundingRect(block);
        const QTextLayout* layout = block.layout();
        QVERIFY(layout->lineCount() > 0);
        width = layout->lineAt(0).width();
        for (int i = 0; i < layout->lineCount(); ++i) {
            shown << block.text().mid(layout->lineAt(i).textStart(), layout->lineAt(i).textLength());
        }
    }
    // The whole line, laid out as Qt lays out a block of the memo.
    QStringList whole;
    QTextLayout layout(line, memo->document()->defaultFont());
    layout.setTextOption(memo->document()->defaultTextOption());
    layout.beginLayout();
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        l.setLineWidth(width);
        whole << line.mid(l.textStart(), l.textLength());
    }
    layout.endLayout();
    QCOMPARE(shown, whole);
}

// Checks that no piece of a line from block `first` to block `last` ends in a short line on
// screen: the last line of each, laid out again from its start with the rest of the line after
// it, wraps exactly at the cut.
void expectNoShortLineAtCuts(TMemo* memo, int first, int last) {
    for (QTextBlock block = memo->document()->findBlockByNumber(first);
         block.isValid() && block.blockNumber() <= last && TMemo::continuesLine(block.next()); block = block.next()) {
        memo->document()->documentLayout()->blockBoundingRect(block);
        const QTextLayout* shown = block.layout();
        QVERIFY(shown->lineCount() > 0);
        const int lastStart = shown->lineAt(shown->lineCount() - 1).textStart();
        QString rest = block.text().mid(lastStart);
        for (QTextBlock next = block.next(); TMemo::continuesLine(next) && rest.size() < 2000; next = next.next()) {
            rest += next.text();
        }
        QTextLayout layout(rest, memo->document()->defaultFont());
        layout.setTextOption(memo->document()->defaultTextOption());
        layout.beginLayout();
        layout.createLine().setLineWidth(shown->lineAt(0).width());
        const QTextLine second = layout.createLine();
        const int wrapsAt = second.isValid() ? second.textStart() : -1;
        layout.endLayout();
        QVERIFY2(wrapsAt == block.length() - 1 - lastStart,
                 qPrintable(u"block %1 ends after %2 of its last line's %3 characters"_s.arg(block.blockNumber())
                                .arg(block.length() - 1 - lastStart)
                                .arg(wrapsAt)));
    }
}

// Scrolls the memo from its top to its bottom a page at a time, drawing each page.
void scrollThrough(TMemo* memo) {
    QScrollBar* bar = memo->verticalScrollBar();
    bar->setValue(0);
    memo->viewport()->repaint();
    // The scroll bar's range grows as the blocks are laid out.
    QCoreApplication::processEvents();
    while (bar->value() < bar->maximum()) {
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        memo->viewport()->repaint();
        QCoreApplication::processEvents();
    }
}

} // namespace

class TestMemo : public QObject {
    Q_OBJECT

    std::unique_ptr<KeySink> window;
    TMemo* memo = nullptr;
    QLineEdit* next = nullptr;

private slots:
    void init() {
        window = std::make_unique<KeySink>();
        memo = new TMemo(window.get());
        memo->setGeometry(24, 48, 457, 289);
        next = new QLineEdit(window.get());
        next->setGeometry(24, 350, 100, 22);
        window->resize(501, 400);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        memo->setFocus();
    }

    void cleanup() { window.reset(); }

    void typed_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::newRow("nothing") << QString() << QString() << 0;
        QTest::newRow("one line") << u"abc"_s << u"abc"_s << 1;
        QTest::newRow("line break after the text counts no line") << u"abc\n"_s << u"abc\r\n"_s << 1;
        QTest::newRow("only a line break") << u"\n"_s << u"\r\n"_s << 1;
        QTest::newRow("two line breaks") << u"\n\n"_s << u"\r\n\r\n"_s << 2;
        QTest::newRow("two lines") << u"a\nb"_s << u"a\r\nb"_s << 2;
        QTest::newRow("empty line between") << u"a\n\nb"_s << u"a\r\n\r\nb"_s << 3;
        QTest::newRow("blanks only") << u"  "_s << u"  "_s << 1;
        QTest::newRow("blank after the break is a line") << u"a\n "_s << u"a\r\n "_s << 2;
        QTest::newRow("blanks kept at both ends") << u" a \n b "_s << u" a \r\n b "_s << 2;
        QTest::newRow("non-breaking space stays one") << u"a\u00a0b\n\u00a0"_s << u"a\u00a0b\r\n\u00a0"_s << 2;
        QTest::newRow("cyrillic") << u"Запись\nвторая"_s << u"Запись\r\nвторая"_s << 2;
        QTest::newRow("Shift+Enter breaks the line too") << u"a\vb"_s << u"a\r\nb"_s << 2;
        QTest::newRow("Shift+Enter at the end") << u"a\v"_s << u"a\r\n"_s << 1;
        QTest::newRow("typed paragraph separator kept") << u"a\u2029b"_s << u"a\u2029b"_s << 2;
    }
    void typed() {
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(int, lines);
        type(memo, keys);
        QCOMPARE(memo->text(), text);
        QCOMPARE(memo->lineCount(), lines);
    }

    void backspaceJoinsLines() {
        type(memo, u"a\n"_s);
        QTest::keyClick(memo, Qt::Key_Backspace);
        QCOMPARE(memo->text(), u"a"_s);
        QCOMPARE(memo->lineCount(), 1);
        QTest::keyClick(memo, Qt::Key_Backspace);
        QCOMPARE(memo->text(), QString());
        QCOMPARE(memo->lineCount(), 0);
    }

    void setText_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::newRow("empty") << QString() << QString() << 0;
        QTest::newRow("CR LF") << u"a\r\nb"_s << u"a\r\nb"_s << 2;
        QTest::newRow("LF") << u"a\nb"_s << u"a\r\nb"_s << 2;
        QTest::newRow("CR") << u"a\rb"_s << u"a\r\nb"_s << 2;
        QTest::newRow("CR LF twice is two breaks, not four") << u"a\r\n\r\nb"_s << u"a\r\n\r\nb"_s << 3;
        QTest::newRow("LF CR is two breaks") << u"a\n\rb"_s << u"a\r\n\r\nb"_s << 3;
        QTest::newRow("mixed") << u"1\r2\n3\r\n4"_s << u"1\r\n2\r\n3\r\n4"_s << 4;
        QTest::newRow("break at the end kept, not doubled") << u"abc\r\n"_s << u"abc\r\n"_s << 1;
        QTest::newRow("only CR") << u"\r"_s << u"\r\n"_s << 1;
        QTest::newRow("line separator kept") << u"a\u2028b"_s << u"a\u2028b"_s << 2;
        QTest::newRow("paragraph separator kept") << u"a\u2029b"_s << u"a\u2029b"_s << 2;
        QTest::newRow("separators at the end") << u"a\u2028\u2029"_s << u"a\u2028\u2029"_s << 2;
        QTest::newRow("non-breaking space and tab kept") << u"x\u00a0y\t z"_s << u"x\u00a0y\t z"_s << 1;
        QTest::newRow("frame marks kept") << u"a\ufdd0b\ufdd1"_s << u"a\ufdd0b\ufdd1"_s << 1;
        QTest::newRow("blanks not trimmed") << u"  \r\n  "_s << u"  \r\n  "_s << 2;
    }
    void setText() {
        QFETCH(QString, given);
        QFETCH(QString, text);
        QFETCH(int, lines);
        memo->setText(given);
        QCOMPARE(memo->text(), text);
        QCOMPARE(memo->lineCount(), lines);
        // What text() gives back comes back unchanged.
        memo->setText(memo->text());
        QCOMPARE(memo->text(), text);
    }

    void typingGoesOnAfterSetText() {
        memo->setText(u"a\r\nb"_s);
        memo->moveCursor(QTextCursor::End);
        type(memo, u"\nc"_s);
        QCOMPARE(memo->text(), u"a\r\nb\r\nc"_s);
        memo->clear();
        QCOMPARE(memo->text(), QString());
        QCOMPARE(memo->lineCount(), 0);
    }

    void hundredThousandCharactersExact() {
        const QString piece = u"Запись\u00a0№ 12 —  text\twith\r\n"_s;
        QString given;
        while (given.size() < 100000) {
            given += piece;
        }
        given.truncate(100000);
        QCOMPARE(given.size(), 100000);
        memo->setText(given);
        QCOMPARE(memo->text(), given);
        QCOMPARE(memo->lineCount(), given.count(u"\r\n"_s) + 1);
    }

    void pastedTextKeepsItsBreaks() {
        QApplication::clipboard()->setText(u"a\r\nb\u00a0\rc"_s);
        type(memo, u"x"_s);
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(memo->text(), u"xa\r\nb\u00a0\r\nc"_s);
        QCOMPARE(memo->lineCount(), 3);
    }

    void pastingHundredThousandCharacters() {
        QString given;
        for (int i = 0; given.size() < 100000; ++i) {
            given += u"строка %1\r\n"_s.arg(i);
        }
        given.truncate(100000);
        QApplication::clipboard()->setText(given);
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(memo->text(), given);
    }

    // Wrapping on screen adds no line break and no line.
    void wrappedLinesAreOneLine_data() {
        QTest::addColumn<QString>("line");
        QTest::newRow("words") << QString(u"слово "_s).repeated(200);
        QTest::newRow("one long word") << QString(1000, u'ж');
    }
    void wrappedLinesAreOneLine() {
        QFETCH(QString, line);
        memo->setText(line);
        QCoreApplication::processEvents();
        QVERIFY(memo->document()->firstBlock().layout()->lineCount() > 1);
        QCOMPARE(memo->text(), line);
        QCOMPARE(memo->lineCount(), 1);
    }

    // No Enter leaves the memo: with Ctrl or Shift it starts a line as Enter does, with Alt or
    // Meta it does nothing (a half-written note must never reach the Add button).
    void enterStaysInTheMemo_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::newRow("Enter") << int(Qt::Key_Return) << 0 << u"ab\r\n"_s;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << u"ab\r\n"_s;
        QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier) << u"ab\r\n"_s;
        QTest::newRow("Ctrl+keypad Enter")
            << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier) << u"ab\r\n"_s;
        QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << u"ab\r\n"_s;
        QTest::newRow("Ctrl+Shift+Enter")
            << int(Qt::Key_Return) << int(Qt::ControlModifier | Qt::ShiftModifier) << u"ab\r\n"_s;
        QTest::newRow("Alt+Enter") << int(Qt::Key_Return) << int(Qt::AltModifier) << u"ab"_s;
        QTest::newRow("Meta+Enter") << int(Qt::Key_Return) << int(Qt::MetaModifier) << u"ab"_s;
        QTest::newRow("Alt+keypad Enter") << int(Qt::Key_Enter) << int(Qt::AltModifier | Qt::KeypadModifier) << u"ab"_s;
    }
    void enterStaysInTheMemo() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        type(memo, u"ab"_s);
        QTest::keyClick(memo, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(memo->text(), text);
        // QTest presses the modifier keys as well; those may pass.
        QVERIFY(std::none_of(window->keys.begin(), window->keys.end(),
                             [](int k) { return k == Qt::Key_Return || k == Qt::Key_Enter; }));
        // A selection is replaced by the new line.
        memo->selectAll();
        QTest::keyClick(memo, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(memo->text(), text == u"ab"_s ? u"ab"_s : u"\r\n"_s);
    }

    // Pasted separators come back as pasted, like every other character; the paragraph separator,
    // which the document holds only as a block boundary, included.
    void pastedSeparators() {
        const QString pasted = u"a\u2028b\u2029c\u0085d\u200be\ufefff\u202eg\u0000h\u00a0i\ufdd0j\ufffdk\ufdd1"_s;
        paste(memo, pasted);
        QCOMPARE(memo->text(), pasted);
        QCOMPARE(memo->lineCount(), 3);
        memo->selectAll();
        memo->copy();
        QCOMPARE(QApplication::clipboard()->text(), pasted);

        // Enter and Backspace at the paragraph boundary: a line break typed there, then taken back.
        QTextCursor cursor(memo->document()->findBlockByNumber(1));
        memo->setTextCursor(cursor);
        QTest::keyClick(memo, Qt::Key_Return);
        QCOMPARE(memo->text(), u"a\u2028b\u2029\r\nc\u0085d\u200be\ufefff\u202eg\u0000h\u00a0i\ufdd0j\ufffdk\ufdd1"_s);
        QTest::keyClick(memo, Qt::Key_Backspace);
        QCOMPARE(memo->text(), pasted);
        // Backspace once more takes the separator itself.
        QTest::keyClick(memo, Qt::Key_Backspace);
        QCOMPARE(memo->text(), u"a\u2028bc\u0085d\u200be\ufefff\u202eg\u0000h\u00a0i\ufdd0j\ufffdk\ufdd1"_s);
        memo->undo();
        QCOMPARE(memo->text(), pasted);
    }

    // What is typed after a pasted frame mark is itself, a replacement character included.
    void typedAfterFrameMark() {
        paste(memo, u"a\ufdd1"_s);
        type(memo, u"\ufffdb"_s);
        QCOMPARE(memo->text(), u"a\ufdd1\ufffdb"_s);
    }

    // A pasted line far longer than a screen is held in pieces, one line all the same: the note
    // reads back exactly, and the keys act at a piece boundary as anywhere within a line.
    void longLinePastedInPieces() {
        const QString line = longLine(10 * TMemo::kPieceLength + 17);
        const QString pasted = u"first\r\n"_s + line + u"\u2028\r\nlast"_s;
        type(memo, u"x"_s);
        paste(memo, pasted);
        QCOMPARE(memo->text(), u"x"_s + pasted);
        QCOMPARE(memo->lineCount(), 4);
        QVERIFY(memo->blockCount() > 10);
        for (QTextBlock block = memo->document()->firstBlock(); block.isValid(); block = block.next()) {
            QVERIFY(block.length() <= TMemo::kPieceLength + 1);
        }

        // Copying the whole note gives the line in one piece.
        memo->selectAll();
        memo->copy();
        QCOMPARE(QApplication::clipboard()->text(), QString(u"x"_s + pasted).replace(u"\r\n"_s, u"\n"_s));

        // At the start of the second piece: Backspace takes the character before it, Delete the
        // one after, Enter breaks the line there.
        const QTextBlock second = memo->document()->findBlockByNumber(2);
        QVERIFY(TMemo::continuesLine(second));
        // Where the second piece starts in the text: after "x", "first" and CR LF, and the first piece.
        const qsizetype at = 8 + second.previous().length() - 1;
        QTextCursor cursor(second);
        memo->setTextCursor(cursor);
        QTest::keyClick(memo, Qt::Key_Backspace);
        QString expected = u"x"_s + pasted;
        expected.remove(at - 1, 1);
        QCOMPARE(memo->text(), expected);
        // The cursor now stands at the end of the first piece; Delete takes the next piece's first.
        QTest::keyClick(memo, Qt::Key_Delete);
        expected.remove(at - 1, 1);
        QCOMPARE(memo->text(), expected);
        QTest::keyClick(memo, Qt::Key_Return);
        expected.insert(at - 1, u"\r\n"_s);
        QCOMPARE(memo->text(), expected);

        // Undo takes the edits back, the paste last.
        for (int i = 0; i < 3; ++i) {
            memo->undo();
        }
        QCOMPARE(memo->text(), u"x"_s + pasted);
        memo->undo();
        QCOMPARE(memo->text(), u"x"_s);
    }

    // Lines without a blank are cut between characters, never inside a surrogate pair or before
    // a combining mark; pastes one after another into one line are cut as well.
    void longLinesWithoutBlanks_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("times");
        QTest::newRow("letters") << QString(3 * TMemo::kPieceLength + 5, u'ж') << 1;
        QTest::newRow("surrogate pairs") << QString(u"\U0001F600"_s).repeated(2 * TMemo::kPieceLength + 1) << 1;
        QTest::newRow("combining marks") << QString(u"e\u0301\u0301"_s).repeated(TMemo::kPieceLength + 7) << 1;
        QTest::newRow("pasted again and again") << QString(TMemo::kPieceLength - 10, u'ю') << 5;
    }
    void longLinesWithoutBlanks() {
        QFETCH(QString, line);
        QFETCH(int, times);
        for (int i = 0; i < times; ++i) {
            paste(memo, line);
        }
        QCOMPARE(memo->text(), line.repeated(times));
        QCOMPARE(memo->lineCount(), 1);
        QVERIFY(memo->blockCount() > 1);
        for (QTextBlock block = memo->document()->firstBlock(); block.isValid(); block = block.next()) {
            QVERIFY(block.length() <= TMemo::kPieceLength + 1);
            const QString text = block.text();
            QVERIFY(!text.isEmpty());
            QVERIFY(!text.front().isLowSurrogate());
            QVERIFY(text.front().category() != QChar::Mark_NonSpacing);
        }
    }

    // A selection across pieces removed, the line goes on whole; from the start of the line, the
    // line break before it stays.
    void selectionAcrossPiecesRemoved_data() {
        QTest::addColumn<int>("start");
        QTest::newRow("within the line") << 100;
        QTest::newRow("from the start of the line") << 0;
    }
    void selectionAcrossPiecesRemoved() {
        QFETCH(int, start);
        const QString line = longLine(3 * TMemo::kPieceLength);
        paste(memo, u"first\r\n"_s + line + u"\r\nnext"_s);
        const int lineStart = memo->document()->findBlockByNumber(1).position();
        QTextCursor cursor = memo->textCursor();
        cursor.setPosition(lineStart + start);
        cursor.setPosition(lineStart + start + 2 * TMemo::kPieceLength, QTextCursor::KeepAnchor);
        memo->setTextCursor(cursor);
        const QString selected = cursor.selectedText();
        QTest::keyClick(memo, Qt::Key_Delete);
        QString rest = line;
        // The selection holds the document's piece boundaries, which the text does not have.
        QVERIFY(selected.count(QChar::ParagraphSeparator) >= 2);
        rest.remove(start, selected.size() - selected.count(QChar::ParagraphSeparator));
        QCOMPARE(memo->text(), u"first\r\n"_s + rest + u"\r\nnext"_s);
        QCOMPARE(memo->lineCount(), 3);
        memo->undo();
        QCOMPARE(memo->text(), u"first\r\n"_s + line + u"\r\nnext"_s);
    }

    // Every cut falls where the whole line has a grapheme boundary: never between the two
    // regional indicators of a flag, whatever the flags before it, nor between a blank and the
    // combining mark on it.
    void cutsAtGraphemeBoundaries_data() {
        QTest::addColumn<QString>("line");
        // Each line also three times over: longer than the lines cut where they wrap at every
        // edit, whose pieces are cut again as they are drawn.
        for (const int times : {1, 3}) {
            const auto row = [times](const char* name) -> QTestData& {
                return QTest::addRow("%s%s", name, times == 1 ? "" : ", cut as drawn");
            };
            const QString flags = QString(u"\U0001F1FA\U0001F1E6"_s).repeated(2 * TMemo::kPieceLength);
            row("flags") << flags.repeated(times);
            row("flags after one letter") << u"a"_s + flags.repeated(times);
            row("flags after three letters") << u"abc"_s + flags.repeated(times);
            row("flags after a lone indicator") << u"\U0001F1FA"_s + flags.repeated(times);
            row("blanks with an accent") << QString(u"ab \u0301"_s).repeated(times * 3 * TMemo::kPieceLength / 4);
            row("blanks with accents, odd")
                << u"x"_s + QString(u"abc \u0301\u0302"_s).repeated(times * TMemo::kPieceLength);
        }
    }
    void cutsAtGraphemeBoundaries() {
        QFETCH(QString, line);
        paste(memo, line);
        scrollThrough(memo);
        QCOMPARE(memo->text(), line);
        QVERIFY(memo->blockCount() > 1);
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
        for (QTextBlock block = memo->document()->firstBlock().next(); block.isValid(); block = block.next()) {
            QVERIFY(TMemo::continuesLine(block));
            // One line: a block's position is its offset in the text.
            graphemes.setPosition(block.position() - block.blockNumber());
            QVERIFY2(graphemes.isAtBoundary(), qPrintable(QString::number(graphemes.position())));
        }
    }

    // On a line held in pieces, the keys and clicks that act on characters, words and lines do
    // what they do on a short line. The line stands between two others; S and E are its start and
    // end, M a place within it: for the long line the cut, reached from the piece before it
    // ("M<") or from the piece after it ("M>"). Each row runs on a short and on a long line with
    // the same expectations: what is removed, where the anchor and the cursor end.
    void longLineActsAsOneLine_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("removedFrom");
        QTest::addColumn<QString>("removedTo");
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<QString>("position");
        struct Row {
            const char* name;
            const char* start;
            const char* action;
            const char* removedFrom;
            const char* removedTo;
            const char* anchor;
            const char* position;
        };
        const Row rows[] = {
            {"Right from the piece before", "M<", "Right", "", "", "M+1", "M+1"},
            {"Left from the piece after", "M>", "Left", "", "", "M-1", "M-1"},
            {"Right twice from the piece after", "M>", "Right Right", "", "", "M+2", "M+2"},
            {"Shift+Right across", "M<", "Shift+Right Shift+Right", "", "", "M", "M+2"},
            {"Shift+Left across", "M>", "Shift+Left", "", "", "M", "M-1"},
            {"Ctrl+Left at the end", "E", "Ctrl+Left", "", "", "S", "S"},
            {"Ctrl+Left twice at the end", "E", "Ctrl+Left Ctrl+Left", "", "", "S-2", "S-2"},
            {"Ctrl+Left in the middle", "M>", "Ctrl+Left", "", "", "S", "S"},
            {"Ctrl+Right at the start", "S", "Ctrl+Right", "", "", "E", "E"},
            {"Ctrl+Right in the middle", "M<", "Ctrl+Right", "", "", "E", "E"},
            {"Ctrl+Shift+Left at the end", "E", "Ctrl+Shift+Left", "", "", "E", "S"},
            {"Ctrl+Shift+Right at the start", "S", "Ctrl+Shift+Right", "", "", "S", "E"},
            {"Ctrl+Backspace at the end", "E", "Ctrl+Backspace", "S", "E", "S", "S"},
            {"Ctrl+Backspace twice at the end", "E", "Ctrl+Backspace Ctrl+Backspace", "S-2", "E", "S-2", "S-2"},
            {"Ctrl+Backspace in the middle", "M>", "Ctrl+Backspace", "S", "M", "S", "S"},
            {"Ctrl+Delete at the start", "S", "Ctrl+Delete", "S", "E", "S", "S"},
            {"Ctrl+Delete in the middle", "M<", "Ctrl+Delete", "M", "E", "M", "M"},
            {"Backspace from the piece after", "M>", "Backspace", "M-1", "M", "M-1", "M-1"},
            {"Delete from the piece before", "M<", "Delete", "M", "M+1", "M", "M"},
            {"Shift+Delete deletes as Delete", "M<", "Shift+Delete", "M", "M+1", "M", "M"},
            {"Shift+Backspace deletes as Backspace", "M>", "Shift+Backspace", "M-1", "M", "M-1", "M-1"},
            {"Shift+Delete cuts a selection", "M<", "Shift+Left Shift+Delete", "M-1", "M", "M-1", "M-1"},
            {"double click selects the word", "M>", "DoubleClick", "", "", "S", "E"},
            {"triple click selects the line and its break", "M>", "TripleClick", "", "", "S", "E+2"},
        };
        for (const int length : {40, 5000, 40000}) {
            for (const Row& row : rows) {
                QTest::addRow("%s, %d characters", row.name, length)
                    << length << QString::fromLatin1(row.start) << QString::fromLatin1(row.action)
                    << QString::fromLatin1(row.removedFrom) << QString::fromLatin1(row.removedTo)
                    << QString::fromLatin1(row.anchor) << QString::fromLatin1(row.position);
            }
        }
    }
    void longLineActsAsOneLine() {
        QFETCH(int, length);
        QFETCH(QString, start);
        QFETCH(QString, action);
        QFETCH(QString, removedFrom);
        QFETCH(QString, removedTo);
        QFETCH(QString, anchor);
        QFETCH(QString, position);

        const QString before = u"один два\r\n"_s;
        const QString line(length, u'ж');
        const QString note = before + line + u"\r\nтри"_s;
        paste(memo, note);
        QCOMPARE(memo->text(), note);
        const QTextBlock lineBlock = memo->document()->findBlockByNumber(1);
        // The long line is held in pieces, the short one is not; M is the cut or the middle.
        const bool cut = TMemo::continuesLine(lineBlock.next());
        QCOMPARE(cut, length > TMemo::kPieceLength);
        const int middle = cut ? lineBlock.length() - 1 : length / 2;

        // A point such as "M+1" or "S-2" as an offset in the note's text.
        const auto offset = [&](const QString& point) {
            const QChar base = point.at(0);
            const int at = base == u'S' ? 0 : base == u'E' ? length : middle;
            return static_cast<int>(before.size()) + at + (point.size() > 1 ? point.mid(1).toInt() : 0);
        };
        // And back: the text offset of a document position, each line break counting two.
        const auto textOffset = [this](int documentPosition) {
            int result = documentPosition;
            const QTextBlock at = memo->document()->findBlock(documentPosition);
            for (QTextBlock block = memo->document()->firstBlock().next();
                 block.isValid() && block.blockNumber() <= at.blockNumber(); block = block.next()) {
                result += TMemo::continuesLine(block) ? -1 : 1;
            }
            return result;
        };

        QTextCursor cursor(memo->document());
        if (start == u"S"_s) {
            cursor.setPosition(lineBlock.position());
        } else if (start == u"E"_s) {
            QTextBlock last = lineBlock;
            while (TMemo::continuesLine(last.next())) {
                last = last.next();
            }
            cursor.setPosition(last.position() + last.length() - 1);
        } else {
            // "M<" ends the piece before the cut, "M>" starts the one after it.
            cursor.setPosition(lineBlock.position() + middle + (cut && start == u"M>"_s ? 1 : 0));
        }
        QCOMPARE(textOffset(cursor.position()), offset(start.left(1)));
        memo->setTextCursor(cursor);
        memo->ensureCursorVisible();

        for (const QString& step : action.split(u' ')) {
            if (step == u"DoubleClick"_s || step == u"TripleClick"_s) {
                // Just right of the cursor: on the first character of the piece after the cut.
                const QPoint at = memo->cursorRect().center() + QPoint(3, 0);
                QTest::mouseDClick(memo->viewport(), Qt::LeftButton, {}, at);
                if (step == u"TripleClick"_s) {
                    QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, at);
                }
            } else {
                const QKeySequence key(step);
                QCOMPARE(key.count(), 1);
                QTest::keyClick(memo, key[0].key(), key[0].keyboardModifiers());
            }
        }

        QString expected = note;
        if (!removedFrom.isEmpty()) {
            expected.remove(offset(removedFrom), offset(removedTo) - offset(removedFrom));
        }
        QCOMPARE(memo->text(), expected);
        QCOMPARE(textOffset(memo->textCursor().anchor()), offset(anchor));
        QCOMPARE(textOffset(memo->textCursor().position()), offset(position));
    }

    // A line held in pieces shows as one: its lines on screen are those of the whole line laid
    // out at once, after a paste and after typing and deleting in it.
    void wrapsAsOneLine_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("deleted");
        QTest::newRow("words") << longLine(5000) << QString() << 0;
        QTest::newRow("one word") << QString(5000, u'ж') << QString() << 0;
        QTest::newRow("words, several cuts") << longLine(20000) << QString() << 0;
        QTest::newRow("words, typed into") << longLine(9000) << u"ещё слова "_s << 0;
        QTest::newRow("one word, typed into") << QString(9000, u'ж') << u"жж"_s << 0;
        QTest::newRow("words, deleted from") << longLine(9000) << QString() << 7;
        QTest::newRow("one word, deleted from") << QString(9000, u'ж') << QString() << 3;
    }
    void wrapsAsOneLine() {
        QFETCH(QString, line);
        QFETCH(QString, typed);
        QFETCH(int, deleted);
        const QString pasted = u"a\r\n"_s + line + u"\r\nb"_s;
        paste(memo, pasted);
        QTextCursor cursor(memo->document()->findBlockByNumber(1));
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 5);
        memo->setTextCursor(cursor);
        type(memo, typed);
        for (int i = 0; i < deleted; ++i) {
            QTest::keyClick(memo, Qt::Key_Delete);
        }
        line = line.left(5) + typed + line.mid(5 + deleted);
        QCOMPARE(memo->text(), u"a\r\n"_s + line + u"\r\nb"_s);

        expectWrappedAsOneLine(memo, 1, line);
        if (QTest::currentTestFailed()) {
            return;
        }

        // Moving the cuts is part of the edits: undo takes the edits back, redo brings them again.
        const QString edited = memo->text();
        for (int i = 0; i < 20 && memo->text() != pasted; ++i) {
            memo->undo();
        }
        QCOMPARE(memo->text(), pasted);
        while (memo->document()->isRedoAvailable()) {
            memo->redo();
        }
        QCOMPARE(memo->text(), edited);
    }

    // One edit anywhere in a long line, next to a cut between its pieces too, is one step to undo:
    // one Ctrl+Z brings the note back, and one Ctrl+Shift+Z the edit.
    void editNearACutIsOneUndoStep_data() {
        QTest::addColumn<int>("fromCut");
        QTest::addColumn<int>("key");
        for (const int offset : {-40, -2, -1, 0, 1, 2, 40}) {
            for (const auto& [name, key] :
                 {std::pair{"typed", int(Qt::Key_X)}, std::pair{"Backspace", int(Qt::Key_Backspace)},
                  std::pair{"Delete", int(Qt::Key_Delete)}}) {
                QTest::newRow(qPrintable(u"%1, %2 from a cut"_s.arg(QLatin1StringView(name)).arg(offset)))
                    << offset << key;
            }
        }
    }
    void editNearACutIsOneUndoStep() {
        QFETCH(int, fromCut);
        QFETCH(int, key);
        const QString note = u"a\r\n"_s + longLine(9000) + u"\r\nb"_s;
        paste(memo, note);
        memo->viewport()->repaint();
        QTextBlock second = memo->document()->findBlockByNumber(2);
        QVERIFY(TMemo::continuesLine(second));
        QTextCursor cursor(memo->document());
        cursor.setPosition(second.position() + fromCut);
        memo->setTextCursor(cursor);
        if (key == Qt::Key_X) {
            type(memo, u"x"_s);
        } else {
            QTest::keyClick(memo, Qt::Key(key));
        }
        const QString edited = memo->text();
        QCOMPARE(std::abs(edited.size() - note.size()), 1);
        QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(memo->text(), note);
        QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(memo->text(), edited);
    }

    // A text set before the memo is shown is cut where it wraps once the memo knows its width (a
    // line too long for that once it is drawn); that is no edit to undo.
    void textSetBeforeShownWrapsAsOneLine_data() {
        QTest::addColumn<int>("length");
        QTest::newRow("cut where it wraps") << 9000;
        QTest::newRow("cut as drawn") << 40000;
    }
    void textSetBeforeShownWrapsAsOneLine() {
        QFETCH(int, length);
        window->hide();
        const QString line(length, u'ж');
        memo->setText(u"a\r\n"_s + line);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        scrollThrough(memo);
        expectWrappedAsOneLine(memo, 1, line);
        QVERIFY(!memo->document()->isUndoAvailable());
        QCOMPARE(memo->text(), u"a\r\n"_s + line);
    }

    // A line longer than those cut where they wrap at every edit shows no cut either: the pieces
    // in view are cut where the line wraps when they are drawn, after a jump into the middle of
    // the line, scrolling through it and after the width changes. The note stays exact and the
    // paste, with every cut moved since, one step to undo and redo.
    void veryLongLineShowsNoCut_data() {
        QTest::addColumn<QString>("line");
        QTest::newRow("words") << longLine(40000);
        QTest::newRow("one word") << QString(40000, u'ж');
    }
    void veryLongLineShowsNoCut() {
        QFETCH(QString, line);
        QVERIFY(line.size() > TMemo::kWrappedLineLength);
        const QString note = u"a\r\n"_s + line + u"\r\nb"_s;
        paste(memo, note);
        memo->viewport()->repaint();
        QVERIFY(memo->blockCount() > 10);

        // Around the line's 20,000th character: the pieces in view.
        QTextCursor cursor(memo->document()->findBlockByNumber(1));
        cursor.setPosition(cursor.position() + 20000);
        memo->setTextCursor(cursor);
        memo->centerCursor();
        memo->viewport()->repaint();
        const int topPiece = memo->cursorForPosition(QPoint(0, 0)).blockNumber();
        const int bottomPiece = memo->cursorForPosition(QPoint(0, memo->viewport()->height() - 1)).blockNumber();
        QVERIFY(topPiece > 1);
        expectNoShortLineAtCuts(memo, topPiece, bottomPiece);
        if (QTest::currentTestFailed()) {
            return;
        }
        QCOMPARE(memo->text(), note);

        // Scrolled through from the top, the pieces show the whole line's lines.
        scrollThrough(memo);
        expectWrappedAsOneLine(memo, 1, line);
        if (QTest::currentTestFailed()) {
            return;
        }
        QCOMPARE(memo->text(), note);

        // Narrower, and scrolled through again.
        memo->setGeometry(24, 48, 300, 289);
        scrollThrough(memo);
        expectNoShortLineAtCuts(memo, 1, memo->blockCount() - 2);
        if (QTest::currentTestFailed()) {
            return;
        }
        QCOMPARE(memo->text(), note);

        memo->undo();
        QCOMPARE(memo->text(), QString());
        memo->redo();
        QCOMPARE(memo->text(), note);
        expectNoShortLineAtCuts(memo, 1, memo->blockCount() - 2);

        // Words typed into the middle of the view: the pieces in view move their cuts with them.
        const QTextCursor middle = memo->cursorForPosition(QPoint(100, memo->viewport()->height() / 2));
        memo->setTextCursor(middle);
        const QString typed = u"ещё несколько слов "_s;
        type(memo, typed);
        memo->viewport()->repaint();
        expectNoShortLineAtCuts(memo, memo->cursorForPosition(QPoint(0, 0)).blockNumber(),
                                memo->cursorForPosition(QPoint(0, memo->viewport()->height() - 1)).blockNumber());
        QString edited = memo->text();
        QCOMPARE(edited.remove(typed), note);
    }

    void tabMovesTheFocus() {
        type(memo, u"a"_s);
        QTest::keyClick(memo, Qt::Key_Tab);
        QTRY_VERIFY(next->hasFocus());
        QCOMPARE(memo->text(), u"a"_s);
    }
};

QTEST_MAIN(TestMemo)
#include "tst_memo.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-bench-paste: a long paste into the note editor, as a user makes it with Ctrl+V. For each
// size and shape the window is built afresh; the figures are the time from the paste to the
// editor drawn again with its cursor, the median time of a typed key drawn, the CPU the process
// spends while the editor sits idle with the focus, and whether the note reads back exactly.
#include "ui/memo.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <ctime>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// `size` characters of words (or of one letter), as one line or broken every `lineLength` characters.
QString sample(qsizetype size, qsizetype lineLength, bool blanks) {
    const QString words = blanks ? u"Запись о работе: проверка, отчёт и план на завтра; "_s : u"ж"_s;
    QString text;
    text.reserve(size + size / 50);
    qsizetype column = 0;
    while (text.size() < size) {
        const QChar c = words.at(text.size() % words.size());
        if (lineLength > 0 && column == lineLength) {
            text += u"\r\n"_s;
            column = 0;
        } else {
            text += c;
            ++column;
        }
    }
    text.truncate(size);
    return text;
}

struct Figures {
    double pasteSeconds = 0;
    double keyMilliseconds = 0;
    double idleCpuPercent = 0;
    double pageMilliseconds = 0;
    double slowestPageMilliseconds = 0;
    bool exact = false;
};

Figures measure(const QString& pasted, bool typeAtStart) {
    QWidget window;
    window.resize(501, 400);
    auto* memo = new velmora::ui::TMemo(&window);
    memo->setGeometry(24, 48, 457, 289);
    window.show();
    window.activateWindow();
    (void)QTest::qWaitForWindowExposed(&window);
    memo->setFocus();
    QApplication::clipboard()->setText(pasted);
    QCoreApplication::processEvents();

    Figures figures;
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();
    memo->viewport()->repaint();
    figures.pasteSeconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;

    if (typeAtStart) {
        memo->moveCursor(QTextCursor::Start);
        QCoreApplication::processEvents();
    }
    const QString typed = u"дальше"_s;
    std::vector<double> keys;
    for (const QChar c : typed) {
        timer.restart();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(memo, &press);
        QApplication::sendEvent(memo, &release);
        QCoreApplication::processEvents();
        memo->viewport()->repaint();
        keys.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(keys.begin(), keys.end());
    figures.keyMilliseconds = keys[keys.size() / 2];

    // The cursor blinks meanwhile; each blink redraws the line it stands on.
    const double idleFrom = cpuSeconds();
    timer.restart();
    QEventLoop idle;
    QTimer::singleShot(3000, &idle, &QEventLoop::quit);
    idle.exec();
    figures.idleCpuPercent = 100.0 * (cpuSeconds() - idleFrom) / (static_cast<double>(timer.nsecsElapsed()) / 1e9);

    // Pages drawn from the middle of the note on, each one seen for the first time.
    QScrollBar* bar = memo->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    memo->viewport()->repaint();
    std::vector<double> pages;
    for (int i = 0; i < 9; ++i) {
        timer.restart();
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCoreApplication::processEvents();
        memo->viewport()->repaint();
        pages.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(pages.begin(), pages.end());
    figures.pageMilliseconds = pages[pages.size() / 2];
    figures.slowestPageMilliseconds = pages.back();

    QString expected = typeAtStart ? typed + pasted : pasted + typed;
    figures.exact = memo->text() == expected;
    return figures;
}

} // namespace

int main(int argc, char* argv[]) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QTextStream out(stdout);
    qsizetype megabyte = 1'000'000;
    const QStringList args = QCoreApplication::arguments();
    if (args.size() > 1) {
        megabyte = args.at(1).toLongLong(); // a smaller "megabyte" for a quick look
    }
    out << "paste into the note (" << QGuiApplication::platformName() << "): seconds to the window answering, "
        << "median ms per typed key afterwards, idle CPU with the focus in the note, median and slowest ms per "
        << "page scrolled down from the middle\n";
    bool allExact = true;
    struct Shape {
        const char* name;
        qsizetype lineLength;
        bool blanks;
    };
    const Shape shapes[] = {{"as one line", 0, true}, {"in lines of 100", 100, true}, {"as one word", 0, false}};
    for (const int megabytes : {1, 10}) {
        for (const Shape& shape : shapes) {
            const QString pasted = sample(megabytes * megabyte, shape.lineLength, shape.blanks);
            const Figures f = measure(pasted, false);
            allExact = allExact && f.exact;
            out << QString::asprintf(
                "%2d MB %-16s paste %6.2f s   key %6.1f ms   idle CPU %4.1f %%   page %5.1f / %5.1f ms   "
                "note %s (goal: paste < 2 s, idle CPU ~0)\n",
                megabytes, shape.name, f.pasteSeconds, f.keyMilliseconds, f.idleCpuPercent, f.pageMilliseconds,
                f.slowestPageMilliseconds, f.exact ? "exact" : "DIFFERS");
            out.flush();
        }
    }
    // The longest lines the editor keeps cut where they wrap: every key moves the cuts after it,
    // so the keys are typed at the line's start.
    out << "the longest line cut where it wraps (" << velmora::ui::TMemo::kWrappedLineLength
        << " characters), keys typed at its start\n";
    for (const Shape& shape : {shapes[0], shapes[2]}) {
        const QString pasted = sample(velmora::ui::TMemo::kWrappedLineLength, 0, shape.blanks);
        const Figures f = measure(pasted, true);
        allExact = allExact && f.exact;
        out << QString::asprintf(
            "   %-16s paste %6.2f s   key %6.1f ms   idle CPU %4.1f %%   page %5.1f / %5.1f ms   note %s\n", shape.name,
            f.pasteSeconds, f.keyMilliseconds, f.idleCpuPercent, f.pageMilliseconds, f.slowestPageMilliseconds,
            f.exact ? "exact" : "DIFFERS");
        out.flush();
    }
    return allExact ? 0 : 1;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-bench-themebox: the theme box of the real window with a journal of many themes, from a
// key to the repaint it causes: opening the drop-down, typing a letter that completes a theme, one
// that begins no item (every name is compared), Backspace, and a letter typed into the open list
// that only its last item begins with (the list searches every row). The window runs on the X
// display in DISPLAY (a bare Xvfb): the time ends when the window system has the new picture,
// that is when the window that shows the change has been painted and flushed.
#include "app/mainform.h"
#include "common/measure.h"
#include "ui/application.h"
#include "ui/combobox.h"
#include "ui/dialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextStream>
#include <QWindow>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace velmora;

namespace {

constexpr int kWarmUp = 3;
constexpr int kRuns = 15;
constexpr double kGoalMs = 50.0;

using velmora::bench::Clock;
using velmora::bench::interleave;
using velmora::bench::Samples;

struct Failure : std::runtime_error {
    explicit Failure(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Notes when a window that shows the watched widget has been painted and flushed: the window's
// expose or update request is handled in one go, painting every dirty widget and then flushing.
class RepaintWatch : public QApplication {
public:
    using QApplication::QApplication;

    void watch(QWidget* widget) {
        watched_ = widget;
        painted_ = false;
        done_.reset();
    }
    std::optional<Clock::time_point> done() const { return done_; }

    bool notify(QObject* receiver, QEvent* event) override {
        const QEvent::Type type = event->type();
        // A window's own expose (and the paint the platform asks for) and the update request Qt
        // posts to a top-level widget: each paints what is dirty, then flushes it.
        const bool windowPass = receiver->isWindowType() ? type == QEvent::Expose || type == QEvent::Paint
                                                         : type == QEvent::UpdateRequest && receiver->isWidgetType() &&
                                                               static_cast<QWidget*>(receiver)->isWindow();
        const bool result = QApplication::notify(receiver, event);
        if (watched_ != nullptr && type == QEvent::Paint && receiver == watched_) {
            painted_ = true;
        }
        if (windowPass && painted_ && !done_) {
            done_ = Clock::now();
        }
        return result;
    }

private:
    QWidget* watched_ = nullptr;
    bool painted_ = false;
    std::optional<Clock::time_point> done_;
};

RepaintWatch* watchApp() {
    return static_cast<RepaintWatch*>(QCoreApplication::instance());
}

// Handles events for `ms`, so that what a step left behind is painted before the next key.
void settle(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

void sendKey(QWidget* target, Qt::Key key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

// Milliseconds from the key to `painted` on screen; none when `painted` is hidden a second after
// the key (a list whose showing the X server refused, see openList).
std::optional<double> tryKeyToRepaint(QWidget* target, Qt::Key key, const QString& text, QWidget* painted) {
    RepaintWatch* app = watchApp();
    app->watch(painted);
    const auto start = Clock::now();
    sendKey(target, key, text);
    QElapsedTimer limit;
    limit.start();
    while (!app->done()) {
        if (limit.elapsed() > 1000 && !painted->isVisible()) {
            app->watch(nullptr);
            return std::nullopt;
        }
        if (limit.elapsed() > 5000) {
            throw Failure(u"no repaint within 5 s of a key"_s);
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    const double ms = std::chrono::duration<double, std::milli>(*app->done() - start).count();
    app->watch(nullptr);
    return ms;
}

double keyToRepaint(QWidget* target, Qt::Key key, const QString& text, QWidget* painted) {
    const std::optional<double> ms = tryKeyToRepaint(target, key, text, painted);
    if (!ms) {
        throw Failure(u"what the key changes was not shown"_s);
    }
    return *ms;
}

int run(const QString& folder, QTextStream& out) {
    QStringList boxes;
    ui::dialogs().errorBox = [&](const QString&, const QString& text) { boxes << text; };
    ui::dialogs().messageBox = [&](const QString&, const QString& text) { boxes << text; };
    ui::dialogs().inputBox = [&](const QString&, const QString& text, const QString&) {
        boxes << text;
        return QString();
    };
    ui::overrideProgramFilePath(folder + u"velmora"_s);
    app::TMainForm form;
    form.show();
    settle(300);
    if (!boxes.isEmpty() || !form.Connect.connected()) {
        throw Failure(u"the window did not open the journal: %1"_s.arg(boxes.join(u"; "_s)));
    }
    ui::TComboBox* box = form.CB;
    QLineEdit* edit = box->lineEdit();
    QWidget* list = box->view()->viewport();
    out << u"journal: %1 (%2 themes)\n"_s.arg(folder).arg(box->count() - 2);
    // Letters from the journal: one that begins a theme early in the list, one that begins no item,
    // and the first letter of the last item, which no theme may begin with.
    const QString last = box->itemText(box->count() - 1);
    const QString lastLetter = last.left(1).toLower();
    QString completing;
    QString nothing;
    for (const QString& letter : {u"с"_s, u"п"_s, u"s"_s, u"p"_s, u"к"_s, u"m"_s, u"а"_s}) {
        const int match = [&] {
            for (int i = 0; i < box->count(); ++i) {
                if (box->itemText(i).startsWith(letter, Qt::CaseInsensitive)) {
                    return i;
                }
            }
            return -1;
        }();
        if (match > 0 && match < box->count() - 1) {
            completing = letter;
            break;
        }
    }
    for (const QString& letter : {u"ж"_s, u"щ"_s, u"q"_s, u"z"_s, u"ю"_s}) {
        bool begins = false;
        for (int i = 0; i < box->count() && !begins; ++i) {
            begins = box->itemText(i).startsWith(letter, Qt::CaseInsensitive);
        }
        if (!begins) {
            nothing = letter;
            break;
        }
    }
    for (int i = 0; i < box->count() - 1; ++i) {
        if (box->itemText(i).startsWith(lastLetter, Qt::CaseInsensitive)) {
            throw Failure(u"an earlier item begins with the last item's letter: %1"_s.arg(box->itemText(i)));
        }
    }
    if (completing.isEmpty() || nothing.isEmpty()) {
        throw Failure(u"the journal's themes leave no letter to complete with or none that begins nothing"_s);
    }

    // Every step starts from the window after a refill: the no-theme item selected, wholly, in the
    // box with the focus, the list closed and everything painted.
    const auto reset = [&] {
        box->hidePopup();
        // The style may flash the highlighted item before the list goes, on timers of its own.
        QElapsedTimer hiding;
        hiding.start();
        while (box->view()->isVisible() && hiding.elapsed() < 2000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        box->setFocus();
        box->setItemIndex(0);
        edit->selectAll();
        settle(40);
    };
    int refusedOpens = 0;
    Samples open;
    Samples complete;
    Samples noMatch;
    Samples backspace;
    Samples listSearch;
    const auto openList = [&] {
        reset();
        // Now and then the list, shown again soon after it was hidden, closes at once: its grab of
        // the keyboard races the release of the last one. Such a key is counted and tried again.
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (const std::optional<double> ms = tryKeyToRepaint(box, Qt::Key_F4, QString(), list)) {
                return *ms;
            }
            ++refusedOpens;
            reset();
        }
        throw Failure(u"the drop-down did not open in five tries"_s);
    };
    const auto typeCompleting = [&] {
        reset();
        return keyToRepaint(box, Qt::Key_unknown, completing, edit);
    };
    const auto typeNothing = [&] {
        reset();
        return keyToRepaint(box, Qt::Key_unknown, nothing, edit);
    };
    const auto typeBackspace = [&] {
        reset();
        edit->end(false);
        settle(20);
        return keyToRepaint(box, Qt::Key_Backspace, QString(), edit);
    };
    const auto searchList = [&] {
        reset();
        box->showPopup();
        // The list adds a letter typed soon after another to the text it searches for; an empty
        // search starts the text afresh.
        box->view()->keyboardSearch(QString());
        settle(60);
        return keyToRepaint(box->view(), Qt::Key_unknown, lastLetter, list);
    };
    const auto kinds = [&](bool counted) {
        return std::vector<std::pair<Samples*, std::function<double()>>>{
            {counted ? &open : nullptr, openList},         {counted ? &complete : nullptr, typeCompleting},
            {counted ? &noMatch : nullptr, typeNothing},   {counted ? &backspace : nullptr, typeBackspace},
            {counted ? &listSearch : nullptr, searchList},
        };
    };
    interleave(kWarmUp, kinds(false));
    interleave(kRuns, kinds(true));
    reset();
    if (!boxes.isEmpty()) {
        throw Failure(u"a box opened while typing: %1"_s.arg(boxes.join(u"; "_s)));
    }

    const auto report = [&](const QString& what, const Samples& s) {
        out << u"themebox %1: median %2 ms, max %3 ms (goal <= %4 ms) %5 (%6 runs)\n"_s.arg(what)
                   .arg(s.median(), 0, 'f', 1)
                   .arg(s.max(), 0, 'f', 1)
                   .arg(kGoalMs, 0, 'f', 0)
                   .arg(s.median() <= kGoalMs ? u"met"_s : u"MISSED"_s)
                   .arg(s.size());
    };
    report(u"open the drop-down (F4)"_s, open);
    if (refusedOpens > 0) {
        out << u"  detail: the drop-down closed at once %1 times and was opened again\n"_s.arg(refusedOpens);
    }
    report(u"type '%1', which completes a theme"_s.arg(completing), complete);
    report(u"type '%1', which begins no item"_s.arg(nothing), noMatch);
    report(u"Backspace"_s, backspace);
    report(u"type '%1' in the open list (its last item)"_s.arg(lastLetter), listSearch);
    out.flush();
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    // The real window on the display in DISPLAY: the picture must reach a window system.
    qputenv("QT_QPA_PLATFORM", "xcb");
    RepaintWatch app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 1) {
        err << u"Usage: velmora-bench-themebox FOLDER\n"
               "\n"
               "FOLDER holds a journal db.mdb with many themes; it is only read. Runs on the X display\n"
               "in DISPLAY.\n"_s;
        return 2;
    }
    QString folder = QDir(args.at(0)).absolutePath();
    if (!folder.endsWith(u'/')) {
        folder += u'/';
    }
    try {
        return run(folder, out);
    } catch (const std::exception& e) {
        out.flush();
        err << u"velmora-bench-themebox: %1\n"_s.arg(QString::fromLocal8Bit(e.what()));
        return 1;
    }
}

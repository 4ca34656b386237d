// SPDX-License-Identifier: GPL-3.0-or-later
// The program entry: builds the one window and runs until it is closed.
#include "app/mainform.h"
#include "ui/accessibility.h"
#include "ui/highcontrast.h"
#include "ui/qttranslation.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

// Qt ends a program it cannot give a window (no display, no platform plugin) with an abort.
// Say why on standard error and end with the failure code instead.
void messageHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    std::fprintf(stderr, "velmora: %s\n", message.toLocal8Bit().constData());
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "velmora: the window cannot be shown\n");
        std::_Exit(1);
    }
}

bool haveDisplay() {
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsSet("DISPLAY") ||
           qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char* argv[]) {
    if (!haveDisplay()) {
        std::fprintf(stderr, "velmora: there is no display to show the window on (DISPLAY is not set)\n");
        return 1;
    }
    qInstallMessageHandler(messageHandler);
    // The program has no command line. Qt would take its own options from it (-reverse mirrors
    // the window, -platform, -style...), so it sees the program's name alone.
    char fallbackName[] = "velmora";
    char* qtArgv[] = {argc > 0 && argv[0] != nullptr ? argv[0] : fallbackName, nullptr};
    int qtArgc = 1;
    try {
        QApplication app(qtArgc, qtArgv);
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/velmora.png")));
        velmora::ui::loadQtRussian();
        velmora::ui::installAccessibility();
        velmora::app::installErrorExplanation();
        velmora::ui::setHighContrast(velmora::ui::desktopAsksHighContrast());
        velmora::app::TMainForm window;
        window.show();
        return app.exec() == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmora: the window cannot be built: %s\n", e.what());
        return 1;
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The program entry: builds the one window and runs until it is closed.
#include "app/mainform.h"
#include "ui/accessibility.h"
#include "ui/highcontrast.h"
#include "ui/qttranslation.h"
#include "version/version.h"

#include <QApplication>
#include <QIcon>
#include <QScreen>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>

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

// How much the scale must shrink for the window to fit the primary screen; 1 where it fits.
double fittingScale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen == nullptr ? 1.0 : velmora::app::scaleToFit(screen->availableGeometry().size());
}

bool haveDisplay() {
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsSet("DISPLAY") ||
           qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char* argv[]) {
    // The one word the program takes, so an administrator can tell which release is installed
    // without a display; it opens no window and no journal.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("velmora %s\n", VELMORA_VERSION);
        return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
    }
    if (!haveDisplay()) {
        std::fprintf(stderr, "velmora: there is no display to show the window on (DISPLAY is not set)\n");
        return 1;
    }
    qInstallMessageHandler(messageHandler);
    // Beyond --version the program has no command line. Qt would take its own options from it (-reverse mirrors
    // the window, -platform, -style...), so it sees the program's name alone.
    char fallbackName[] = "velmora";
    char* qtArgv[] = {argc > 0 && argv[0] != nullptr ? argv[0] : fallbackName, nullptr};
    int qtArgc = 1;
    try {
        std::optional<QApplication> app;
        app.emplace(qtArgc, qtArgv);
        // A scale at which even the compact window would not fit the screen is brought down to the
        // largest that fits, through Qt's own scale factor, which Qt reads once, when it starts.
        if (const double shrink = fittingScale(); shrink < 1.0) {
            app.reset();
            const double current =
                qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble() : 1.0;
            const double capped = std::floor((current > 0 ? current : 1.0) * shrink * 100.0) / 100.0;
            qputenv("QT_SCALE_FACTOR", QByteArray::number(capped, 'f', 2));
            app.emplace(qtArgc, qtArgv);
        }
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/velmora.png")));
        velmora::ui::loadQtRussian();
        velmora::ui::installAccessibility();
        velmora::app::installErrorExplanation();
        velmora::ui::setHighContrast(velmora::ui::desktopAsksHighContrast());
        velmora::app::TMainForm window;
        window.show();
        return QApplication::exec() == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmora: the window cannot be built: %s\n", e.what());
        return 1;
    }
}

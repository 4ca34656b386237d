// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/highcontrast.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace velmora::ui {

namespace {
bool& highContrastSetting() {
    static bool on = false;
    return on;
}
} // namespace

bool isTrue(const QByteArray& gsettingsOutput) {
    return gsettingsOutput.trimmed() == "true";
}

bool desktopAsksHighContrast() {
    const QString gsettings = QStandardPaths::findExecutable(u"gsettings"_s);
    if (gsettings.isEmpty()) {
        return false;
    }
    QProcess query;
    query.setProcessChannelMode(QProcess::SeparateChannels);
    query.start(gsettings, {u"get"_s, u"org.gnome.desktop.a11y.interface"_s, u"high-contrast"_s});
    // Where the schema is missing gsettings says so at once; a desktop that does not answer soon
    // must not hold the window back.
    if (!query.waitForFinished(1000)) {
        query.kill();
        query.waitForFinished(1000);
        return false;
    }
    return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0 && isTrue(query.readAllStandardOutput());
}

bool highContrast() {
    return highContrastSetting();
}

void setHighContrast(bool on) {
    highContrastSetting() = on;
}

} // namespace velmora::ui

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace velmora::ui {

// Whether the desktop asks for high contrast: GNOME's org.gnome.desktop.a11y.interface
// high-contrast, read through gsettings where that setting exists; false elsewhere.
bool desktopAsksHighContrast();
// gsettings' answer, as it prints it ("true\n").
bool isTrue(const QByteArray& gsettingsOutput);

// Whether windows built from now on draw in the system's colours instead of their own.
bool highContrast();
void setHighContrast(bool on);

} // namespace velmora::ui

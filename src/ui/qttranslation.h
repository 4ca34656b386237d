// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace velmora::ui {

// Loads Qt's own Russian texts (standard buttons, the edit fields' context menus) into the
// application, whatever the system's locale: the window speaks Russian. False when Qt's Russian
// translation is not installed; the texts then stay English.
bool loadQtRussian();

// "Cancel" as Qt's standard button says it, in the language loaded.
QString cancelText();

} // namespace velmora::ui

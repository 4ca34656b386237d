// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/errors.h"

#include <QString>

#include <functional>

namespace velmora::ui {

// The application's title from a program file's path: the name without its folder and without
// everything from its first ".", the first character in upper case and every other in lower case
// ("velmora" gives "Velmora").
QString titleFromProgramPath(const QString& programPath);
// The title of this program, from the path of its running program file.
QString applicationTitle();
// The full path of the running program file, independent of the current folder and the command line.
QString programFilePath();
// Makes programFilePath() give `path`, so a test can put the program beside a journal of its
// own; an empty path restores the real one.
void overrideProgramFilePath(const QString& path);

// The error box's text for a message: "." appended when the message is not empty and its last
// character's code is above that of ".".
QString errorBoxText(const QString& message);

// Shows an error in the application's error box: its innermost message, the title as caption, and
// after it, as a paragraph of its own, what the explanation set below says of the error, if anything.
void showError(const Error& error);
// What the error box says after an error's message; none until set, and none again when given an
// empty function.
void setErrorExplanation(std::function<QString(const Error&)> explain);

// Runs an event handler. An error leaving it is shown in the error box and the program goes
// on; nothing unwinds through Qt's event loop. Returns false when the handler failed.
bool runHandler(const std::function<void()>& handler) noexcept;

} // namespace velmora::ui

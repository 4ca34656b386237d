// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

namespace velmora::ui {

// The program's modal boxes. Every box goes through these functions, so a test can answer a
// box directly instead of waiting on a real dialog.
struct DialogSeam {
    // caption, text
    std::function<void(const QString&, const QString&)> errorBox;
    // caption, text
    std::function<void(const QString&, const QString&)> messageBox;
    // caption, prompt, default text; returns the answer (the default text on Cancel)
    std::function<QString(const QString&, const QString&, const QString&)> inputBox;
};

// The seam in force. Tests assign its members; resetDialogs() puts the real boxes back.
DialogSeam& dialogs();
void resetDialogs();

// The real boxes.
void realErrorBox(const QString& caption, const QString& text);
void realMessageBox(const QString& caption, const QString& text);
QString realInputBox(const QString& caption, const QString& prompt, const QString& defaultText);

// Shows `text` in the plain message box, captioned with the application's title.
void showMessage(const QString& text);
// Asks for a text in the input box.
QString inputBox(const QString& caption, const QString& prompt, const QString& defaultText);

} // namespace velmora::ui

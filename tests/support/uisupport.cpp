// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/uisupport.h"

#include "ui/dialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

namespace velmora::test {

void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        const Qt::Key key =
            c.isLetterOrNumber() && c.unicode() < 128 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

DialogRecorder::DialogRecorder() {
    auto& seam = ui::dialogs();
    seam.errorBox = [this](const QString& caption, const QString& text) { errors.push_back({caption, text}); };
    seam.messageBox = [this](const QString& caption, const QString& text) { messages.push_back({caption, text}); };
    seam.inputBox = [this](const QString& caption, const QString& prompt, const QString& defaultText) {
        prompts.push_back({caption, prompt});
        if (answers.empty()) {
            return defaultText;
        }
        QString answer = answers.front();
        answers.pop_front();
        return answer;
    };
}

DialogRecorder::~DialogRecorder() {
    ui::resetDialogs();
}

} // namespace velmora::test

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <QKeyEvent>
#include <QWidget>

#include <deque>
#include <vector>

namespace velmora::test {

// Types `text` into `widget` one key event per character, as a keyboard would; QTest::keyClicks
// aborts on characters outside Latin-1.
void typeText(QWidget* widget, const QString& text);

// A parent window that records the keys its children let through.
class KeySink : public QWidget {
public:
    std::vector<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
};

// Answers the program's boxes while it lives: records every error and message box and answers
// input boxes from a queue (Cancel, i.e. the default text, when the queue is empty).
class DialogRecorder {
public:
    DialogRecorder();
    ~DialogRecorder();
    DialogRecorder(const DialogRecorder&) = delete;
    DialogRecorder& operator=(const DialogRecorder&) = delete;

    struct Box {
        QString caption;
        QString text;
    };
    std::deque<Box> errors;
    std::deque<Box> messages;
    std::deque<Box> prompts; // caption and prompt of each input box asked
    std::deque<QString> answers;
};

} // namespace velmora::test

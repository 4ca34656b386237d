// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs.h"

#include "ui/application.h"
#include "ui/qttranslation.h"

#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace velmora::ui {

namespace {

void showBox(QMessageBox::Icon icon, const QString& caption, const QString& text) {
    QMessageBox box(icon, caption, text, QMessageBox::NoButton);
    box.addButton(u"OK"_s, QMessageBox::AcceptRole);
    box.exec();
}

DialogSeam realDialogs() {
    return DialogSeam{realErrorBox, realMessageBox, realInputBox};
}

} // namespace

DialogSeam& dialogs() {
    static DialogSeam seam = realDialogs();
    return seam;
}

void resetDialogs() {
    dialogs() = realDialogs();
}

void realErrorBox(const QString& caption, const QString& text) {
    showBox(QMessageBox::Critical, caption, text);
}

void realMessageBox(const QString& caption, const QString& text) {
    showBox(QMessageBox::NoIcon, caption, text);
}

QString realInputBox(const QString& caption, const QString& prompt, const QString& defaultText) {
    QDialog box;
    box.setObjectName(u"InputBox"_s);
    box.setWindowTitle(caption);
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* label = new QLabel(prompt, &box);
    label->setWordWrap(true);
    auto* edit = new QLineEdit(defaultText, &box);
    // The one question the window asks is a new theme's name, which the journal keeps to 50 UTF-16
    // code units; QLineEdit counts the same units, so the field stops where the journal would refuse.
    edit->setMaxLength(50);
    // At the limit QLineEdit cuts what is typed or pasted after a code unit, which can leave half
    // of a surrogate pair; that half goes too.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        if (!text.isEmpty() && text.size() == edit->maxLength() && text.back().isHighSurrogate()) {
            const int cursor = edit->cursorPosition();
            edit->setText(text.chopped(1));
            edit->setCursorPosition(std::min(cursor, static_cast<int>(text.size()) - 1));
        }
    });
    edit->selectAll();
    auto* ok = new QPushButton(u"OK"_s, &box);
    auto* cancel = new QPushButton(cancelText(), &box);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &box, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addLayout(buttons);

    box.setMinimumWidth(300);
    box.adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = box.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        box.move(frame.topLeft());
    }
    edit->setFocus();
    return box.exec() == QDialog::Accepted ? edit->text() : defaultText;
}

void showMessage(const QString& text) {
    dialogs().messageBox(applicationTitle(), text);
}

QString inputBox(const QString& caption, const QString& prompt, const QString& defaultText) {
    return dialogs().inputBox(caption, prompt, defaultText);
}

} // namespace velmora::ui

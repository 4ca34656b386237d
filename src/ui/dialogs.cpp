// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs.h"

#include "ui/application.h"

#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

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
    edit->setMaxLength(255);
    edit->selectAll();
    auto* ok = new QPushButton(u"OK"_s, &box);
    auto* cancel = new QPushButton(u"Cancel"_s, &box);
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

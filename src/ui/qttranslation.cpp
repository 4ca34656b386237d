// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/qttranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

using namespace Qt::Literals::StringLiterals;

namespace velmora::ui {

bool loadQtRussian() {
    // The application keeps it for the rest of the program's life.
    static QTranslator* translator = nullptr;
    if (translator != nullptr) {
        return true;
    }
    auto* loaded = new QTranslator(QCoreApplication::instance());
    if (!loaded->load(u"qtbase_ru"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(loaded)) {
        delete loaded;
        return false;
    }
    translator = loaded;
    return true;
}

QString cancelText() {
    // The standard button's own text, mnemonic marks removed.
    QString text = QCoreApplication::translate("QPlatformTheme", "Cancel");
    return text.remove(u'&');
}

} // namespace velmora::ui

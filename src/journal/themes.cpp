// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/themes.h"

#include "journal/themenames.h"

#include "store/connection.h"
#include "store/fields.h"
#include "store/schema.h"
#include "store/table.h"
#include "ui/combobox.h"
#include "ui/dialogs.h"

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace velmora::journal {

qint32 TextSum(const QString& text) {
    // Unsigned arithmetic wraps by definition; the cast back gives the two's complement sum.
    quint32 sum = 0;
    for (const QChar unit : text) {
        sum += unit.unicode();
    }
    return static_cast<qint32>(sum);
}

bool sameTheme(const QString& a, const QString& b) {
    return a == b;
}

void fillThemes(const ThemeTable& themes, ui::TComboBox& box) {
    if (!themes.connection.connected()) {
        return;
    }
    box.clearItems();
    box.addItem(QString::fromUtf16(store::schema::kNoTheme));
    // First writes a pending row before the walk starts, or fails as the walk would.
    themes.table.first();
    // The box reads the names where the table keeps them; no theme is copied to fill it.
    box.addItems(std::make_shared<const ThemeNames>(themes.table, themes.name));
    // The walk leaves the table at its end, as a walk reading each name would.
    while (!themes.table.eof()) {
        themes.table.next();
    }
    box.setItemIndex(0);
    box.addItem(QString::fromUtf16(kNewTheme));
}

void rereadThemes(const ThemeTable& themes, ui::TComboBox& box) {
    // The box reads its names where the table keeps them: emptied before the table closes.
    box.clearItems();
    themes.table.setActive(false);
    themes.table.setActive(true);
    fillThemes(themes, box);
}

namespace {

bool listed(const ThemeTable& themes, const QString& name) {
    for (std::size_t row = 0; row < themes.table.rowCount(); ++row) {
        if (sameTheme(themes.name.textAt(row).toString(), name)) {
            return true;
        }
    }
    return false;
}

} // namespace

void chooseTheme(const ThemeTable& themes, ui::TComboBox& box) {
    if (box.count() == 0 || box.itemIndex() != box.count() - 1) {
        return;
    }
    const QString answer = ui::inputBox(u"Новая тема"_s, u"Введите новое имя темы"_s, QString());
    bool reread = false;
    if (!answer.isEmpty()) {
        const bool seen = listed(themes, answer);
        themes.table.insert();
        themes.name.setAsWideString(answer);
        if (seen) {
            themes.table.post();
        } else {
            reread = themes.table.postUnlessHeld(themes.name).has_value();
        }
    }
    if (reread) {
        rereadThemes(themes, box);
    } else {
        fillThemes(themes, box);
    }
    box.setItemIndex(0);
    for (int i = 0; i < box.count(); ++i) {
        if (sameTheme(box.itemText(i), answer)) {
            box.setItemIndex(i);
            break;
        }
    }
}

} // namespace velmora::journal

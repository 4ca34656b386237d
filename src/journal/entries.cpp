// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/entries.h"

#include "journal/themes.h"
#include "store/connection.h"
#include "store/fields.h"
#include "store/table.h"
#include "ui/calendar.h"
#include "ui/combobox.h"
#include "ui/dialogs.h"
#include "ui/memo.h"

#include <QScopeGuard>

using namespace Qt::Literals::StringLiterals;

namespace velmora::journal {

void addEntry(const EntryTable& entries, const ThemeTable& themes, const EntryForm& form) {
    if (!themes.connection.connected()) {
        ui::showMessage(u"Нет соединения с базой данных."_s);
        return;
    }
    if (form.memo.lineCount() == 0) {
        return;
    }
    entries.table.insert();
    // A row that fails half-built must not be written by a later insert behind the user's back.
    auto dropUnwritten = qScopeGuard([&] { entries.table.cancel(); });
    entries.date.setAsDateTime(form.calendar.date());
    entries.note.setAsWideString(form.memo.text());
    if (form.themeBox.itemIndex() > 0) {
        const QString chosen = form.themeBox.itemText(form.themeBox.itemIndex());
        themes.table.first();
        while (!themes.table.eof()) {
            if (sameTheme(chosen, themes.name.asWideString())) {
                entries.theme.setAsInteger(themes.id.asInteger());
                break;
            }
            themes.table.next();
        }
    }
    entries.table.post();
    dropUnwritten.dismiss();
    form.memo.clear();
    form.themeBox.setItemIndex(0);
}

} // namespace velmora::journal

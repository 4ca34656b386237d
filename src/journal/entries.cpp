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

#include <optional>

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
    QString chosen;
    std::optional<qint64> seenId;
    if (form.themeBox.itemIndex() > 0) {
        chosen = form.themeBox.itemText(form.themeBox.itemIndex());
        themes.table.first();
        while (!themes.table.eof()) {
            if (sameTheme(chosen, themes.name.asWideString())) {
                entries.theme.setAsInteger(themes.id.asInteger());
                seenId = themes.id.asInteger();
                break;
            }
            themes.table.next();
        }
    }
    try {
        if (!seenId) {
            entries.table.post();
        } else if (entries.table.post({entries.theme, themes.id, themes.name, *seenId, chosen}) ==
                   store::TADOTable::Referred::ByName) {
            // Filed under the theme of that name the file holds now; the list shows the file's.
            rereadThemes(themes, form.themeBox);
        }
    } catch (const store::EReferenceGone&) {
        dropUnwritten.dismiss();
        rereadThemes(themes, form.themeBox);
        throw EDatabaseError(u"Темы «%1» в журнале больше нет: журнал заменили копией или изменили из другой "
                             u"программы. Заметка не сохранена и осталась в окне. Список тем прочитан из журнала "
                             u"заново: выберите тему и нажмите «Добавить» ещё раз"_s.arg(chosen));
    } catch (const store::EStoredDespiteError& e) {
        // In the file: the note must not be offered to be added a second time.
        dropUnwritten.dismiss();
        form.memo.clear();
        form.themeBox.setItemIndex(0);
        throw EDatabaseError(u"Заметка сохранена, но после записи диск сообщил об ошибке (%1). Добавлять её ещё раз "
                             u"не нужно; проверьте диск"_s.arg(e.message()));
    }
    dropUnwritten.dismiss();
    form.memo.clear();
    form.themeBox.setItemIndex(0);
}

} // namespace velmora::journal

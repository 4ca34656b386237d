// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace velmora::store {
class TADOConnection;
class TADOTable;
class TAutoIncField;
class TWideStringField;
} // namespace velmora::store

namespace velmora::ui {
class TComboBox;
} // namespace velmora::ui

namespace velmora::journal {

// The item after the stored themes (the one before them is store::schema::kNoTheme).
inline constexpr char16_t kNewTheme[] = u"Выбрать другую тему";

// What the theme list works on: the journal's table Themes and its two fields.
struct ThemeTable {
    store::TADOConnection& connection;
    store::TADOTable& table;
    store::TAutoIncField& id;
    store::TWideStringField& name;
};

// The sum of a text's UTF-16 code units, wrapping as a 32-bit signed integer.
qint32 TextSum(const QString& text);

// Whether two names are the same theme: equal code unit for code unit. Their TextSums prove
// nothing ("abc" and "cab" share one), and comparing the texts is no dearer than summing them.
bool sameTheme(const QString& a, const QString& b);

// Rebuilds the box's items: "Без темы", every stored name in row-set order, "Выбрать другую тему";
// selects "Без темы". Does nothing while the journal is not connected.
void fillThemes(const ThemeTable& themes, ui::TComboBox& box);

// Reads the themes again from the file, then refills the box as fillThemes does: another
// program, or a backup put in the file's place, may have changed them since they were read.
void rereadThemes(const ThemeTable& themes, ui::TComboBox& box);

// The box's change event: when the new-theme item is selected, asks for a name, stores a
// non-empty one, refills the list and selects the first item of that name. A name the list lacks
// but the file holds (another copy of the program made it meanwhile) is not stored again: the
// list is read again and that theme selected.
void chooseTheme(const ThemeTable& themes, ui::TComboBox& box);

} // namespace velmora::journal

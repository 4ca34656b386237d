// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace velmora::store {
class TADOTable;
class TDateTimeField;
class TIntegerField;
class TWideMemoField;
} // namespace velmora::store

namespace velmora::ui {
class TCalendar;
class TComboBox;
class TMemo;
} // namespace velmora::ui

namespace velmora::journal {

struct ThemeTable;

// What an entry is written to: the journal's table Events and the fields the program sets.
struct EntryTable {
    store::TADOTable& table;
    store::TIntegerField& theme;
    store::TDateTimeField& date;
    store::TWideMemoField& note;
};

// The controls an entry is made from.
struct EntryForm {
    ui::TMemo& memo;
    ui::TCalendar& calendar;
    ui::TComboBox& themeBox;
};

// The Add command: stores the memo's note with the calendar's day and the chosen theme's id,
// then clears the memo and selects "Без темы". Without a journal it says so; an empty note is
// ignored. When the journal refuses the row, nothing is stored and the form keeps what it holds.
void addEntry(const EntryTable& entries, const ThemeTable& themes, const EntryForm& form);

} // namespace velmora::journal

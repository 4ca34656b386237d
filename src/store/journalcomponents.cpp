// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/journalcomponents.h"

#include "store/schema.h"

using namespace Qt::Literals::StringLiterals;
using velmora::store::schema::Events;
using velmora::store::schema::Themes;

namespace velmora::store {

JournalComponents::JournalComponents()
    : Connect(u"Connect"_s), ETbl(Connect, u"ETbl"_s, Events::table.toString()),
      TTbl(Connect, u"TTbl"_s, Themes::table.toString()), ETblid(ETbl, Events::id.toString()),
      ETblTheme(ETbl, Events::theme.toString()), ETblDate(ETbl, Events::date.toString()),
      ETblNote(ETbl, Events::note.toString()), TTblid(TTbl, Themes::id.toString()),
      TTblName(TTbl, Themes::name.toString()) {
    // The program only appends entries and never reads one, so Events is opened without its rows.
    ETbl.setReadsRows(false);
}

void JournalComponents::openTables() {
    TTbl.setActive(true);
    ETbl.setActive(true);
}

} // namespace velmora::store

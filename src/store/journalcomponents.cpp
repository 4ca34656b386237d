#include "store/journalcomponents.h"

using namespace Qt::Literals::StringLiterals;

namespace velmora::store {

JournalComponents::JournalComponents()
    : Connect(u"Connect"_s), ETbl(Connect, u"ETbl"_s, u"Events"_s), TTbl(Connect, u"TTbl"_s, u"Themes"_s),
      ETblid(ETbl, u"id"_s), ETblTheme(ETbl, u"Theme"_s), ETblDate(ETbl, u"Date"_s), ETblNote(ETbl, u"Note"_s),
      TTblid(TTbl, u"id"_s), TTblName(TTbl, u"Name"_s) {
    // The program only appends entries and never reads one, so Events is opened without its rows.
    ETbl.setReadsRows(false);
}

void JournalComponents::openTables() {
    TTbl.setActive(true);
    ETbl.setActive(true);
}

} // namespace velmora::store

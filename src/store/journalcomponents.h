// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/connection.h"
#include "store/fields.h"
#include "store/table.h"

namespace velmora::store {

// The journal's data components as the program has them: the connection, the tables Events
// and Themes and one field per column, under the names the window gives them. The one
// definition the main window, the tests and the benchmarks share, so that they cannot drift
// apart. Declared so that the fields go first, then the tables, then the connection (members
// are destroyed in reverse order). Nothing here touches the journal until Connect opens.
class JournalComponents {
public:
    JournalComponents();
    JournalComponents(const JournalComponents&) = delete;
    JournalComponents& operator=(const JournalComponents&) = delete;

    // Opens Themes, then Events: the order the program opens them in once connected.
    void openTables();

    TADOConnection Connect;
    TADOTable ETbl;
    TADOTable TTbl;
    TAutoIncField ETblid;
    TIntegerField ETblTheme;
    TDateTimeField ETblDate;
    TWideMemoField ETblNote;
    TAutoIncField TTblid;
    TWideStringField TTblName;
};

} // namespace velmora::store

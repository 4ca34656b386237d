// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QStringView>

namespace velmora::report {

// The digits of a day written YYYY-MM-DD as one number (2026-03-31 gives 20260331); -1 for text of
// any other shape. The calendar is not checked: the numbers sort as the texts do, which is all the
// reader needs to put entries in the order an index on Date gives. By hand rather than by pattern:
// the reader and the page's chart read the day of every entry.
qint32 dayNumber(QStringView text) noexcept;

// A day written YYYY-MM-DD, years 1 to 9999; an invalid QDate for anything else.
QDate parseDay(QStringView text);

} // namespace velmora::report

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "command.h"

#include "common/day.h"
#include "report/reportwords.h"

#include <QDate>

// The period report and export read: one of --day, --week, --month, --all or --from with --to,
// the week holding today without one.
namespace velmora::tool {

struct Period {
    report::PeriodKind kind;
    Day from;
    Day to;
    bool undated = false; // the entries without a date too
};

// Throws UsageError, naming the option, for a period it cannot take.
Period readPeriod(const Arguments& args, QDate today);

// Whether the word after --week or --month is theirs: when it looks like a period at all, valid or
// not, so that a mistyped 2026-2, 12.2026 or a month's name is refused as a period instead of being
// taken for a folder of that name.
bool periodShape(const QString& word);

} // namespace velmora::tool

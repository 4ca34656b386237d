// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/reader.h"

#include <QString>

namespace velmora::report {

// The language of what a person reads: headings, dates, counts. Machine formats (CSV, JSON Lines)
// keep their header and keys whatever it is.
enum class Language { Russian, English };

struct ReadOptions {
    Selection selection;
    QString title;  // the period in words, for headings: "week 2026-12-14 to 2026-12-20"
    QString format; // report: text or markdown; export: csv, jsonl or html
    Language language = Language::Russian;
    // The entries are a team's: formats name each entry's person.
    bool team = false;
};

} // namespace velmora::report

#pragma once

#include "report/day.h"
#include "report/reader.h"

#include <QString>

namespace velmora::report {

struct ReadOptions {
    Selection selection;
    QString title;  // the period in words, for headings: "week 2026-12-14 to 2026-12-20"
    QString format; // report: text or markdown; export: csv, jsonl or html
};

} // namespace velmora::report

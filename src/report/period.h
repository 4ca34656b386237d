#pragma once

#include "report/reader.h"

#include <QDate>
#include <QString>

namespace velmora::report {

struct ReadOptions {
    Selection selection;
    QString title;  // the period in words, for headings: "week 2026-12-14 to 2026-12-20"
    QString format; // report: text or markdown; export: csv, jsonl or html
};

// A day written YYYY-MM-DD, years 1 to 9999; an invalid QDate for anything else.
QDate parseDay(const QString& text);

} // namespace velmora::report

#pragma once

#include "common/errors.h"
#include "report/day.h"
#include "report/reader.h"

#include <QDate>
#include <QStringList>

namespace velmora::report {

// Words on the command line that make no sense: the tool answers with exit code 2.
class UsageError : public Error {
public:
    using Error::Error;
};

enum class Command { Report, Export };

struct ReadOptions {
    Selection selection;
    QString title;  // the period in words, for headings: "week 2026-12-14 to 2026-12-20"
    QString format; // report: text or markdown; export: csv, jsonl or html
    QString folder; // empty: the caller's default
    QString output; // export only: the file to write; empty: standard output
    bool help = false;
};

// Reads the words after `report` or `export`. The period is --day DAY, --week [DAY],
// --month [YYYY-MM], --from DAY --to DAY or --all; without one, the week holding `today`.
// Throws UsageError for anything it cannot take.
ReadOptions parseReadArguments(const QStringList& args, Command command, QDate today);

} // namespace velmora::report

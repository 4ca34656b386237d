// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "command.h"

#include "report/period.h"

#include <QDate>

#include <optional>

namespace velmora::tool {

enum class ReadKind { Report, Export };

struct ReadRequest {
    report::ReadOptions options;
    QString output;                // export only: the file to write; empty: standard output
    std::optional<QString> person; // with --team: only this person's entries
};

// report or export --team: the request's entries from the team server the journal in `folder`
// has joined. Returns the exit code.
int readTeamJournal(const ReadRequest& request, const QString& folder, Streams io);

// When -o names the journal at `journalPath` itself: says so on the error stream and returns true.
bool writesOverJournal(const ReadRequest& request, const QString& journalPath, Streams io);

// After a read that wrote `replaced` unpaired surrogates as U+FFFD: says so on the error stream.
void warnReplacedSurrogates(qint64 replaced, Streams io);

// What report and export share: the period and filters read from the command line, the journal
// opened read-only, the theme checked, the entries written to standard output or, for export, to FILE.
class ReadCommand : public Command {
public:
    ReadCommand(ReadKind kind, Definition definition);

    // The period is --day DAY, --week [DAY], --month [YYYY-MM], --from DAY --to DAY or --all;
    // without one, the week holding `today`. Throws UsageError for anything it cannot take.
    ReadRequest request(const Arguments& args, QDate today) const;

    // The options report and export share, and export's own with `kind` Export.
    static std::vector<Option> options(ReadKind kind);

protected:
    int run(const Arguments& args, Streams io) override;

private:
    ReadKind kind_;
};

} // namespace velmora::tool

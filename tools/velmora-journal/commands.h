#pragma once

#include <QStringList>
#include <QTextStream>

// One function per command of velmora-journal. Each takes the words after the command's name,
// writes results to `out` and messages to `err`, and returns the exit code:
// 0 success, 1 failure, 2 bad usage.
namespace velmora::tool {

struct Streams {
    QTextStream& out;
    QTextStream& err;
};

int runInit(const QStringList& args, Streams io);
int runImport(const QStringList& args, Streams io);
int runReport(const QStringList& args, Streams io);
int runExport(const QStringList& args, Streams io);

// The folder velmora-journal lies in: where an installed velmora looks for its journal.
QString ownFolder();

} // namespace velmora::tool

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/errors.h"
#include "import/contenthash.h"
#include "import/importer.h"
#include "import/importsource.h"

#include <QString>
#include <QTextStream>

#include <functional>

namespace velmora::importing {

struct ImportOptions {
    // Import a file that this journal already took in once.
    bool again = false;
    // Cut theme names longer than the journal allows instead of refusing the file.
    bool truncateNames = false;
    // Let the Access library's own warnings through to standard error.
    bool libraryMessages = false;
    // How messages name velmora-journal in a command to run: its full path; empty for the bare name.
    QString program{};
    // What the caller says of a failure on the line after its message; nothing when empty.
    std::function<QString(const Error&)> explain{};
};

// Where an import writes its report (`out`) and its messages (`err`).
struct ImportOutput {
    QTextStream& out;
    QTextStream& err;
};

// Brings the Access journal `source` into the journal db.mdb in `folder`, all or nothing: a new
// journal keeps every id; an existing one gets the entries appended, themes matched by name.
// First removes what killed imports and inits left in `folder`, saying so on `io.err`. SIGINT
// and SIGTERM stop it cleanly at any stage: reading, the content hash (`hashProgress` is told
// how far it is), writing. Returns 0 on success and 1 on failure, the target then left exactly
// as it was; no exception leaves it.
int importJournal(const QString& source, const QString& folder, const ImportOptions& options, ImportOutput io,
                  const ImportProgress& progress = {}, const HashProgress& hashProgress = {});

// The writing side of importJournal: `sourcePath` names the source in messages and in the
// journal's list of imports, `sha256` (hex) tells a second import of the same content.
int importFrom(ImportSource& source, const QString& sourcePath, const QString& sha256, const QString& folder,
               const ImportOptions& options, ImportOutput io, const ImportProgress& progress = {});

} // namespace velmora::importing

#pragma once

#include "access/accessfile.h"
#include "commands.h"

#include <QString>

#include <functional>
#include <vector>

namespace velmora::tool {

struct ImportOptions {
    // Import a file that this journal already took in once.
    bool again = false;
    // Cut theme names longer than the journal allows instead of refusing the file.
    bool truncateNames = false;
};

// Told after each entry written: how many are done, out of how many.
using ImportProgress = std::function<void(qint64 done, qint64 total)>;

// Brings the Access journal `source` into the journal db.mdb in `folder`, all or nothing: a new
// journal keeps every id; an existing one gets the entries appended, themes matched by name.
// SIGINT and SIGTERM stop it cleanly while it runs. Writes the report to `io.out` and messages to
// `io.err`; returns 0 on success and 1 on failure, the target then left exactly as it was.
int importJournal(const QString& source, const QString& folder, const ImportOptions& options, Streams io,
                  const ImportProgress& progress = {});

// Where an import's rows come from: an Access file, or rows made up by a benchmark.
class ImportSource {
public:
    virtual ~ImportSource() = default;
    virtual QString formatName() const = 0;
    virtual std::vector<access::Theme> themes() = 0;
    virtual qint64 eventCount() const = 0;
    // Calls `take` with each entry while it returns true; throws EFileError when it cannot.
    virtual void readEvents(const std::function<bool(const access::Event&)>& take) = 0;
};

// The writing side of importJournal: `sourcePath` names the source in messages and in the
// journal's list of imports, `sha256` (hex) tells a second import of the same content.
int importFrom(ImportSource& source, const QString& sourcePath, const QString& sha256, const QString& folder,
               const ImportOptions& options, Streams io, const ImportProgress& progress = {});

} // namespace velmora::tool

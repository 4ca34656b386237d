// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/errors.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmora::access {

// A row of Themes as the file holds it; an empty optional is NULL.
struct Theme {
    std::optional<qint32> id;
    std::optional<QString> name;
};

// A row of Events as the file holds it. The date is the raw day count (see accessdate.h).
struct Event {
    std::optional<qint32> id;
    std::optional<qint32> theme;
    std::optional<double> date;
    std::optional<QString> note;
};

struct ReaderOptions {
    // Let the Access library's own warnings through to standard error (they are hidden otherwise:
    // every problem they hint at reaches the caller as an EFileError anyway).
    bool libraryMessages = false;
};

// An Access journal (Jet 3, Jet 4 or later) opened for reading: its Themes and Events tables with
// the columns id, Name and id, Theme, Date, Note. Texts come back as the file holds them, code unit
// for code unit; the file is never written. Nothing in the file is trusted: a damaged file is
// refused with an EFileError naming the table, the row and what is wrong, never read as NULLs or
// garbage. No other exception leaves the reader (save those of the caller's own `take`).
class AccessReader {
public:
    // Throws EFileError when the file is missing, is no Access database, is damaged, or lacks a
    // table or column of the journal.
    explicit AccessReader(const QString& path, ReaderOptions options = {});
    ~AccessReader();
    AccessReader(const AccessReader&) = delete;
    AccessReader& operator=(const AccessReader&) = delete;

    // "Jet 3", "Jet 4" or "ACE".
    QString formatName() const;
    // Every theme, in the file's order.
    std::vector<Theme> themes();
    // The number of entries the table's header counts.
    qint64 eventCount() const;
    // Calls `take` with each entry in the file's order, while it returns true.
    // Throws EFileError when a row cannot be read or rows are missing.
    void readEvents(const std::function<bool(const Event&)>& take);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace velmora::access

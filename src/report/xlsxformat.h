// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/entrywriter.h"
#include "report/period.h"

#include <QIODevice>

#include <memory>

namespace velmora::report {

// The data rows a worksheet holds below its header row.
inline constexpr qint64 kSheetDataRows = 1048575;

// A workbook: the entries one per row (№, a date cell, the theme, the note as text, never a formula),
// continued on further sheets past `rowsPerSheet` rows, then a sheet of counts per theme per month.
// A team's (`withPerson`) has each entry's person after №, and counts per person as well.
// Sheet names and headings are in `language`.
// Written row by row to a temporary file, in constant memory, and copied to `device` by end(): the
// workbook is a zip that needs a seekable file, the device may be a pipe.
class XlsxWriter : public EntryWriter {
public:
    // Unpaired surrogates written as U+FFFD so far.
    virtual qint64 replaced() const = 0;
};

// Throws Error when the temporary workbook cannot be made.
std::unique_ptr<XlsxWriter> makeXlsxWriter(QIODevice& device, Language language = Language::Russian,
                                           bool withPerson = false, qint64 rowsPerSheet = kSheetDataRows);

} // namespace velmora::report

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/period.h"

#include <QString>

namespace velmora::report::xlsx {

// The workbook's sheet names, headings and page footer in the document's language.
struct SheetWords {
    QString entries;
    QString counts;
    QString number;
    QString person;
    QString date;
    QString theme;
    QString note;
    QString month;
    QString entriesCount;
    QString noDate;
    QString footer; // the sheet's name left, the page number right
    bool a4;        // the paper where the language is spoken; Letter otherwise
};

SheetWords sheetWords(Language language);

} // namespace velmora::report::xlsx

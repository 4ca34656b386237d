// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/xlsxwords.h"

#include "report/documenttext.h"

namespace velmora::report::xlsx {

// The words fill SheetWords in its field order, each in the given language. The footer uses the
// format's header and footer codes: &L and &R start the left and right parts, &A is the sheet's
// name, and &P and &N are the page number and page count. The last field is true only for Russian.
SheetWords sheetWords(Language language) {
    return {said(language, VELMORA_DOCUMENT_TEXT("Sheet", "Entries")),
            said(language, VELMORA_DOCUMENT_TEXT("Sheet", "By month")),
            said(language, VELMORA_DOCUMENT_TEXT("Column", "No.")),
            said(language, VELMORA_DOCUMENT_TEXT("Column", "Person")),
            said(language, VELMORA_DOCUMENT_TEXT("Column", "Date")),
            said(language, VELMORA_DOCUMENT_TEXT("Column", "Theme")),
            said(language, VELMORA_DOCUMENT_TEXT("Column", "Note")),
            said(language, VELMORA_DOCUMENT_TEXT("Column", "Month")),
            said(language, VELMORA_DOCUMENT_TEXT("Column", "Entries")),
            said(language, VELMORA_DOCUMENT_TEXT("Report", "No date")),
            said(language, VELMORA_DOCUMENT_TEXT("Sheet", "&L&A&RPage &P of &N")),
            language == Language::Russian};
}

} // namespace velmora::report::xlsx

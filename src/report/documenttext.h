// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/period.h"

#include <QString>

namespace velmora::report {

// A text of the documents (reports, the page and its chart, the workbook) in the sources' English,
// with its context. Marked with these macros rather than Qt's own, so scripts/update-translations.sh
// gathers them into the documents' translations and the messages into the tool's: a document is
// in the language asked for with --lang, Russian by default, whatever the messages speak.
struct DocumentText {
    const char* context;
    const char* source;
};
#define VELMORA_DOCUMENT_TEXT(context, source) (::velmora::report::DocumentText{context, source})
// A text with a count (%n), which takes the language's plural forms.
#define VELMORA_DOCUMENT_COUNT(context, source) (::velmora::report::DocumentText{context, source})

// The text in `language`, from the translations compiled into this library.
QString said(Language language, DocumentText text);
// A text with a count in the plural form for `n`, %n written as number() groups it.
QString said(Language language, DocumentText text, qint64 n);

} // namespace velmora::report

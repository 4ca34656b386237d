#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Refreshes the translations of velmora-journal's messages and of the documents' words from the
# sources: new texts appear as
# unfinished, texts gone from the sources as obsolete (tst_translations fails on both until they
# are translated or dropped). Needs lupdate (Debian qt6-l10n-tools).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lupdate=${LUPDATE:-/usr/lib/qt6/bin/lupdate}
cd "$root"
for language in ru; do
    "$lupdate" -locations none -no-ui-lines tools/velmora-journal src/common src/advice src/access src/import src/report src/store src/team \
        -target-language "$language" -ts "tools/velmora-journal/translations/velmora-journal_$language.ts"
done
# English is the sources' own language; its file holds only the texts with a count (%n), for the
# singular and plural forms the sources cannot spell in one text.
"$lupdate" -locations none -no-ui-lines -pluralonly tools/velmora-journal src/common src/advice src/access src/import src/report \
    src/store src/team -target-language en -ts tools/velmora-journal/translations/velmora-journal_en.ts
# The documents' words (reports, the page, the chart, the workbook), marked with
# VELMORA_DOCUMENT_TEXT and VELMORA_DOCUMENT_COUNT and only those: a document's language is its
# own, so its words keep their own files. Every other marker is renamed away for this run.
documents=(-tr-function-alias
    "QT_TRANSLATE_NOOP=VELMORA_DOCUMENT_TEXT,QT_TRANSLATE_N_NOOP=VELMORA_DOCUMENT_COUNT,tr=velmoraNoMessage,translate=velmoraNoMessage,QT_TR_NOOP=velmoraNoMessage,QT_TR_N_NOOP=velmoraNoMessage")
"$lupdate" -locations none -no-ui-lines "${documents[@]}" src/report -target-language ru \
    -ts src/report/translations/velmora-documents_ru.ts
"$lupdate" -locations none -no-ui-lines -pluralonly "${documents[@]}" src/report -target-language en \
    -ts src/report/translations/velmora-documents_en.ts

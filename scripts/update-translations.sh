#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Refreshes the translations of velmora-journal's messages from the sources: new texts appear as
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

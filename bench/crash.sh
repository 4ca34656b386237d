#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Kills copies of the program with SIGKILL at random moments while they add, KILLS times
# (default 100), and velmora-journal init as often while it makes a journal (which must leave
# no journal or a whole one); checks that every add reported done is stored exactly once and that the
# journal is sound. CI runs the same test with 25 kills. Prints the kills, the adds confirmed,
# lost and doubled; a non-zero exit when anything was lost or doubled.
#
# Usage: bench/crash.sh [KILLS]
# Environment:
#   BUILD               build folder (default: build beside this folder)
#   VELMORA_CRASH_SEED  repeats the kill moments of an earlier run (printed by every run)
#   TMPDIR              where the journal is made; its file system sets the cost of each add
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build}
KILLS=${1:-100}

echo "== crash: build ($BUILD)"
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$BUILD" --parallel "$(nproc)" --target tst_crash velmora-faultchild >/dev/null

echo "== crash: $KILLS kills (journal under ${TMPDIR:-/tmp})"
VELMORA_CRASH_KILLS=$KILLS QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 \
    "$BUILD/bin/tst_crash" -o -,txt | grep -E '^(QINFO|FAIL|PASS|Totals|   Loc)' | sed 's/^QINFO  : [^ ]* //'
exit "${PIPESTATUS[0]}"

#!/usr/bin/env bash
# Builds the benchmark programs (Release), generates journals in a temporary folder, runs the
# benchmarks and prints each figure with its goal, then a summary of the goals.
#
# Usage: bench/run.sh [SECTION...]        (no SECTION: all of them, in order)
# Environment:
#   BUILD          build folder (default: build-bench beside this folder)
#   TMPDIR         where the journals are made (mktemp -d); its file system sets the cost of a
#                  synced write, so it is printed with the figures
#   BENCH_ENTRIES  entries in the large journal (default 1000000)
#   BENCH_THEMES   themes in the large journal (default 1000)
#
# Adding a benchmark: write a function bench_NAME that runs it (journals are in "$JOURNALS":
# "$JOURNALS/empty/" and "$JOURNALS/large/", programs in "$BIN"), then register it with
# `section NAME TARGET...` naming the CMake targets it needs. Sections run in the order they
# are registered; lines holding "(goal" are collected into the summary.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build-bench}
BIN=$BUILD/bin
ENTRIES=${BENCH_ENTRIES:-1000000}
THEMES=${BENCH_THEMES:-1000}

SECTIONS=()
TARGETS=(velmora-bench-genjournal)
section() {
    SECTIONS+=("$1")
    shift
    TARGETS+=("$@")
}

# --- sections ----------------------------------------------------------------------------------

# Start-up cost of the journal's size, and a Post against a bare SQLite insert. Appends a few
# hundred entries to the large journal.
bench_store() {
    "$BIN/velmora-bench-store" "$JOURNALS/empty/" "$JOURNALS/large/"
}
section store velmora-bench-store

# --- running -----------------------------------------------------------------------------------

selected=("$@")
if [ ${#selected[@]} -eq 0 ]; then
    selected=("${SECTIONS[@]}")
fi
for name in "${selected[@]}"; do
    if ! declare -F "bench_$name" >/dev/null; then
        echo "run.sh: no section '$name' (known: ${SECTIONS[*]})" >&2
        exit 2
    fi
done

WORK=$(mktemp -d)
cleanup() { rm -rf "$WORK"; }
trap cleanup EXIT
trap 'exit 130' INT TERM
JOURNALS=$WORK/journals

echo "== build ($BUILD, Release)"
if ! { cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF &&
    cmake --build "$BUILD" --parallel 2 --target "${TARGETS[@]}"; } >"$WORK/build.log" 2>&1; then
    cat "$WORK/build.log" >&2
    echo "run.sh: the build failed" >&2
    exit 1
fi

echo "== journals ($ENTRIES entries, $THEMES themes)"
"$BIN/velmora-bench-genjournal" "$JOURNALS/empty" 0 0
"$BIN/velmora-bench-genjournal" "$JOURNALS/large" "$ENTRIES" "$THEMES"
echo "temporary folder on: $(df -PT "$WORK" | awk 'NR == 2 { print $2 " (" $1 ")" }'); load average: $(cut -d' ' -f1-3 /proc/loadavg); cores: $(nproc)"

for name in "${selected[@]}"; do
    echo "== $name"
    "bench_$name" | tee -a "$WORK/results"
done

echo "== summary"
grep -F '(goal' "$WORK/results" || echo "(no goals)"

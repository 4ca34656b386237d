#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang in their own tree and runs each for SECONDS (default 60)
# from the seeds in fuzz/corpus. A broken property, a crash, a sanitizer report or a leak stops
# the run with the failing input saved under $BUILD/artifacts and a non-zero exit.
#
# Usage: bench/fuzz.sh [SECONDS | build]   (build: only build the targets)
# Environment: BUILD     build folder (default: build-fuzz beside this folder)
#              FIXTURES  the shared fixtures (default: ../shared/fixtures beside the clone); the
#                        access target's seeds are made from them at run time
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build-fuzz}
SECONDS_EACH=${1:-60}
FIXTURES=${FIXTURES:-$ROOT/../shared/fixtures}
TARGETS=(connectionstring numbertext access)

if ! command -v clang++ >/dev/null; then
    echo "fuzz.sh: clang++ is missing (scripts/deps.sh installs it)" >&2
    exit 1
fi
echo "== fuzz: build ($BUILD, clang)"
CMAKE_GENERATOR=${CMAKE_GENERATOR:-Ninja} cmake -S "$ROOT/fuzz" -B "$BUILD" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$BUILD" --parallel "$(nproc)" >/dev/null
if [[ $SECONDS_EACH == build ]]; then
    exit 0
fi

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$BUILD/artifacts"
# The Access reader starts from real structure (the fixture, its damaged copies): random bytes
# alone do not reach its pages, rows and memo chains. The seeds go to the scratch folder, since
# the fixtures may be read-only.
# Without the fixture (a clone with no shared/ beside it) the reader is fuzzed from random bytes,
# and the run says so, as the tests skip their fixture cases with the reason.
if [[ -f "$FIXTURES/access-journal.mdb" ]]; then
    "$BUILD/fuzz_accessseeds" "$FIXTURES/access-journal.mdb" "$WORK/seeds-access"
else
    echo "== fuzz: $FIXTURES/access-journal.mdb is absent; the Access reader starts from random bytes"
    mkdir -p "$WORK/seeds-access"
fi
seeds() {
    if [[ -d "$ROOT/fuzz/corpus/$1" ]]; then echo "$ROOT/fuzz/corpus/$1"; else echo "$WORK/seeds-$1"; fi
}
# The targets run side by side: each for SECONDS on its own scratch corpus (new inputs go there;
# the seeds in the source tree are only read), so the whole run takes SECONDS, not three times that.
declare -A pids
for target in "${TARGETS[@]}"; do
    mkdir -p "$WORK/$target"
    "$BUILD/fuzz_$target" -max_total_time="$SECONDS_EACH" -timeout=10 -print_final_stats=1 \
        -dict="$ROOT/fuzz/$target.dict" -artifact_prefix="$BUILD/artifacts/$target-" \
        "$WORK/$target" "$(seeds "$target")" >"$WORK/$target.log" 2>&1 &
    pids[$target]=$!
done
echo "== fuzz: ${TARGETS[*]} for ${SECONDS_EACH} s, side by side"
failed=0
for target in "${TARGETS[@]}"; do
    if ! wait "${pids[$target]}"; then
        tail -n 40 "$WORK/$target.log" >&2
        echo "fuzz.sh: $target failed; the input is in $BUILD/artifacts" >&2
        failed=1
        continue
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$WORK/$target.log")
    coverage=$(grep -o 'cov: [0-9]*' "$WORK/$target.log" | tail -n1)
    echo "fuzz: $target: $runs inputs, $coverage edges, no failure"
done
exit "$failed"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and runs every test headless; then the same tests built with
# AddressSanitizer and UBSan (scripts/sanitize.sh); then each fuzz target for about 30 seconds.
# A failure, a sanitizer report or a fuzzer finding fails the run. Each step prints the time it
# took, and the fault suite's figures are printed from the tests' log.
set -euo pipefail
cd "$(dirname "$0")/.."

step() {
    local name=$1 start=$SECONDS
    shift
    echo "== $name"
    "$@"
    echo "== $name: $((SECONDS - start)) s"
}

total=$SECONDS
step deps bash scripts/deps.sh
step build bash scripts/build.sh
step tests ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 300
grep -h -o -E '(crash|crash states|concurrency|disk full): .*' build/Testing/Temporary/LastTest.log || true
step sanitized bash scripts/sanitize.sh
step fuzzing bash bench/fuzz.sh 30
echo "== all passed in $((SECONDS - total)) s"

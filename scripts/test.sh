#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and runs every test headless; then the same tests built with
# AddressSanitizer and UBSan (scripts/sanitize.sh); then each fuzz target for about 20 seconds.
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

# The next tree builds while the tests of the one before run, at the lowest priority: the tests
# wait on disks, servers, timers and package installs more than on the processor, and take it back
# whenever they need it. Its output goes to a log, shown only when that build fails.
background=
background_log=
start_background() {
    background_log=$1
    shift
    setsid nice -n 19 "$@" >"$background_log" 2>&1 &
    background=$!
}
finish_background() {
    local pid=$background
    background=
    if ! wait "$pid"; then
        tail -n 60 "$background_log" >&2
        echo "test.sh: the build logged in $background_log failed" >&2
        return 1
    fi
}
trap '[[ -n $background ]] && kill -- "-$background" 2>/dev/null; true' EXIT

total=$SECONDS
step deps bash scripts/deps.sh
step build bash scripts/build.sh
start_background build/sanitized-build.log bash scripts/sanitize.sh build
step tests ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 300
grep -h -o -E '(crash|crash states|concurrency|disk full): .*' build/Testing/Temporary/LastTest.log || true
step "sanitized build (rest of)" finish_background
start_background build/fuzz-build.log bash bench/fuzz.sh build
step sanitized bash scripts/sanitize.sh test
step "fuzz build (rest of)" finish_background
step fuzzing bash bench/fuzz.sh 20
echo "== all passed in $((SECONDS - total)) s"

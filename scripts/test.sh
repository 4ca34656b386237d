#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless; then builds the same tests
# with AddressSanitizer and UBSan into build-asan and runs them again; then runs each fuzz target
# for about 30 seconds. Any failure, sanitizer report or fuzzer finding fails the run. Each
# step prints the time it took.
set -euo pipefail
cd "$(dirname "$0")/.."

step() {
    local name=$1 start=$SECONDS
    shift
    echo "== $name"
    "$@"
    echo "== $name: $((SECONDS - start)) s"
}

# A sanitizer report, a leak included, fails the test that made it. Nothing is suppressed.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

sanitized_build() {
    # Debug: the sanitizers need no optimiser, and the tree builds faster without it.
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON >/dev/null
    cmake --build build-asan --parallel "$(nproc)"
}

# The fault suite's figures, from the log of every test's output.
figures() {
    grep -h -o -E '(crash|concurrency|disk full): .*' "$1/Testing/Temporary/LastTest.log" || true
}

total=$SECONDS
step deps bash scripts/deps.sh
step build bash scripts/build.sh
step tests ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 300
figures build
step "sanitized build" sanitized_build
step "sanitized tests" ctest --test-dir build-asan --output-on-failure --parallel "$(nproc)" --timeout 600
figures build-asan
step fuzzing bash bench/fuzz.sh 30
echo "== all passed in $((SECONDS - total)) s"

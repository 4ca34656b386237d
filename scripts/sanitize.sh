#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds every test with AddressSanitizer and UBSan into build-asan and runs them there. Any
# sanitizer report, a leak included, fails the test that made it; nothing of ours is suppressed.
# The test command runs it after the plain tests; alone, it checks a change quickly.
#
# Usage: scripts/sanitize.sh [build|test]   (default: both; the test command builds the tree while
#                                            the plain tests run, then tests it)
set -euo pipefail
cd "$(dirname "$0")/.."

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
what=${1:-all}

if [[ $what == all || $what == build ]]; then
    start=$SECONDS
    bash scripts/deps.sh
    export CMAKE_GENERATOR=${CMAKE_GENERATOR:-Ninja}
    # Debug: the sanitizers need no optimiser, and the tree builds faster without it. Clang builds
    # this tree: its sanitizers are the ones the fuzzers use, its precompiled headers load lazily (the
    # tree builds in a third of GCC's time), and a second compiler's warnings, as errors, catch what
    # GCC's miss. The benchmarks are compiled here, so that they keep building; they are measured
    # only in a Release tree of their own (bench/run.sh).
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DVELMORA_SANITIZE=ON \
        -DVELMORA_BENCH=ON >/dev/null
    cmake --build build-asan --parallel "$(nproc)"
    echo "== sanitized build: $((SECONDS - start)) s"
fi
if [[ $what == all || $what == test ]]; then
    start=$SECONDS
    ctest --test-dir build-asan --output-on-failure --parallel "$(nproc)" --timeout 600
    grep -h -o -E '(crash|concurrency|disk full): .*' build-asan/Testing/Temporary/LastTest.log || true
    echo "== sanitized tests: $((SECONDS - start)) s"
fi

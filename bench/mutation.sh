#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The mutation study: how many of the planted faults in bench/mutation/mutants.txt each layer's own
# tests catch. Builds one tree with the faults compiled in (VELMORA_MUTATION=ON; each is off until
# the environment variable VELMORA_MUTANT names it), runs the tests of each layer once as they are
# (they must pass) and once per fault of that layer, and writes a report per layer: each fault
# killed or survived, with the list's reason for the faults another suite is there to catch, whose
# verdict from that suite follows. Run by hand; the test command never runs it.
#
# Usage: bench/mutation.sh [NAME...]   only these faults (default: all of the list)
# Environment:
#   BUILD    the study's build folder (default: build-mutation beside this folder)
#   REPORTS  where the reports go (default: $BUILD/mutation)
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build-mutation}
REPORTS=${REPORTS:-$BUILD/mutation}
LIST=$ROOT/bench/mutation/mutants.txt

# The tests of each suite: a folder of the build's tests and a pattern of their names.
suite_dir() {
    case $1 in
    common) echo tests/common ;;
    store) echo tests/store ;;
    access) echo tests/access ;;
    report) echo tests/report ;;
    import | tool) echo tests/tools ;;
    crash) echo tests/faults/crashstates ;;
    *) echo "unknown suite '$1'" >&2 && exit 2 ;;
    esac
}
suite_pattern() {
    case $1 in
    import) echo '^tst_import' ;;
    tool) echo '^(tst_commandline|tst_journaltool|tst_backup|tst_translations)$' ;;
    *) echo . ;;
    esac
}

trim() { sed 's/^[[:space:]]*//; s/[[:space:]]*$//' <<<"$1"; }

# The list and the sources must name the same faults.
listed=$(grep -v '^#' "$LIST" | grep -v '^[[:space:]]*$' | cut -d'|' -f1 | sed 's/[[:space:]]//g' | sort)
planted=$(grep -rhoE --exclude=mutant.h 'VELMORA_MUTANT\("[^"]+"\)' "$ROOT/src" "$ROOT/tools" | sed -E 's/.*\("([^"]+)"\)/\1/' | sort)
if [ "$listed" != "$planted" ]; then
    echo "bench/mutation/mutants.txt and the sources name different faults:" >&2
    diff <(echo "$listed") <(echo "$planted") | grep '^[<>]' | sed 's/^</  only listed:/; s/^>/  only planted:/' >&2 || true
    exit 2
fi

declare -a names=()
declare -A layer=() catcher=() breaks=() reason=()
while IFS='|' read -r name lay by what why; do
    name=$(trim "$name")
    [ -z "$name" ] || [ "${name:0:1}" = "#" ] && continue
    names+=("$name")
    layer[$name]=$(trim "$lay")
    catcher[$name]=$(trim "$by")
    breaks[$name]=$(trim "$what")
    reason[$name]=$(trim "${why:-}")
done <"$LIST"
if [ $# -gt 0 ]; then
    for name in "$@"; do
        [ -n "${layer[$name]:-}" ] || { echo "no fault named '$name' in the list" >&2 && exit 2; }
    done
    names=("$@")
fi

# Only the suites the chosen faults need are built and run.
declare -A suites=()
for name in "${names[@]}"; do
    suites[${layer[$name]}]=1
    suites[${catcher[$name]}]=1
done

echo "== mutation: build ($BUILD)"
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_BENCH=OFF \
        -DVELMORA_MUTATION=ON >/dev/null
fi
grep -q '^VELMORA_MUTATION:BOOL=ON' "$BUILD/CMakeCache.txt" || {
    echo "$BUILD was not configured with VELMORA_MUTATION=ON" >&2 && exit 2
}
targets=()
for suite in "${!suites[@]}"; do
    while read -r test; do
        targets+=("$test")
    done < <(ctest --test-dir "$BUILD/$(suite_dir "$suite")" -N -R "$(suite_pattern "$suite")" |
        sed -nE 's/^ *Test +#[0-9]+: +([^ ]+).*/\1/p')
done
cmake --build "$BUILD" --parallel "$(nproc)" --target "${targets[@]}" >/dev/null

# Runs a suite with the fault NAME switched on (none when empty); true when every test passed.
run_suite() {
    VELMORA_MUTANT=$2 ctest --test-dir "$BUILD/$(suite_dir "$1")" -R "$(suite_pattern "$1")" \
        --timeout 300 -j "$(nproc)" >"$REPORTS/log/$1${2:+.$2}.txt" 2>&1
}

mkdir -p "$REPORTS/log"
for suite in "${!suites[@]}"; do
    echo "== mutation: $suite, no fault"
    run_suite "$suite" "" || { echo "the $suite tests fail without any fault: see $REPORTS/log/$suite.txt" >&2 && exit 1; }
done

declare -A verdict=() caught=()
for name in "${names[@]}"; do
    echo "== mutation: $name (${layer[$name]})"
    if run_suite "${layer[$name]}" "$name"; then verdict[$name]=survived; else verdict[$name]=killed; fi
    if [ "${catcher[$name]}" != "${layer[$name]}" ]; then
        if run_suite "${catcher[$name]}" "$name"; then caught[$name]=survived; else caught[$name]=killed; fi
    fi
done

status=0
for lay in store access report import tool; do
    report=$REPORTS/$lay.txt
    killed=0
    total=0
    {
        for name in "${names[@]}"; do
            [ "${layer[$name]}" = "$lay" ] || continue
            total=$((total + 1))
            [ "${verdict[$name]}" = killed ] && killed=$((killed + 1))
            printf '%-9s %s: %s\n' "${verdict[$name]}" "$name" "${breaks[$name]}"
            if [ "${catcher[$name]}" != "$lay" ]; then
                printf '          not this layer'"'"'s to catch: %s; the %s suite: %s\n' "${reason[$name]}" \
                    "${catcher[$name]}" "${caught[$name]}"
                [ "${caught[$name]}" = killed ] || status=1
            elif [ "${verdict[$name]}" = survived ]; then
                status=1
            fi
        done
    } >"$report.body"
    if [ "$total" -gt 0 ]; then
        { echo "$lay: $killed of $total faults killed by its own tests"; cat "$report.body"; } >"$report"
        cat "$report"
    fi
    rm -f "$report.body"
done
echo "== mutation: reports in $REPORTS; test output per fault in $REPORTS/log"
# Non-zero when a fault survived the suite that should catch it.
exit $status

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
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
# Debian packages a section needs beyond the build's own, each named with a file it installs as
# FILE=PACKAGE; those missing are installed with apt-get before the build, for the sections run.
declare -A NEEDS=()
needs() {
    local name=$1
    shift
    NEEDS[$name]="${NEEDS[$name]:-} $*"
}

# Runs a command on a private Xvfb display without a window manager (DISPLAY set), then ends
# the display.
with_xvfb() (
    rm -f "$WORK/xvfb.display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/xvfb.display" 2>"$WORK/xvfb.log" &
    xvfb=$!
    trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true' EXIT
    for _ in $(seq 100); do
        grep -q . "$WORK/xvfb.display" 2>/dev/null && break
        kill -0 "$xvfb" 2>/dev/null || break
        sleep 0.1
    done
    if ! grep -q . "$WORK/xvfb.display" 2>/dev/null; then
        cat "$WORK/xvfb.log" >&2
        echo "run.sh: Xvfb did not start" >&2
        exit 1
    fi
    DISPLAY=:$(head -n1 "$WORK/xvfb.display") "$@"
)

# --- sections ----------------------------------------------------------------------------------

# Start-up cost of the journal's size, and a Post against a bare SQLite insert. Appends a few
# hundred entries to the large journal.
bench_store() {
    "$BIN/velmora-bench-store" "$JOURNALS/empty/" "$JOURNALS/large/"
}
section store velmora-bench-store

# The whole program from its start to its window shown and closed, on the empty and the large
# journal, against a bare Qt program with the same widgets that reads the same themes. Each
# program runs from a copy in the journal's folder, where it finds the journal beside itself;
# they run on a private Xvfb display without a window manager, and the launcher closes each
# window as a window manager would.
bench_startup() (
    for kind in empty large; do
        cp "$BIN/velmora" "$BIN/velmora-bench-bare" "$JOURNALS/$kind/"
    done
    with_xvfb "$BIN/velmora-bench-startup" --runs 40 --warm-up 3 --title Velmora \
        --ratio "velmora/bare=velmora-large/bare-large:1.15" \
        --ratio "large/empty=velmora-large/velmora-empty:1.05" \
        --ratio "velmora/bare on the empty journal=velmora-empty/bare-empty" \
        --ratio "bare large/empty=bare-large/bare-empty" \
        velmora-empty="$JOURNALS/empty/velmora" velmora-large="$JOURNALS/large/velmora" \
        bare-empty="$JOURNALS/empty/velmora-bench-bare" bare-large="$JOURNALS/large/velmora-bench-bare"
)
section startup velmora velmora-bench-bare velmora-bench-startup
needs startup /usr/bin/Xvfb=xvfb /usr/include/xcb/xcb.h=libxcb1-dev

# Start-up as the themes grow: the program and the bare Qt program on the empty journal and on
# journals of 1,000 and 100,000 themes (1,000 entries each), CPU and peak memory; then the theme
# box of the real window at 100,000 themes, from a key to the repaint: the drop-down and typing.
bench_themes() (
    for themes in 1000 100000; do
        "$BIN/velmora-bench-genjournal" "$WORK/themes-$themes" 1000 "$themes" >/dev/null
    done
    for folder in "$JOURNALS/empty" "$WORK/themes-1000" "$WORK/themes-100000"; do
        cp "$BIN/velmora" "$BIN/velmora-bench-bare" "$folder/"
    done
    with_xvfb "$BIN/velmora-bench-startup" --runs 15 --warm-up 2 --title Velmora \
        --cpu-ratio "CPU 100k themes/empty=velmora-100k/velmora-empty:1.3" \
        --cpu-ratio "CPU 1k themes/empty=velmora-1k/velmora-empty:1.05" \
        --cpu-ratio "CPU velmora/bare at 100k themes=velmora-100k/bare-100k:1.0" \
        --rss-ratio "peak RSS velmora/bare at 100k themes=velmora-100k/bare-100k:1.0" \
        --rss-goal velmora-100k=45 \
        velmora-empty="$JOURNALS/empty/velmora" velmora-1k="$WORK/themes-1000/velmora" \
        velmora-100k="$WORK/themes-100000/velmora" bare-empty="$JOURNALS/empty/velmora-bench-bare" \
        bare-1k="$WORK/themes-1000/velmora-bench-bare" bare-100k="$WORK/themes-100000/velmora-bench-bare"
    with_xvfb "$BIN/velmora-bench-themebox" "$WORK/themes-100000"
    rm -rf "$WORK/themes-1000" "$WORK/themes-100000"
)
section themes velmora velmora-bench-bare velmora-bench-startup velmora-bench-themebox
needs themes /usr/bin/Xvfb=xvfb /usr/include/xcb/xcb.h=libxcb1-dev

# The Add button of the real window (offscreen), from the click to the row synced, against one
# bare autocommit insert on the same journal. Appends a thousand entries to the large journal.
bench_add() {
    "$BIN/velmora-bench-add" "$JOURNALS/large/"
}
section add velmora-bench-add

# The writing side of velmora-journal import: 100,000 made-up entries and 1,000 themes into a new
# and into an existing journal, against bare inserts of the same rows.
bench_import() {
    "$BIN/velmora-bench-import" "$WORK/import" 100000 1000
}
section import velmora-bench-import

# Long pastes into the note editor (offscreen): 1 MB and 10 MB, as one line, in lines of 100
# characters and as one word; the time to the window answering, a typed key afterwards and the idle CPU.
bench_paste() {
    "$BIN/velmora-bench-paste"
}
section paste velmora-bench-paste

# report --month and export --format csv --all against the sqlite3 shell reading the same rows,
# peak memory on a small journal and on the large one, the month again on a copy without the Date
# index, CSV against a plain C loop, a synced writer beside an export, and the xlsx export beside CSV
# and beside openpyxl (python3-openpyxl) from 10 entries up. Appends a few hundred entries to the large journal.
bench_report() {
    "$BIN/velmora-bench-genjournal" "$WORK/small" 10000 100 >/dev/null
    mkdir -p "$WORK/noindex"
    cp "$JOURNALS/large/db.mdb" "$WORK/noindex/db.mdb"
    sqlite3 "$WORK/noindex/db.mdb" "DROP INDEX EventsByDate"
    "$BIN/velmora-bench-report" "$BIN/velmora-journal" "$(command -v sqlite3)" "$JOURNALS/large" "$WORK/small" \
        "$WORK/noindex" 2024-06 "$BIN/velmora-bench-plaincsv"
    # The workbook beside CSV at 10, 10k, 100k and the large journal's entries: time and flat memory.
    "$BIN/velmora-bench-genjournal" "$WORK/tiny" 10 5 >/dev/null
    "$BIN/velmora-bench-genjournal" "$WORK/medium" 100000 100 >/dev/null
    "$BIN/velmora-bench-report" --xlsx "$BIN/velmora-journal" "$WORK/tiny" "$WORK/small" "$WORK/medium" \
        "$JOURNALS/large"
    rm -rf "$WORK/noindex" "$WORK/tiny" "$WORK/small" "$WORK/medium"
}
section report velmora-journal velmora-bench-report velmora-bench-plaincsv

# team push of a whole journal (100,000 entries) against plain COPY of the same rows; one new
# entry onto it and onto the large journal (pushed once, whole) against one INSERT by psql; and the
# team's report and CSV export against the local ones over the large journal's entries. On a
# throw-away PostgreSQL cluster of its own (needs root: the server runs as the postgres user),
# listening only on a socket in a temporary folder. Joins the large journal to that server.
bench_team() (
    pg=/usr/lib/postgresql/15/bin
    # Not under $WORK: the server's user may not enter it.
    dir=$(mktemp -d -t velmora-bench-pg.XXXXXX)
    chown postgres: "$dir"
    runuser -u postgres -- "$pg/initdb" -D "$dir/data" -U postgres -E UTF8 --no-locale -A trust >"$dir/initdb.log"
    printf "listen_addresses = ''\nunix_socket_directories = '%s'\n" "$dir" >>"$dir/data/postgresql.conf"
    runuser -u postgres -- "$pg/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -s start
    trap 'runuser -u postgres -- "$pg/pg_ctl" -D "$dir/data" -m immediate -w -s stop; rm -rf "$dir"' EXIT
    "$BIN/velmora-bench-genjournal" "$WORK/team" 100000 100 >/dev/null
    "$BIN/velmora-bench-team" "$BIN/velmora-journal" "$pg/psql" "$dir" "$WORK/team" "$JOURNALS/large"
    rm -rf "$WORK/team"
)
section team velmora-journal velmora-bench-team
needs team /usr/lib/postgresql/15/bin/initdb=postgresql /usr/include/postgresql/libpq-fe.h=libpq-dev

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

missing=()
for name in "${selected[@]}"; do
    for item in ${NEEDS[$name]:-}; do
        [ -e "${item%%=*}" ] || missing+=("${item#*=}")
    done
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "== installing ${missing[*]}"
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    if ! { "${sudo[@]}" apt-get update -qq && "${sudo[@]}" apt-get install -y -qq "${missing[@]}"; } >"$WORK/apt.log" 2>&1; then
        cat "$WORK/apt.log" >&2
        echo "run.sh: cannot install ${missing[*]}" >&2
        exit 1
    fi
fi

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

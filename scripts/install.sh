#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs Velmora for the current user, without root:
#   ~/.local/lib/velmora/        velmora and velmora-journal, and the journal db.mdb beside them;
#                                velmora-report for the menu entry's report actions
#   ~/.local/bin/                links to both programs
#   ~/.local/share/applications  the menu entry «Velmora — личный журнал», beside the system
#                                package's «Velmora»; ~/.local/share/icons its icons
#                                (both under $XDG_DATA_HOME instead when that is set)
# A machine may also have the Debian package, whose journal a team shares: the script says so, the
# entry has an id and a name of its own so that both show, and the program's caption says that its
# journal is the user's own while the system's journal is there (the marker system-journal beside
# the program names it; VELMORA_SYSTEM_JOURNAL=PATH names another, for tests).
# Running it again upgrades the programs and keeps the journal; --uninstall removes everything
# but the journal. The journal is made when there is none and never touched afterwards.
# --team also installs systemd user units that push the journal to its team server every few
# minutes and at log-out (~/.config/systemd/user, under $XDG_CONFIG_HOME when that is set).
#
# It builds a Release tree in build-release/. VELMORA_BUILD_DIR=DIR installs the programs of an
# already built tree instead (DIR/bin/velmora), without configuring or building anything.
set -euo pipefail

source_dir="$(cd "$(dirname "$0")/.." && pwd)"
app_id=io.github.velmora.Velmora
# The menu entry's own id: with the package's id it would hide the package's entry.
personal_id=$app_id.Personal
system_journal=${VELMORA_SYSTEM_JOURNAL:-/usr/lib/velmora/db.mdb}
marker=system-journal
programs=(velmora velmora-journal)
# Beside the programs, without a link: the menu entry's report actions start it by its full path.
report_script=velmora-report

usage() {
    cat <<EOF
Usage: bash scripts/install.sh [--team | --uninstall]

Installs Velmora for the current user into ~/.local (no root needed): the programs in
~/.local/lib/velmora/ with a new journal of your own beside them when there is none, links in
~/.local/bin, and a menu entry «Velmora — личный журнал». Run it again to upgrade; the journal is
kept. Where the machine has a shared journal (the Debian package), entries made here stay in
your own journal and never reach the shared one.

  --team       also push the journal to its team server ('velmora-journal team join' first) every
               few minutes and at log-out, through a systemd user timer and service
  --uninstall  remove the programs, the links, the menu entry, the icons and the team units;
               keep the journal
  -h, --help   show this text
EOF
}

die() {
    echo "install.sh: $*" >&2
    exit 1
}

mode=install
if (($# > 1)); then
    usage >&2
    exit 2
fi
case "${1:-}" in
"") ;;
--uninstall) mode=uninstall ;;
--team) mode=team ;;
-h | --help)
    usage
    exit 0
    ;;
*)
    usage >&2
    exit 2
    ;;
esac

[[ "${HOME:-}" == /* ]] || die "HOME must be an absolute path"
prefix="$HOME/.local"
prog_dir="$prefix/lib/velmora"
bin_dir="$prefix/bin"
journal="$prog_dir/db.mdb"
# The XDG rules ignore a relative XDG_DATA_HOME.
data_dirs=("$prefix/share")
if [[ "${XDG_DATA_HOME:-}" == /* && "${XDG_DATA_HOME%/}" != "$prefix/share" ]]; then
    data_dirs=("${XDG_DATA_HOME%/}" "$prefix/share")
fi
data_dir="${data_dirs[0]}"

# The team push units: a timer that starts the push service, and a service that is started with
# the user's manager and pushes when it stops, that is at log-out.
unit_dir="$HOME/.config/systemd/user"
if [[ "${XDG_CONFIG_HOME:-}" == /* ]]; then
    unit_dir="${XDG_CONFIG_HOME%/}/systemd/user"
fi
team_units=(velmora-push.service velmora-push.timer velmora-push-logout.service)

entry_in() { echo "$1/applications/$personal_id.desktop"; }
# Where earlier installs put the entry, under the package's id.
old_entry_in() { echo "$1/applications/$app_id.desktop"; }
png_in() { echo "$1/icons/hicolor/32x32/apps/velmora.png"; }
svg_in() { echo "$1/icons/hicolor/scalable/apps/velmora.svg"; }

# db.mdb may be a link to a journal kept elsewhere. When what it leads to is gone (a drive not
# mounted, a folder moved), a new journal made here would be a second one the user does not look
# at: the link is kept and the user is told where the journal is expected.
journal_link_is_broken() { [ -L "$journal" ] && [ ! -e "$journal" ]; }

say_where_the_journal_is() {
    if journal_link_is_broken; then
        cat >&2 <<EOF
The journal is expected at $(readlink "$journal") (linked from $journal), but nothing is there.
Velmora cannot start until it is: connect the drive or folder that holds it, or point the link
at the journal's new place. To start a new, empty journal instead, remove the link and run:
    '$prog_dir/velmora-journal' init '$prog_dir/'
EOF
    elif [ -e "$journal" ] || [ -L "$journal" ]; then
        echo "The journal: $journal"
    else
        echo "There is no journal in $prog_dir."
    fi
}

# systemctl --user only where a user manager answers; elsewhere (a root shell, a container, a
# test) the units are written and the user is told how to start them.
user_manager() { systemctl --user show-environment >/dev/null 2>&1; }

# A word of a unit's command line: quoted, with systemd's own specifiers and escapes kept literal.
# "$" names a variable in an argument only (--argument), never in the program's path.
unit_word() {
    local word=${1//\\/\\\\}
    word=${word//\"/\\\"}
    word=${word//%/%%}
    if [ "${2:-}" = --argument ]; then
        word=${word//\$/\$\$}
    fi
    printf '"%s"' "$word"
}

install_team_units() {
    local push
    # --timer: after a refusal only a person can mend, no more pushes until one by hand succeeds;
    # the desktop is told when pushes fail and when they work again.
    push="$(unit_word "$prog_dir/velmora-journal") team push --timer $(unit_word "$prog_dir/" --argument)"
    mkdir -p "$unit_dir"
    cat >"$unit_dir/velmora-push.service.new" <<EOF
[Unit]
Description=Push the Velmora journal to its team server

[Service]
Type=oneshot
ExecStart=$push
EOF
    cat >"$unit_dir/velmora-push.timer.new" <<EOF
[Unit]
Description=Push the Velmora journal to its team server every few minutes

[Timer]
OnStartupSec=2min
OnUnitActiveSec=5min
RandomizedDelaySec=30s

[Install]
WantedBy=timers.target
EOF
    cat >"$unit_dir/velmora-push-logout.service.new" <<EOF
[Unit]
Description=Push the Velmora journal to its team server at log-out

[Service]
Type=oneshot
RemainAfterExit=yes
ExecStart=/bin/true
ExecStop=$push
TimeoutStopSec=2min

[Install]
WantedBy=default.target
EOF
    local u
    for u in "${team_units[@]}"; do
        mv -f "$unit_dir/$u.new" "$unit_dir/$u"
    done
    if user_manager; then
        systemctl --user daemon-reload
        systemctl --user enable --now velmora-push.timer velmora-push-logout.service
        echo "The journal is pushed to its team server every few minutes and at log-out."
    else
        echo "Installed the team push units in $unit_dir; no systemd user manager answers here. Start them"
        echo "in your session with: systemctl --user enable --now velmora-push.timer velmora-push-logout.service"
    fi
    echo "The journal must have joined its team first: velmora-journal team join URL '$prog_dir/'"
}

uninstall_team_units() {
    local u found=0
    for u in "${team_units[@]}"; do
        [ -e "$unit_dir/$u" ] && found=1
    done
    ((found)) || return 0
    if user_manager; then
        systemctl --user disable --now velmora-push.timer velmora-push-logout.service >/dev/null 2>&1 || true
    fi
    for u in "${team_units[@]}"; do
        rm -f "$unit_dir/$u" "$unit_dir/$u.new"
    done
    if user_manager; then
        systemctl --user daemon-reload
    fi
}

uninstall() {
    uninstall_team_units
    for p in "${programs[@]}"; do
        rm -f "$prog_dir/$p" "$prog_dir/$p.new"
        # Only our own link goes: a program of that name from elsewhere stays.
        if [ -L "$bin_dir/$p" ] && [ "$(readlink "$bin_dir/$p")" = "$prog_dir/$p" ]; then
            rm -f "$bin_dir/$p"
        fi
    done
    rm -f "$prog_dir/$report_script" "$prog_dir/$report_script.new" "$prog_dir/$marker" "$prog_dir/$marker.new"
    # Also from the other data folder, in case XDG_DATA_HOME changed since the install.
    for d in "${data_dirs[@]}"; do
        for f in "$(entry_in "$d")" "$(old_entry_in "$d")" "$(png_in "$d")" "$(svg_in "$d")"; do
            rm -f "$f" "$f.new"
        done
    done
    rmdir "$prog_dir" 2>/dev/null || true
    echo "Velmora is uninstalled."
    if [ -e "$journal" ] || [ -L "$journal" ]; then
        echo "The journal was kept: $journal"
    fi
}

install_packages() {
    if ((EUID == 0)); then
        bash "$source_dir/scripts/deps.sh"
        echo "Note: running as root installs Velmora for root only (into $prefix)." \
            "For every user, see the README's system-wide install."
        return
    fi
    local missing
    missing="$(bash "$source_dir/scripts/deps.sh" --list-missing | tr '\n' ' ')"
    missing="${missing% }"
    if [ -n "$missing" ]; then
        cat >&2 <<EOF
Note: these Debian packages are missing: $missing
They need root to install: ask an administrator to run
    apt-get install $missing
or, as root, bash scripts/deps.sh. Going on; the build stops if it needs one of them.
EOF
    fi
}

# Prints the build tree whose bin/ holds both programs.
build_programs() {
    if [ -n "${VELMORA_BUILD_DIR:-}" ]; then
        local dir
        dir="$(cd "$VELMORA_BUILD_DIR" && pwd)" || die "VELMORA_BUILD_DIR: no such folder: $VELMORA_BUILD_DIR"
        for p in "${programs[@]}"; do
            [ -x "$dir/bin/$p" ] || die "VELMORA_BUILD_DIR: $dir/bin/$p is not built"
        done
        echo "$dir"
        return
    fi
    local dir="$source_dir/build-release"
    cmake -S "$source_dir" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >&2
    cmake --build "$dir" --parallel "$(nproc)" --target "${programs[@]}" >&2
    echo "$dir"
}

# The machine's shared journal, when the package put one there (the link leads to a file).
system_journal_exists() { [ -f "$system_journal" ]; }

say_which_journal() {
    system_journal_exists || return 0
    cat <<EOF
This machine has a shared journal, $system_journal (the Velmora package), which the members of
the group velmora add to, and which a team may gather. Installing for yourself gives you a journal
of your own in $prog_dir: what you add in «Velmora — личный журнал» stays there and never
reaches the shared journal. To add to the shared journal, use the menu entry «Velmora» (or
/usr/bin/velmora) instead; an administrator lets you with: adduser $(id -un) velmora
EOF
}

# Copies into place through a new name and a rename, so a running velmora keeps its old file and
# an interrupted copy never leaves half a program.
put() {
    local mode=$1 from=$2 to=$3
    mkdir -p "$(dirname "$to")"
    install -m "$mode" "$from" "$to.new"
    mv -f "$to.new" "$to"
}

install_all() {
    install_packages
    local build
    build="$(build_programs)"

    for p in "${programs[@]}"; do
        put 755 "$build/bin/$p" "$prog_dir/$p"
    done
    put 755 "$source_dir/packaging/$report_script" "$prog_dir/$report_script"
    # Read by the program at each start, so the caption follows a package installed or removed later.
    printf '%s\n' "$system_journal" >"$prog_dir/$marker.new"
    mv -f "$prog_dir/$marker.new" "$prog_dir/$marker"
    if journal_link_is_broken; then
        echo "Kept the journal link; it leads to no journal (see below)."
    elif [ -e "$journal" ]; then
        echo "Kept the existing journal."
    else
        "$prog_dir/velmora-journal" init "$prog_dir"
    fi

    mkdir -p "$bin_dir"
    for p in "${programs[@]}"; do
        ln -sfn "$prog_dir/$p" "$bin_dir/$p"
    done

    local entry
    entry="$(entry_in "$data_dir")"
    mkdir -p "$(dirname "$entry")"
    cmake -DSOURCE="$source_dir/packaging/$app_id.desktop" -DOUTPUT="$entry.new" -DPROGRAM="$prog_dir/velmora" \
        -P "$source_dir/packaging/desktop-entry.cmake"
    # The entry's own name, so the menu tells it from the package's.
    sed -i -e 's/^Name=Velmora$/Name=Velmora (personal journal)\nName[ru]=Velmora — личный журнал/' "$entry.new"
    mv -f "$entry.new" "$entry"
    for d in "${data_dirs[@]}"; do
        rm -f "$(old_entry_in "$d")"
    done
    put 644 "$source_dir/packaging/velmora.png" "$(png_in "$data_dir")"
    put 644 "$source_dir/packaging/velmora.svg" "$(svg_in "$data_dir")"

    echo "Velmora is installed in $prog_dir, with links in $bin_dir and a menu entry in $(dirname "$entry")."
    case ":${PATH:-}:" in
    *":$bin_dir:"*) ;;
    *) echo "Note: $bin_dir is not on your PATH; the menu entry works without it." ;;
    esac
    say_where_the_journal_is
    say_which_journal
}

if [ "$mode" = uninstall ]; then
    uninstall
else
    install_all
    if [ "$mode" = team ]; then
        install_team_units
    fi
fi

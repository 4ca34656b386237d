#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the build, the tests and the benchmarks need.
# Quick when everything is already there: apt is only touched for what is missing.
# --list-missing only prints the missing ones, one a line, and installs nothing (no root needed).
set -euo pipefail
packages=(cmake make ninja-build g++ pkg-config qt6-base-dev qt6-qpa-plugins libgl-dev libsqlite3-dev sqlite3 fonts-liberation2 desktop-file-utils appstream dpkg-dev file libglib2.0-bin mdbtools-dev libxlsxwriter-dev qt6-tools-dev qt6-l10n-tools unzip python3 clang libclang-rt-14-dev lld postgresql libpq-dev libreoffice-calc-nogui python3-openpyxl dbus-daemon xvfb dbus at-spi2-core python3-pyatspi qt6-translations-l10n xdg-utils)
missing=()
for p in "${packages[@]}"; do
    # A package whose triggers are pending (another install is running them) is installed too.
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -Eq 'install ok (installed|triggers-pending|triggers-awaited)'; then
        missing+=("$p")
    fi
done
if [ "${1:-}" = --list-missing ]; then
    if ((${#missing[@]})); then printf '%s\n' "${missing[@]}"; fi
    exit 0
fi
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    # Waits for another apt or dpkg run (a test installing the package, say) instead of failing.
    apt-get -o DPkg::Lock::Timeout=300 update -q
    apt-get -o DPkg::Lock::Timeout=300 install -y -q --no-install-recommends "${missing[@]}"
fi

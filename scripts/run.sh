#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, puts an empty journal beside the program
# when there is none yet, and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
if [ ! -e build/bin/db.mdb ]; then
    build/bin/velmora-journal init build/bin
fi
exec build/bin/velmora

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds into ./build (Release with debug info): the programs and the tests. The
# benchmarks are left to bench/run.sh's own tree and to the sanitized tree, which compiles them.
set -euo pipefail
cd "$(dirname "$0")/.."
# Ninja for a new tree: it starts a compiler the moment one is free, where make's walk per target
# leaves a core idle; a tree made earlier keeps its own generator.
export CMAKE_GENERATOR=${CMAKE_GENERATOR:-Ninja}
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_BENCH=OFF >/dev/null
cmake --build build --parallel "$(nproc)"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package of a release: a Release tree of its own, build-package/, with the
# hardening flags of dpkg-buildflags and neither tests nor benchmarks, packaged by cpack. Prints the
# package's path. The version is the one in CMakeLists.txt; the build stops when
# packaging/debian/changelog has no entry for it.
set -euo pipefail
cd "$(dirname "$0")/.."
export CMAKE_GENERATOR=${CMAKE_GENERATOR:-Ninja}
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DVELMORA_BENCH=OFF \
    -DVELMORA_DEB_BUILDFLAGS=ON >&2
cmake --build build-package --parallel "$(nproc)" >&2
rm -f build-package/velmora_*.deb
cpack --config build-package/CPackConfig.cmake -B build-package >&2
ls "$PWD"/build-package/velmora_*.deb

#!/usr/bin/env bash
# Installs what is missing, makes a release build in build/package and the
# Debian package of it, ruota_<version>_<arch>.deb, in that directory.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# dpkg-shlibdeps (dpkg-dev) and file, which the package's dependencies are
# read with, are in the test list, with the checkers of the package.
"$top/scripts/install-deps.sh" packages-run.txt packages-test.txt
build=$top/build/package
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRUOTA_TESTS=OFF -DRUOTA_BENCH=OFF >/dev/null
cmake --build "$build"
cd "$build"
cpack -G DEB

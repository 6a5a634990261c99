#!/usr/bin/env bash
# Builds the Debian package: a Release build of both programs (no tests, no benchmarks) in
# build/pkg, packed by CPack. Prints the path of the .deb; install it with
#   sudo apt install ./build/pkg/tessaly_*.deb
# JOBS=N limits the build to N parallel jobs.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh" dpkg-dev
build="$root/build/pkg"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSALY_BUILD_APP=ON \
      -DTESSALY_BUILD_TESTS=OFF -DTESSALY_BUILD_BENCH=OFF -DTESSALY_SANITIZE=OFF >/dev/null
cmake --build "$build" --parallel "${JOBS:-$(nproc)}" >&2
(cd "$build" && cpack -G DEB >&2)
deb=$(ls -t "$build"/tessaly_*.deb | head -n 1)
echo "$deb"

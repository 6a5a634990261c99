#!/usr/bin/env bash
# Sets up and runs Tessaly: installs what is missing, builds in Release, then opens the desktop
# window where a display exists, otherwise computes the file's hashes in the terminal.
#   scripts/run.sh [FILE]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"
build="$root/build/release"
# The build stays off standard output, so the first thing there is the program's answer; its log
# is shown on standard error only when it fails.
log="$build/build.log"
mkdir -p "$build"
echo "Building Tessaly in $build (the first build takes a few minutes)..." >&2
if ! { cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSALY_BUILD_TESTS=OFF \
         -DTESSALY_BUILD_APP=ON && cmake --build "$build" --parallel; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "scripts/run.sh: the build failed (log: $log)" >&2
  exit 1
fi

if [ -x "$build/app/tessaly" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  exec "$build/app/tessaly" "$@"
fi
if [ $# -eq 0 ]; then
  echo "usage: scripts/run.sh FILE   (no display: computes FILE's hashes in the terminal)" >&2
  exit 2
fi
exec "$build/cli/tessaly-cli" compute -- "$@"

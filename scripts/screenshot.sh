#!/usr/bin/env bash
# Makes docs/main-window.png: the main window after a compute of a small file with one matching
# and one wrong companion hash file, under Xvfb. Uses the Release build of scripts/run.sh.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh" xvfb xauth imagemagick
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSALY_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --parallel --target tessaly

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'abc' > "$work/setup.exe"
echo "900150983cd24fb0d6963f7d28e17f72  setup.exe" > "$work/setup.exe.md5"
echo "0000000000000000000000000000000000000000  setup.exe" > "$work/setup.exe.sha1"
cat > "$work/shoot.sh" <<SHOOT
export TESSALY_REGISTRY_DIR="$work/store" XDG_CONFIG_HOME="$work/config"
"$build/app/tessaly" "$work/setup.exe" &
sleep 5
import -window root "$work/screen.png"
kill \$!
SHOOT
xvfb-run -a -s "-screen 0 1280x800x24" bash "$work/shoot.sh"
mkdir -p "$root/docs"
convert "$work/screen.png" -trim +repage "$root/docs/main-window.png"
echo "wrote docs/main-window.png"

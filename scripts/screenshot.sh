#!/usr/bin/env bash
# Makes the screenshots of docs/: the main window after a compute of a small file with one
# matching and one wrong companion hash file, under Xvfb, as it comes (main-window.png), at
# twice the size as on a high-density screen (main-window-200.png) and under a dark colour
# scheme (main-window-dark.png). Also shoots the About box and the three pages of Advanced
# Options at twice the size into build/screenshots/, to look for clipped text; and the list window
# of "Check All" over a SHA256SUMS (list-window.png), and the files window over two files and a
# folder (files-window.png). Uses the Release build of scripts/run.sh.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh" xvfb xauth imagemagick xdotool
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSALY_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --parallel --target tessaly

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'abc' > "$work/setup.exe"
echo "900150983cd24fb0d6963f7d28e17f72  setup.exe" > "$work/setup.exe.md5"
echo "0000000000000000000000000000000000000000  setup.exe" > "$work/setup.exe.sha1"

# A Plasma desktop set to a dark colour scheme (the colours of Breeze Dark): Qt reads the
# scheme from kdeglobals, as it does on such a desktop without Plasma's own Qt plugins.
mkdir -p "$work/dark"
cat > "$work/dark/kdeglobals" <<'KDE'
[Colors:Button]
BackgroundNormal=49,54,59
ForegroundNormal=239,240,241

[Colors:Selection]
BackgroundNormal=61,174,233
ForegroundNormal=252,252,252

[Colors:Tooltip]
BackgroundNormal=49,54,59
ForegroundNormal=239,240,241

[Colors:View]
BackgroundAlternate=49,54,59
BackgroundNormal=35,38,41
ForegroundLink=41,128,185
ForegroundNormal=239,240,241
ForegroundVisited=127,140,141

[Colors:Window]
BackgroundNormal=49,54,59
ForegroundNormal=239,240,241
KDE

# One start of the program on a fresh display: KEYS, when set, are pressed in the main window
# and the window named DIALOG is shot instead of the whole screen, after DIALOG_KEYS are pressed
# in it.
cat > "$work/shoot.sh" <<'SHOOT'
set -euo pipefail
"$TESSALY" "$WORK/setup.exe" &
pid=$!
window=$(xdotool search --sync --onlyvisible --name '^Tessaly$' | head -n 1)
sleep 3
if [ -n "${KEYS:-}" ]; then
  xdotool windowfocus --sync "$window" key $KEYS
  shot=$(xdotool search --sync --onlyvisible --name "$DIALOG" | head -n 1)
  sleep 1
  if [ -n "${DIALOG_KEYS:-}" ]; then xdotool windowfocus --sync "$shot" key $DIALOG_KEYS; fi
  sleep 1
  import -window "$shot" "$OUT"
else
  import -window root "$OUT"
fi
kill "$pid"
SHOOT

# shoot OUTPUT SCREEN [VARIABLE=VALUE...]: each shot with settings of its own.
shoot() {
  local out=$1 screen=$2
  shift 2
  rm -rf "$work/store"
  env TESSALY="$build/app/tessaly" WORK="$work" OUT="$work/shot.png" \
      TESSALY_REGISTRY_DIR="$work/store" XDG_CONFIG_HOME="$work/config" "$@" \
      xvfb-run -a -s "-screen 0 ${screen}x24" bash "$work/shoot.sh"
  mkdir -p "$(dirname "$out")"
  # The screen is cut to the main window; a dialog is shot as its own window, margins included.
  if [[ " $* " == *" KEYS="* ]]; then
    cp "$work/shot.png" "$out"
  else
    convert "$work/shot.png" -trim +repage "$out"
  fi
  echo "wrote ${out#"$root/"}"
}

shoot "$root/docs/main-window.png" 1280x800
shoot "$root/docs/main-window-200.png" 2560x1600 QT_SCALE_FACTOR=2
shoot "$root/docs/main-window-dark.png" 1280x800 XDG_CONFIG_HOME="$work/dark" XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5
shoot "$root/build/screenshots/about-200.png" 2560x1600 QT_SCALE_FACTOR=2 KEYS=F1 DIALOG='^About '
shoot "$root/build/screenshots/options-200.png" 2560x1600 QT_SCALE_FACTOR=2 KEYS=ctrl+comma DIALOG='^Advanced Options$'
for page in 2 3; do
  shoot "$root/build/screenshots/options-$page-200.png" 2560x1600 QT_SCALE_FACTOR=2 KEYS=ctrl+comma \
        DIALOG='^Advanced Options$' DIALOG_KEYS="$(printf 'ctrl+Tab %.0s' $(seq 2 $page))"
done
shoot "$root/build/screenshots/about-dark.png" 1280x800 KEYS=F1 DIALOG='^About ' \
      XDG_CONFIG_HOME="$work/dark" XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5

# The list window: a SHA256SUMS with two good files, a damaged one and a missing one, opened as
# the argument; Select File comes up first, and Check All is the button before its list.
mkdir -p "$work/list"
for name in debian-12.8.0-amd64-netinst.iso debian-12.8.0-arm64-netinst.iso debian-12.8.0-i386-netinst.iso \
            debian-edu-12.8.0-amd64-netinst.iso; do
  head -c 3000000 /dev/urandom >"$work/list/$name"
done
(cd "$work/list" && sha256sum -- *.iso >SHA256SUMS)
printf 'damaged' | dd of="$work/list/debian-12.8.0-arm64-netinst.iso" bs=1 seek=1000 conv=notrunc status=none
rm "$work/list/debian-edu-12.8.0-amd64-netinst.iso"
cat > "$work/shoot-list.sh" <<'SHOOT'
set -euo pipefail
"$TESSALY" "$WORK/list/SHA256SUMS" &
pid=$!
chooser=$(xdotool search --sync --onlyvisible --name '^Select File$' | head -n 1)
sleep 2
xdotool windowfocus --sync "$chooser" key shift+Tab space
shot=$(xdotool search --sync --onlyvisible --name '^SHA256SUMS - Check All$' | head -n 1)
sleep 3
import -window "$shot" "$OUT"
kill "$pid"
SHOOT
rm -rf "$work/store"
env TESSALY="$build/app/tessaly" WORK="$work" OUT="$root/docs/list-window.png" \
    TESSALY_REGISTRY_DIR="$work/store" XDG_CONFIG_HOME="$work/config" \
    xvfb-run -a -s "-screen 0 1280x800x24" bash "$work/shoot-list.sh"
echo "wrote docs/list-window.png"

# The files window: `tessaly` started on two downloads and a folder, one of them damaged since its
# SHA256SUMS was written, another with a companion hash file.
mkdir -p "$work/files/release/docs"
for name in tessaly-1.0.0.tar.gz tessaly-1.0.0.deb; do
  head -c 2000000 /dev/urandom >"$work/files/release/$name"
done
printf 'notes' >"$work/files/release/docs/NOTES.txt"
(cd "$work/files/release" && sha256sum -- tessaly-1.0.0.tar.gz tessaly-1.0.0.deb >SHA256SUMS)
printf 'damaged' | dd of="$work/files/release/tessaly-1.0.0.deb" bs=1 seek=1000 conv=notrunc status=none
head -c 1000000 /dev/urandom >"$work/files/setup.exe"
(cd "$work/files" && md5sum setup.exe >setup.exe.md5)
cat > "$work/shoot-files.sh" <<'SHOOT'
set -euo pipefail
cd "$WORK/files"
"$TESSALY" setup.exe release &
pid=$!
shot=$(xdotool search --sync --onlyvisible --name ' - Tessaly$' | head -n 1)
sleep 3
import -window "$shot" "$OUT"
kill "$pid"
SHOOT
rm -rf "$work/store"
env TESSALY="$build/app/tessaly" WORK="$work" OUT="$root/docs/files-window.png" \
    TESSALY_REGISTRY_DIR="$work/store" XDG_CONFIG_HOME="$work/config" \
    xvfb-run -a -s "-screen 0 1280x800x24" bash "$work/shoot-files.sh"
echo "wrote docs/files-window.png"

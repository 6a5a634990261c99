#!/usr/bin/env bash
# Starts the Release tessaly ten times under Xvfb and openbox, a real window manager that frames
# the window, with a settings folder of its own, and closes it with Ctrl+Q each time as a user
# would; three series: the window left where it first appears, moved and resized through the
# window manager in the first run, and maximised before every exit (and made normal again after
# every start but the first). Every later run must store exactly what the first one stored. Prints the stored placement and what the window manager
# shows after each run; ends with status 1 when the placement drifts.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh" xvfb xauth openbox xdotool wmctrl x11-utils
build="$root/build/release"
if [ ! -x "$build/app/tessaly" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSALY_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --parallel --target tessaly
fi
runs=${RUNS:-10}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/trial.sh" <<'TRIAL'
set -euo pipefail
store="$TESSALY_REGISTRY_DIR/HKEY_CURRENT_USER.reg"
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
until wmctrl -m >/dev/null 2>&1; do sleep 0.2; done

placement() { grep -a '"Main Window"' "$store" 2>/dev/null | sed 's/^"Main Window"="\(.*\)"\r*$/\1/' || true; }

first=""
drift=0
for run in $(seq 1 "$RUNS"); do
  "$TESSALY" >"$WORK/run$run.log" 2>&1 &
  pid=$!
  window=$(xdotool search --sync --onlyvisible --name '^Tessaly$' | head -n 1)
  # Time for the window manager to frame the window and for the program to settle its size.
  sleep 2
  if [ "$run" -eq 1 ] && [ "$SERIES" = moved ]; then
    wmctrl -i -r "$window" -e 0,140,90,860,560
    sleep 1
  elif [ "$SERIES" = maximised ] && [ "$run" -gt 1 ]; then
    # Back to the normal window, measured, and maximised again.
    wmctrl -i -r "$window" -b remove,maximized_vert,maximized_horz
    sleep 1
  fi
  shown=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                                       /Width:/ {w=$NF} /Height:/ {h=$NF} END {printf "%dx%d at %d,%d", w, h, x, y}')
  extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //')
  if [ "$SERIES" = maximised ]; then
    wmctrl -i -r "$window" -b add,maximized_vert,maximized_horz
    sleep 1
  fi
  xdotool windowactivate --sync "$window" key --clearmodifiers ctrl+q
  wait "$pid"
  stored=$(placement)
  printf 'run %2d: inside %s, frame %s; stored "%s"\n' "$run" "$shown" "$extents" "$stored"
  if [ "$run" -eq 1 ]; then
    first="$shown $stored"
  elif [ "$shown $stored" != "$first" ]; then
    drift=1
  fi
done
kill "$wm" 2>/dev/null || true
exit "$drift"
TRIAL

status=0
for series in ${SERIES_LIST:-untouched moved maximised}; do
  echo "$series:"
  rm -rf "$work/store"
  export TESSALY_REGISTRY_DIR="$work/store" XDG_CONFIG_HOME="$work/config" TESSALY="$build/app/tessaly" \
         WORK="$work" RUNS="$runs" SERIES="$series"
  if xvfb-run -a -s "-screen 0 1280x800x24" bash "$work/trial.sh"; then
    echo "placement unchanged over $runs runs"
  else
    echo "placement drifted" >&2
    status=1
  fi
done
exit $status

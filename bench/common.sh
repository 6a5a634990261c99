# What the whole-process benchmarks share; sourced, not run. Sets root, runs (RUNS, default 3)
# and size_mib (SIZE_MIB, default 1024); bench_setup installs the peers, builds the Release
# tessaly-cli into $cli and keeps our runs' settings away from the user's.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
size_mib=${SIZE_MIB:-1024}
runs=${RUNS:-3}

bench_setup() {
  "$root/scripts/install-deps.sh" rhash time "$@"
  local build="$root/build/release"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target tessaly-cli >/dev/null
  cli="$build/cli/tessaly-cli"
  TESSALY_REGISTRY_DIR=$(mktemp -d)
  export TESSALY_REGISTRY_DIR
  trap 'rm -rf "$TESSALY_REGISTRY_DIR"' EXIT
}

# bench_file: the path of a random file of $size_mib MiB, made once and put in the page cache.
bench_file() {
  local file="${TMPDIR:-/tmp}/tessaly-bench-${size_mib}m.bin"
  if [ "$(stat -c %s "$file" 2>/dev/null || echo 0)" -ne $((size_mib * 1048576)) ]; then
    head -c $((size_mib * 1048576)) /dev/urandom >"$file"
  fi
  cat "$file" >/dev/null
  echo "$file"
}

# best_of COMMAND...: "SECONDS PEAK": the smallest wall time over $runs runs and the largest
# resident set in KiB. Fails when a run fails.
best_of() {
  local best="" peak=0 timing t m
  timing=$(mktemp)
  for _ in $(seq "$runs"); do
    /usr/bin/time -o "$timing" -f "%e %M" "$@" >/dev/null 2>&1 || { rm -f "$timing"; echo "failed: $*" >&2; return 1; }
    read -r t m < <(tail -1 "$timing")
    if [ -z "$best" ] || awk "BEGIN{exit !($t < $best)}"; then best=$t; fi
    [ "$m" -le "$peak" ] || peak=$m
  done
  rm -f "$timing"
  echo "$best $peak"
}

#!/usr/bin/env bash
# Checking a checksum list against the common tools: `tessaly-cli check` beside `sha256sum -c`
# and `rhash -c` on the same SHA256SUMS, page-cached, for a list of many small files (COUNT files
# of 256 KiB, 2,000 unless told) and one of a few large ones (20 files of 64 MiB). Prints wall
# times (best of RUNS), the ratios and our peak memory; every tool must report every file OK.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
count=${COUNT:-2000}
runs=${RUNS:-3}

"$root/scripts/install-deps.sh" rhash time
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target tessaly-cli >/dev/null
cli="$build/cli/tessaly-cli"

work="${TMPDIR:-/tmp}/tessaly-list-bench"
TESSALY_REGISTRY_DIR=$(mktemp -d)
export TESSALY_REGISTRY_DIR
trap 'rm -rf "$TESSALY_REGISTRY_DIR"' EXIT

# make_list FOLDER COUNT SIZE_KIB: COUNT random files and their SHA256SUMS, made once.
make_list() {
  local folder=$1 n=$2 kib=$3
  if [ ! -f "$folder/SHA256SUMS" ] || [ "$(wc -l <"$folder/SHA256SUMS")" -ne "$n" ]; then
    rm -rf "$folder" && mkdir -p "$folder"
    head -c $((kib * 1024)) /dev/urandom >"$folder/seed"
    for i in $(seq -w 1 "$n"); do
      # Each file differs from the others in its first bytes.
      { printf '%s' "$i"; tail -c +$((${#i} + 1)) "$folder/seed"; } >"$folder/file-$i.bin"
    done
    rm "$folder/seed"
    (cd "$folder" && sha256sum file-*.bin >SHA256SUMS)
  fi
  cat "$folder"/file-*.bin >/dev/null # into the page cache
}

# best_of DIR COMMAND...: "SECONDS PEAK" for COMMAND run in DIR: the smallest wall time over $runs
# runs and the largest resident set in KiB. Fails unless every run succeeds.
best_of() {
  local dir=$1 best="" peak=0 timing t m
  shift
  timing=$(mktemp)
  for _ in $(seq "$runs"); do
    (cd "$dir" && /usr/bin/time -o "$timing" -f "%e %M" "$@" >/dev/null) || { echo "failed: $*" >&2; return 1; }
    read -r t m <"$timing"
    if [ -z "$best" ] || awk "BEGIN{exit !($t < $best)}"; then best=$t; fi
    [ "$m" -le "$peak" ] || peak=$m
  done
  rm -f "$timing"
  echo "$best $peak"
}

compare() {
  local label=$1 folder=$2 ours ours_peak gnu rh
  read -r ours ours_peak < <(best_of "$folder" "$cli" check --quiet SHA256SUMS)
  read -r gnu _ < <(best_of "$folder" sha256sum -c --quiet SHA256SUMS)
  read -r rh _ < <(best_of "$folder" rhash -c --skip-ok SHA256SUMS)
  printf '%-22s tessaly-cli %6.2f s  sha256sum -c %6.2f s  rhash -c %6.2f s  ratios %.2f / %.2f  (peak %d KiB)\n' \
    "$label" "$ours" "$gnu" "$rh" "$(awk "BEGIN{print $ours / $gnu}")" "$(awk "BEGIN{print $ours / $rh}")" "$ours_peak"
}

make_list "$work/small" "$count" 256
make_list "$work/large" 20 65536
printf '%s processor(s), best of %s runs; ratios are ours / sha256sum -c and ours / rhash -c (below 1: faster)\n' \
  "$(nproc)" "$runs"
compare "$count x 256 KiB" "$work/small"
compare "20 x 64 MiB" "$work/large"

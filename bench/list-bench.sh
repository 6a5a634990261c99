#!/usr/bin/env bash
# Checking a checksum list against the common tools: `tessaly-cli check` beside `sha256sum -c`
# and `rhash -c` on the same SHA256SUMS, page-cached, for a list of many small files (COUNT files
# of 256 KiB, 2,000 unless told) and one of a few large ones (20 files of 64 MiB). Prints wall
# times (best of RUNS), the ratios and our peak memory; every tool must report every file OK. A
# third case checks a list of many tiny files (see check_tiny).
set -euo pipefail
# shellcheck source=bench/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
count=${COUNT:-2000}
bench_setup

work="${TMPDIR:-/tmp}/tessaly-list-bench"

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

compare() {
  local label=$1 folder=$2 ours ours_peak gnu rh
  read -r ours ours_peak < <(cd "$folder" && best_of "$cli" check --quiet SHA256SUMS)
  read -r gnu _ < <(cd "$folder" && best_of sha256sum -c --quiet SHA256SUMS)
  read -r rh _ < <(cd "$folder" && best_of rhash -c --skip-ok SHA256SUMS)
  printf '%-22s tessaly-cli %6.2f s  sha256sum -c %6.2f s  rhash -c %6.2f s  ratios %.2f / %.2f  (peak %d KiB)\n' \
    "$label" "$ours" "$gnu" "$rh" "$(awk "BEGIN{print $ours / $gnu}")" "$(awk "BEGIN{print $ours / $rh}")" "$ours_peak"
}

make_list "$work/small" "$count" 256
make_list "$work/large" 20 65536
printf '%s processor(s), best of %s runs; ratios are ours / sha256sum -c and ours / rhash -c (below 1: faster)\n' \
  "$(nproc)" "$runs"
compare "$count x 256 KiB" "$work/small"
compare "20 x 64 MiB" "$work/large"

# The check of a list of many tiny files, where the cost is per entry (reading the list, opening
# each file) rather than hashing: TINY_COUNT files (COUNT when set, else 50,000) of a few bytes.
check_tiny() {
  local n=${TINY_COUNT:-${COUNT:-50000}} folder="$work/tiny" ours ours_peak gnu gnu_peak rh
  if [ ! -f "$folder/SHA256SUMS" ] || [ "$(wc -l <"$folder/SHA256SUMS")" -ne "$n" ]; then
    rm -rf "$folder" && mkdir -p "$folder"
    (cd "$folder" && seq -w 1 "$n" | while read -r i; do printf '%s' "$i" >"t$i"; done &&
      find . -maxdepth 1 -name 't*' -printf '%P\0' | sort -z | xargs -0 sha256sum >SHA256SUMS)
  fi
  read -r ours ours_peak < <(cd "$folder" && best_of "$cli" check --quiet SHA256SUMS)
  read -r gnu gnu_peak < <(cd "$folder" && best_of sha256sum -c --quiet SHA256SUMS)
  read -r rh _ < <(cd "$folder" && best_of rhash -c --skip-ok SHA256SUMS)
  printf '%-22s tessaly-cli %6.2f s  sha256sum -c %6.2f s  rhash -c %6.2f s  ratios %.2f / %.2f  (peak %d KiB, sha256sum %d KiB)\n' \
    "$n tiny files" "$ours" "$gnu" "$rh" "$(awk "BEGIN{print $ours / $gnu}")" "$(awk "BEGIN{print $ours / $rh}")" \
    "$ours_peak" "$gnu_peak"
}
check_tiny

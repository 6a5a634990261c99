#!/usr/bin/env bash
# Checking a checksum list against the common tools: `tessaly-cli check` beside `sha256sum -c`
# and `rhash -c` on the same SHA256SUMS, page-cached, for a list of many small files (COUNT files
# of 256 KiB, 2,000 unless told) and one of a few large ones (20 files of 64 MiB); then the check
# of a list of many tiny files (see check_tiny). Then writing the list of a tree of tiny files (a
# few bytes each, 1,000 to a folder; TINY of them, else COUNT x 25, so 50,000 unless told):
# `tessaly-cli sums --recursive` beside `find | xargs sha256sum` and `rhash -r`, our list compared
# with sha256sum's first. Prints wall times (best of RUNS), the ratios and our peak memory; every
# tool must report every file OK.
set -euo pipefail
# shellcheck source=bench/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
count=${COUNT:-2000}
tiny=${TINY:-$((count * 25))}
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

# make_tree FOLDER COUNT: COUNT files of a few bytes each, 1,000 to a folder, made once.
make_tree() {
  local folder=$1 n=$2 made=0 d i
  if [ "$(find "$folder" -type f 2>/dev/null | wc -l)" -ne "$n" ]; then
    rm -rf "$folder" && mkdir -p "$folder"
    for ((d = 0; made < n; d++)); do
      mkdir "$folder/d$d"
      for ((i = 0; i < 1000 && made < n; i++, made++)); do printf '%d-%d' "$d" "$i" >"$folder/d$d/f$i"; done
    done
  fi
  find "$folder" -type f -exec cat {} + >/dev/null # into the page cache
}

# The list of a tree: ours must equal sha256sum's over the same files in the same order.
compare_sums() {
  local label=$1 folder=$2 ours ours_peak gnu rh expected
  expected=$(mktemp)
  (cd "$folder/.." && find "$(basename "$folder")" -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum) >"$expected"
  (cd "$folder/.." && "$cli" sums --recursive "$(basename "$folder")") | cmp -s - "$expected" ||
    { echo "tessaly-cli sums differs from sha256sum" >&2; rm -f "$expected"; return 1; }
  rm -f "$expected"
  read -r ours ours_peak < <(cd "$folder/.." && best_of "$cli" sums --recursive "$(basename "$folder")")
  read -r gnu _ < <(cd "$folder/.." && best_of sh -c 'find "$1" -type f -print0 | xargs -0 sha256sum' sh "$(basename "$folder")")
  read -r rh _ < <(cd "$folder/.." && best_of rhash -r --sha256 "$(basename "$folder")")
  printf '%-22s tessaly-cli %6.2f s  find|xargs sha256sum %6.2f s  rhash -r %6.2f s  ratios %.2f / %.2f  (peak %d KiB)\n' \
    "$label" "$ours" "$gnu" "$rh" "$(awk "BEGIN{print $ours / $gnu}")" "$(awk "BEGIN{print $ours / $rh}")" "$ours_peak"
}

make_list "$work/small" "$count" 256
make_list "$work/large" 20 65536
make_tree "$work/tiny" "$tiny"
printf '%s processor(s), best of %s runs; ratios are ours / sha256sum and ours / rhash (below 1: faster)\n' \
  "$(nproc)" "$runs"
compare "$count x 256 KiB" "$work/small"
compare "20 x 64 MiB" "$work/large"
# The check of a list of many tiny files, where the cost is per entry (reading the list, opening
# each file) rather than hashing: as many files of a few bytes as the sums case has.
check_tiny() {
  local n=$tiny folder="$work/tiny-check" ours ours_peak gnu gnu_peak rh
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
compare_sums "sums: $tiny tiny files" "$work/tiny"

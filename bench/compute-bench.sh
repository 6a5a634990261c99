#!/usr/bin/env bash
# The whole compute run against rhash: `tessaly-cli compute --types all` on a page-cached file
# (1 GiB unless SIZE_MIB says otherwise) beside rhash computing its nine of our types on the same
# file, and beside the sum of our single-type runs. Prints wall times (best of RUNS), the ratios,
# and the peak memory of our run; the digests both tools agree on are checked too.
set -euo pipefail
# shellcheck source=bench/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
bench_setup
file=$(bench_file)

rhash_types=(--crc32 --md4 --md5 --sha1 --sha256 --sha384 --sha512 --ripemd160 --tiger)
read -r ours_all ours_peak < <(best_of "$cli" compute --types all -- "$file")
read -r theirs _ < <(best_of rhash "${rhash_types[@]}" "$file")

sum=0
slowest=0
for type in CRC16 CRC32 Haval MD4 MD5 RipeMD128 RipeMD160 SHA1 SHA256 SHA384 SHA512 Tiger; do
  read -r t _ < <(best_of "$cli" compute --types "$type" -- "$file")
  printf '  %-10s %6.2f s\n' "$type" "$t"
  sum=$(awk "BEGIN{print $sum + $t}")
  slowest=$(awk "BEGIN{print ($t > $slowest) ? $t : $slowest}")
done
# The machine's limit for the whole run: no share-out beats the slowest engine, nor the sum of
# the engines spread evenly over the cores.
limit=$(awk "BEGIN{s = $sum / $(nproc); print (s > $slowest) ? s : $slowest}")

# The nine digests both compute must agree.
ours_hex=$("$cli" compute --types CRC32,MD4,MD5,SHA1,SHA256,SHA384,SHA512,RipeMD160,Tiger --format tsv -- "$file" |
           cut -f2 | tr 'A-F' 'a-f' | sort)
theirs_hex=$(rhash "${rhash_types[@]}" "$file" | tr ' ' '\n' | grep -E '^[0-9a-f]{8,}$' | sort)
[ "$ours_hex" = "$theirs_hex" ] && agree=yes || agree=NO

echo
printf 'File: %s MiB, %s processor(s), best of %s runs\n' "$size_mib" "$(nproc)" "$runs"
printf 'tessaly-cli, all 12 types     %6.2f s  (peak memory %d KiB)\n' "$ours_all" "$ours_peak"
printf 'rhash, its 9 types            %6.2f s\n' "$theirs"
printf 'sum of our 12 single runs     %6.2f s\n' "$sum"
printf 'ratio ours/rhash              %6.2f  (below 1: faster)\n' "$(awk "BEGIN{print $ours_all / $theirs}")"
printf 'ratio ours/sum of singles     %6.2f\n' "$(awk "BEGIN{print $ours_all / $sum}")"
printf "machine's limit               %6.2f s  (max of the slowest single run and the sum / %s cores)\n" "$limit" "$(nproc)"
printf 'ratio ours/limit              %6.2f  (1.10 at most is the goal)\n' "$(awk "BEGIN{print $ours_all / $limit}")"
printf 'digests agree with rhash      %s\n' "$agree"
[ "$agree" = yes ]

#!/usr/bin/env bash
# The whole compute run against rhash: `tessaly-cli compute` of the twelve classic types on a
# page-cached file (1 GiB unless SIZE_MIB says otherwise) beside rhash computing its nine of them
# on the same file, and beside the sum of our single-type runs; then the run of every type
# (`--types all`) against the same limit over all of them. Prints wall times (best of RUNS), the
# ratios, and the peak memory of our runs; the digests both tools agree on are checked too.
set -euo pipefail
# shellcheck source=bench/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
bench_setup
file=$(bench_file)

classic=(CRC16 CRC32 Haval MD4 MD5 RipeMD128 RipeMD160 SHA1 SHA256 SHA384 SHA512 Tiger)
newer=(SHA224 SHA3-224 SHA3-256 SHA3-384 SHA3-512 BLAKE2b BLAKE2s BLAKE3 XXH128)
rhash_types=(--crc32 --md4 --md5 --sha1 --sha256 --sha384 --sha512 --ripemd160 --tiger)
read -r ours_classic ours_peak < <(best_of "$cli" compute --types "$(IFS=,; echo "${classic[*]}")" -- "$file")
read -r ours_all all_peak < <(best_of "$cli" compute --types all -- "$file")
read -r theirs _ < <(best_of rhash "${rhash_types[@]}" "$file")

# The machine's limit for a run: no share-out beats the slowest engine, nor the sum of the
# engines spread evenly over the cores.
limit_of() { awk "BEGIN{s = $1 / $(nproc); print (s > $2) ? s : $2}"; }

sum=0 slowest=0
for type in "${classic[@]}" "${newer[@]}"; do
  read -r t _ < <(best_of "$cli" compute --types "$type" -- "$file")
  printf '  %-10s %6.2f s\n' "$type" "$t"
  sum=$(awk "BEGIN{print $sum + $t}")
  slowest=$(awk "BEGIN{print ($t > $slowest) ? $t : $slowest}")
  if [ "$type" = "${classic[-1]}" ]; then classic_sum=$sum classic_slowest=$slowest; fi
done
limit=$(limit_of "$classic_sum" "$classic_slowest")
all_limit=$(limit_of "$sum" "$slowest")

# The nine digests both compute must agree.
ours_hex=$("$cli" compute --types CRC32,MD4,MD5,SHA1,SHA256,SHA384,SHA512,RipeMD160,Tiger --format tsv -- "$file" |
           cut -f2 | tr 'A-F' 'a-f' | sort)
theirs_hex=$(rhash "${rhash_types[@]}" "$file" | tr ' ' '\n' | grep -E '^[0-9a-f]{8,}$' | sort)
[ "$ours_hex" = "$theirs_hex" ] && agree=yes || agree=NO

echo
printf 'File: %s MiB, %s processor(s), best of %s runs\n' "$size_mib" "$(nproc)" "$runs"
printf 'tessaly-cli, the 12 classic types %6.2f s  (peak memory %d KiB)\n' "$ours_classic" "$ours_peak"
printf 'rhash, its 9 of them              %6.2f s\n' "$theirs"
printf 'sum of our 12 single runs         %6.2f s\n' "$classic_sum"
printf 'ratio ours/rhash                  %6.2f  (below 1: faster)\n' "$(awk "BEGIN{print $ours_classic / $theirs}")"
printf 'ratio ours/sum of singles         %6.2f\n' "$(awk "BEGIN{print $ours_classic / $classic_sum}")"
printf "machine's limit                   %6.2f s  (max of the slowest single run and the sum / %s cores)\n" \
  "$limit" "$(nproc)"
printf 'ratio ours/limit                  %6.2f  (1.10 at most is the goal)\n' "$(awk "BEGIN{print $ours_classic / $limit}")"
printf 'tessaly-cli, all %d types         %6.2f s  (peak memory %d KiB)\n' \
  $((${#classic[@]} + ${#newer[@]})) "$ours_all" "$all_peak"
printf "machine's limit for all of them   %6.2f s\n" "$all_limit"
printf 'ratio all/limit                   %6.2f  (1.10 at most is the goal)\n' "$(awk "BEGIN{print $ours_all / $all_limit}")"
printf 'digests agree with rhash          %s\n' "$agree"
[ "$agree" = yes ]

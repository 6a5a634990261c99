#!/usr/bin/env bash
# The whole speed picture in one run, on this machine: for each type, our whole-process
# throughput on a page-cached file beside the fastest peer that has the type (coreutils, rhash,
# OpenSSL, b2sum, b3sum, xxh128sum), and beside the tool that defines each newer type in
# practice; the start-up time on a 3-byte file against sha256sum; then the twelve-type run
# against rhash's nine, both it and the run of every type against the machine's limit, with peak
# memory (compute-bench.sh), and the list checks (list-bench.sh). SIZE_MIB (default 1024) and RUNS
# (default 3) apply to all.
set -euo pipefail
# shellcheck source=bench/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
export SIZE_MIB=$size_mib RUNS=$runs
bench_setup openssl b3sum xxhash
file=$(bench_file)

# best COMMAND...: the smallest wall time in seconds over $runs runs; empty when it fails.
best() {
  local result
  result=$(best_of "$@" 2>/dev/null) || return 0
  echo "${result% *}"
}

# The peers of each type, as "name|command" with the file last.
peers() {
  case $1 in
    CRC32) echo "rhash|rhash --crc32" ;;
    MD4) echo "rhash|rhash --md4"; echo "openssl|openssl dgst -provider default -provider legacy -md4" ;;
    MD5) echo "md5sum|md5sum"; echo "rhash|rhash --md5"; echo "openssl|openssl dgst -md5" ;;
    RipeMD160) echo "rhash|rhash --ripemd160"; echo "openssl|openssl dgst -ripemd160" ;;
    SHA1) echo "sha1sum|sha1sum"; echo "rhash|rhash --sha1"; echo "openssl|openssl dgst -sha1" ;;
    SHA256) echo "sha256sum|sha256sum"; echo "rhash|rhash --sha256"; echo "openssl|openssl dgst -sha256" ;;
    SHA384) echo "sha384sum|sha384sum"; echo "rhash|rhash --sha384"; echo "openssl|openssl dgst -sha384" ;;
    SHA512) echo "sha512sum|sha512sum"; echo "rhash|rhash --sha512"; echo "openssl|openssl dgst -sha512" ;;
    Tiger) echo "rhash|rhash --tiger" ;;
    SHA224) echo "sha224sum|sha224sum"; echo "rhash|rhash --sha224"; echo "openssl|openssl dgst -sha224" ;;
    SHA3-224 | SHA3-256 | SHA3-384 | SHA3-512)
      local bits=${1#SHA3-}
      echo "rhash|rhash --sha3-$bits"; echo "openssl|openssl dgst -sha3-$bits" ;;
    BLAKE2b) echo "b2sum|b2sum"; echo "rhash|rhash --blake2b"; echo "openssl|openssl dgst -blake2b512" ;;
    BLAKE2s) echo "rhash|rhash --blake2s"; echo "openssl|openssl dgst -blake2s256" ;;
    BLAKE3) echo "b3sum|b3sum" ;;
    XXH128) echo "xxh128sum|xxh128sum" ;;
  esac
}

# The tool each newer type is held to, and the least ratio ours / it that is the goal.
reference() {
  case $1 in
    SHA224) echo "sha256|1.00" ;; # as fast as SHA256, our own run of it
    SHA3-256) echo "peer|1.00" ;; # the faster of openssl and rhash
    BLAKE2b) echo "b2sum|1.30" ;;
    BLAKE3) echo "b3sum|1.00" ;;
    XXH128) echo "xxh128sum|0.90" ;;
  esac
}

mbs() { awk "BEGIN{printf \"%.0f\", $size_mib * 1.048576 / $1}"; }

printf '%s MiB page-cached file, %s processor(s), best of %s runs, whole processes\n\n' "$size_mib" "$(nproc)" "$runs"
printf '%-10s %10s  %-10s %10s  %s\n' type "ours MB/s" "best peer" "its MB/s" "ours / peer (1.00 or more: we are faster)"
goals=""
sha256_time=""
for type in CRC16 CRC32 Haval MD4 MD5 RipeMD128 RipeMD160 SHA1 SHA256 SHA384 SHA512 Tiger \
  SHA224 SHA3-224 SHA3-256 SHA3-384 SHA3-512 BLAKE2b BLAKE2s BLAKE3 XXH128; do
  ours=$(best "$cli" compute --types "$type" -- "$file")
  [ "$type" != SHA256 ] || sha256_time=$ours
  peer_name=- peer_time=""
  declare -A peer_times=()
  while IFS='|' read -r name command; do
    [ -n "$name" ] || continue
    # shellcheck disable=SC2086 # the command's words are meant to split
    t=$(best $command "$file")
    [ -n "$t" ] || continue
    peer_times[$name]=$t
    if [ -z "$peer_time" ] || awk "BEGIN{exit !($t < $peer_time)}"; then peer_name=$name peer_time=$t; fi
  done < <(peers "$type")
  if [ -n "$peer_time" ]; then
    printf '%-10s %10s  %-10s %10s  %.2f\n' "$type" "$(mbs "$ours")" "$peer_name" "$(mbs "$peer_time")" \
      "$(awk "BEGIN{print $peer_time / $ours}")"
  else
    printf '%-10s %10s  %-10s %10s  %s\n' "$type" "$(mbs "$ours")" - - "no peer has it"
  fi
  IFS="|" read -r against goal < <(reference "$type") || true # nothing for the twelve
  if [ -n "${against:-}" ]; then
    case $against in
      sha256) ref_time=$sha256_time ;;
      peer) ref_time=$peer_time ;;
      *) ref_time=${peer_times[$against]:-} ;;
    esac
    if [ -n "$ref_time" ]; then
      goals+=$(printf '%-10s against %-10s %.2f  (%s or more is the goal)' "$type" "$against" \
        "$(awk "BEGIN{print $ref_time / $ours}")" "$goal")$'\n'
    fi
  fi
  unset peer_times against goal
done
printf '\nthe newer types against the tool each is held to (ours / it, from the runs above):\n%s' "$goals"

# Start-up: many runs on a 3-byte file alone in its folder, the mean per run, beside sha256sum;
# then the same file beside 5,000 others, since the program lists the folder for companion hash
# files and checksum lists.
tiny_dir=$(mktemp -d)
tiny="$tiny_dir/tiny.txt"
printf abc >"$tiny"
per_run() {
  local n=100 start end
  start=$EPOCHREALTIME
  for _ in $(seq $n); do "$@" >/dev/null; done
  end=$EPOCHREALTIME
  awk "BEGIN{printf \"%.2f\", ($end - $start) * 1000 / $n}"
}
per_run "$cli" compute "$tiny" >/dev/null # warm
ours_ms=$(per_run "$cli" compute "$tiny")
sum_ms=$(per_run sha256sum "$tiny")
# shellcheck disable=SC2046 # one name per word
(cd "$tiny_dir" && touch $(seq -f 'other-%g.bin' 5000))
crowded_ms=$(per_run "$cli" compute "$tiny")
rm -rf "$tiny_dir"
printf '\nstart-up on a 3-byte file: tessaly-cli compute %s ms, sha256sum %s ms, ratio %.2f (3 at most is the goal);\n' \
  "$ours_ms" "$sum_ms" "$(awk "BEGIN{print $ours_ms / $sum_ms}")"
printf 'the same file beside 5,000 others: tessaly-cli compute %s ms\n\n' "$crowded_ms"

"$root/bench/compute-bench.sh" | sed -n '/^File:/,$p'
echo
"$root/bench/list-bench.sh" | tail -3

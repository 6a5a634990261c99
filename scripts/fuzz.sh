#!/usr/bin/env bash
# Runs every fuzz target for longer than the test suite does: scripts/fuzz.sh [SECONDS] [TARGET...]
# Needs the fuzz build that scripts/test.sh makes. New inputs go to build/fuzz/corpus/<target>;
# a crash leaves its input in build/fuzz/findings/ — keep it under fuzz/regressions/<target>/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-600}
shift || true
bin="$root/build/fuzz/fuzz"
[ -x "$bin/fuzz_seeds" ] || { echo "No fuzz build: run scripts/test.sh first." >&2; exit 2; }
export QT_QPA_PLATFORM=offscreen
seeds="$root/build/fuzz/seeds"
"$bin/fuzz_seeds" "$seeds"
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=($(ls "$bin" | sed -n 's/^fuzz_\([A-Za-z]*\)$/\1/p' | grep -v '^seeds$'))
status=0
for t in "${targets[@]}"; do
  corpus="$root/build/fuzz/corpus/$t"
  findings="$root/build/fuzz/findings/$t"
  mkdir -p "$corpus" "$findings" "$seeds/$t"
  extra=()
  [ -d "$root/fuzz/regressions/$t" ] && extra+=("$root/fuzz/regressions/$t")
  echo "== $t for ${seconds}s"
  if ! "$bin/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$findings/" \
      "$corpus" "$seeds/$t" "${extra[@]}" > "$findings/log" 2>&1; then
    status=1
    echo "FOUND A PROBLEM: see $findings/log"
  fi
  grep -E '^(Done|==[0-9]+==ERROR|SUMMARY)' "$findings/log" || true
done
exit $status

#!/usr/bin/env bash
# Runs the bash completion of tessaly-cli as bash runs it on a Tab: COMP_WORDS and COMP_CWORD set,
# the function called, COMPREPLY read. The cases cover commands, each kind of option value, file
# names and "--".
#   check-bash-completion.sh COMPLETION_FILE
set -uo pipefail
source "$1" || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
touch -- "a b.iso" alpha.txt --tricky
failed=0

# expect "WORDS..." EXPECTED: the line is split on blanks (the last word may be empty, after a
# blank), completed, and the answers (sorted, joined by "|") must be EXPECTED.
expect() {
  local line=$1 want=$2
  read -r -a COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _tessaly_cli
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd '|')
  if [ "$got" != "$want" ]; then
    echo "FAIL: \"$line\" completed to \"$got\", not \"$want\"" >&2
    failed=1
  fi
}

# contains "WORDS..." ITEM: one of the answers is ITEM.
contains() {
  read -r -a COMP_WORDS <<<"$1"
  [[ $1 == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _tessaly_cli
  printf '%s\n' "${COMPREPLY[@]}" | grep -qxF -- "$2" || { echo "FAIL: \"$1\" does not offer \"$2\"" >&2; failed=1; }
}

expect "tessaly-cli su" "sums"
contains "tessaly-cli " "check"
contains "tessaly-cli " "--version"
expect "tessaly-cli sums --t" "--tag|--types"
expect "tessaly-cli check --i" "--ignore-missing"
expect "tessaly-cli check --case " "lower|upper"
expect "tessaly-cli compute --format t" "table|tsv"
expect "tessaly-cli check --format g" "gnu"
expect "tessaly-cli sums --types MD" "MD4|MD5"
expect "tessaly-cli sums --types MD5,SHA5" "MD5,SHA512"
contains "tessaly-cli compute --types " "all"
contains "tessaly-cli check --types SHA" "SHA256"
expect "tessaly-cli check --types al" ""
expect "tessaly-cli generate --from-hash " ""
expect "tessaly-cli sums --output al" "alpha.txt"
expect "tessaly-cli compute a" "a b.iso|alpha.txt"
expect "tessaly-cli sums -- --t" "--tricky"
# "--types=MD" reaches the function as three words: "--types", "=" and "MD".
COMP_WORDS=(tessaly-cli sums --types = MD)
COMP_CWORD=4
COMPREPLY=()
_tessaly_cli
[ "$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd '|')" = "MD4|MD5" ] ||
  { echo "FAIL: --types=MD completed to ${COMPREPLY[*]}" >&2; failed=1; }
exit $failed

#!/usr/bin/env bash
# The "Check with Tessaly" actions of the file managers. desktop-file-validate knows neither
# format (a KDE service menu is a desktop file of type Service, whose keys it rejects; a Nemo
# action is not a desktop entry), so the rules the file managers apply are checked here. Each
# hands every selected file and folder to one start of the program.
set -euo pipefail
data=$1
failed=0
fail() { echo "$*" >&2; failed=1; }

# value FILE GROUP KEY: the value of KEY in [GROUP], empty when missing.
value() {
  awk -v group="[$2]" -v key="$3" '
    /^\[/ { in_group = ($0 == group); next }
    in_group && index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }' "$1"
}

check_exec() {
  [ "$2" = "tessaly %F" ] || fail "$1: Exec must run tessaly on every selected file, not \"$2\""
}

kde="$data/com.norvane.Tessaly.check.desktop"
[ "$(head -n1 "$kde")" = "[Desktop Entry]" ] || fail "$kde: must start with [Desktop Entry]"
[ "$(value "$kde" "Desktop Entry" Type)" = Service ] || fail "$kde: Type must be Service"
mimetypes=$(value "$kde" "Desktop Entry" MimeType)
for type in all/allfiles inode/directory; do
  [[ ";$mimetypes" == *";$type;"* ]] || fail "$kde: MimeType must hold $type (files and folders)"
done
actions=$(value "$kde" "Desktop Entry" Actions)
[ -n "$actions" ] || fail "$kde: Actions missing"
IFS=';' read -r -a names <<<"$actions"
for name in "${names[@]}"; do
  [ -n "$name" ] || continue
  grep -qx "\[Desktop Action $name\]" "$kde" || fail "$kde: no group for action $name"
  [ "$(value "$kde" "Desktop Action $name" Name)" = "Check with Tessaly" ] || fail "$kde: $name has the wrong Name"
  check_exec "$kde" "$(value "$kde" "Desktop Action $name" Exec)"
done
# Every line is a group, a comment, empty or a key=value pair with a plain key.
grep -vnE '^(\[.+\]|#.*|[A-Za-z0-9-]+(\[[A-Za-z_@.]+\])?=.*|)$' "$kde" && fail "$kde: malformed lines above"

nemo="$data/tessaly-check.nemo_action"
[ "$(head -n1 "$nemo")" = "[Nemo Action]" ] || fail "$nemo: must start with [Nemo Action]"
[ "$(value "$nemo" "Nemo Action" Active)" = true ] || fail "$nemo: Active must be true"
[ "$(value "$nemo" "Nemo Action" Name)" = "Check with Tessaly" ] || fail "$nemo: wrong Name"
check_exec "$nemo" "$(value "$nemo" "Nemo Action" Exec)"
[ "$(value "$nemo" "Nemo Action" Selection)" = notnone ] || fail "$nemo: Selection must be notnone (any number)"
[ "$(value "$nemo" "Nemo Action" Extensions)" = "any;" ] || fail "$nemo: Extensions must be any; (files and folders)"
grep -vnE '^(\[.+\]|#.*|[A-Za-z0-9-]+(\[[A-Za-z_@.]+\])?=.*|)$' "$nemo" && fail "$nemo: malformed lines above"

# GNOME Files: the script hands its arguments on, each whole, after "--"; the extension compiles.
script="$data/nautilus/Check with Tessaly"
[ -x "$script" ] || fail "$script: not executable"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '#!/bin/sh\nfor a in "$@"; do printf "[%%s]" "$a"; done\n' >"$work/tessaly"
chmod +x "$work/tessaly"
got=$(PATH="$work:$PATH" "$script" "a b.iso" -dir $'new\nline')
[ "$got" = $'[--][a b.iso][-dir][new\nline]' ] || fail "$script passed: $got"
if command -v python3 >/dev/null; then
  python3 -c 'import ast, sys; ast.parse(open(sys.argv[1]).read())' "$data/nautilus/tessaly-check.py" ||
    fail "$data/nautilus/tessaly-check.py: not valid Python"
fi

exit $failed

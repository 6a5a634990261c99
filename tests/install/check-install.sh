#!/usr/bin/env bash
# Installs the build into a fresh prefix and runs the installed programs from there, so that a
# file missing from the install rules, or a program that only works inside the build tree, fails.
#   check-install.sh CMAKE BUILD_DIR VERSION WITH_APP(ON|OFF)
set -euo pipefail
cmake=$1 build=$2 version=$3 with_app=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
export TESSALY_REGISTRY_DIR="$work/store" # never the user's own settings

fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

expected=(bin/tessaly-cli share/tessaly/HashTypes.def share/doc/tessaly/README.txt share/man/man1/tessaly-cli.1)
if [ "$with_app" = ON ]; then
  expected+=(bin/tessaly share/man/man1/tessaly.1 share/applications/com.norvane.Tessaly.desktop
             share/icons/hicolor/scalable/apps/com.norvane.Tessaly.svg share/mime/packages/com.norvane.Tessaly.xml
             share/kio/servicemenus/com.norvane.Tessaly.check.desktop share/nemo/actions/tessaly-check.nemo_action
             share/nautilus-python/extensions/tessaly-check.py "share/tessaly/nautilus-scripts/Check with Tessaly"
             share/metainfo/com.norvane.Tessaly.metainfo.xml)
fi
for f in "${expected[@]}"; do
  [ -s "$prefix/$f" ] || fail "not installed: $f"
done
if [ "$with_app" = ON ]; then
  # KDE runs a service menu copied into a user's own folder only when it is executable.
  for f in share/kio/servicemenus/com.norvane.Tessaly.check.desktop "share/tessaly/nautilus-scripts/Check with Tessaly"; do
    [ -x "$prefix/$f" ] || fail "installed without the executable bit: $f"
  done
fi

# A file named like an option, after "--", with a matching hash file beside it.
cd "$work"
printf 'abc' > ./-abc.txt
printf '900150983cd24fb0d6963f7d28e17f72  -abc.txt\n' > ./-abc.txt.md5
out=$("$prefix/bin/tessaly-cli" compute --types MD5 --format tsv -- -abc.txt) || fail "compute exited with $?"
[ "$out" = $'MD5\t900150983CD24FB0D6963F7D28E17F72\t900150983CD24FB0D6963F7D28E17F72\tNo' ] ||
  fail "compute printed: $out"

first=$("$prefix/bin/tessaly-cli" --version | head -n 1)
[ "$first" = "tessaly-cli (Tessaly) $version" ] || fail "tessaly-cli --version printed: $first"

if [ "$with_app" = ON ]; then
  # No display at all: --version must answer before the window system is touched.
  first=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/tessaly" --version | head -n 1)
  [ "$first" = "tessaly (Tessaly) $version" ] || fail "tessaly --version printed: $first"

  # Every file type the menu entry offers to open is declared by our MIME package.
  desktop="$prefix/share/applications/com.norvane.Tessaly.desktop"
  mime="$prefix/share/mime/packages/com.norvane.Tessaly.xml"
  types=$(sed -n 's/^MimeType=//p' "$desktop" | tr ';' ' ')
  [ -n "$types" ] || fail "no MimeType in the desktop entry"
  for t in $types; do
    grep -q "<mime-type type=\"$t\">" "$mime" || fail "$t is opened but not declared"
  done

  # The MIME database accepts the package: hash files by extension in any case, manifests only
  # as lower-case *.mf (MANIFEST.MF in Java archives stays someone else's).
  if command -v update-mime-database >/dev/null; then
    mkdir -p "$work/mime/packages"
    cp "$mime" "$work/mime/packages/"
    update-mime-database "$work/mime" || fail "update-mime-database refused the package"
    # One glob per hash type of the catalogue, the type name in lower case being the extension.
    for name in $(grep -v '^#' "$prefix/share/tessaly/HashTypes.def" | cut -f1); do
      ext=${name,,}
      grep -qx "50:text/x-tessaly-$ext:\\*\\.$ext" "$work/mime/globs2" || fail "no glob for $name hash files"
    done
    grep -qx '50:text/x-tessaly-manifest:\*\.mf:cs' "$work/mime/globs2" || fail "*.mf is not case-sensitive"
    for t in $types; do
      grep -qx "$t text/plain" "$work/mime/subclasses" || fail "$t is not a kind of text/plain"
    done
  fi
fi

# The man pages format without warnings.
if command -v groff >/dev/null; then
  for page in "$prefix"/share/man/man1/*.1; do
    warnings=$(groff -man -ww -z "$page" 2>&1)
    [ -z "$warnings" ] || fail "$page: $warnings"
  done
fi
echo "installed programs run from $prefix"

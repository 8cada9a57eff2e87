#!/usr/bin/env bash
# The desktop entry, the AppStream metainfo and the shared-mime-info types are
# accepted by the tools that desktops read them with; the file types are
# recognised by their contents and names.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
desktop="$root/resources/desktop"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

desktop-file-validate "$desktop/libraxis.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --explain "$desktop/io.github.libraxis.Libraxis.metainfo.xml" >"$work/as" 2>&1 ||
  { cat "$work/as"; fail "appstreamcli validate"; }
xmllint --noout "$desktop/libraxis-mime.xml" || fail "the MIME types are not well-formed XML"
mkdir -p "$work/mime/packages"
cp "$desktop/libraxis-mime.xml" "$work/mime/packages/libraxis.xml"
XDG_DATA_HOME="$work" update-mime-database "$work/mime" 2>"$work/mime.err" && [ ! -s "$work/mime.err" ] ||
  fail "update-mime-database: $(cat "$work/mime.err")"
for glob in '\*.lbs' '\*.lif' '\*.lcp' '\*.lcl'; do
  grep -q "application/x-libraxis-[a-z]*:${glob}$" "$work/mime/globs" || fail "no type for ${glob}"
done
# The desktop entry offers the program for each of its types.
for type in $(grep -o '<mime-type type="[^"]*"' "$desktop/libraxis-mime.xml" | cut -d'"' -f2); do
  grep -q "^MimeType=.*$type;" "$desktop/libraxis.desktop" || fail "the desktop entry does not offer $type"
done
[ "$failures" = 0 ]

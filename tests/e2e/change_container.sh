#!/usr/bin/env bash
# lxstool change-container on the sample installation: the books of a
# bookshelf's installation containers (a directory and a package archive)
# move below another directory, and every book of the bookshelf still opens,
# from its new place; a second change of the same bookshelf is refused.
. "$(dirname "$0")/lib.sh"
root=$(cd "$(dirname "$0")/../.." && pwd)
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$root/sample/make-sample.sh" "$work/sample" "$LXSTOOL" >"$work/make.log" 2>&1 ||
  { echo "FAIL: the sample installation did not build"; cat "$work/make.log"; exit 1; }
mkdir -p "$work/tmp" "$work/records" "$work/bin" "$work/xdg"
export LIBRAXIS_HOME="$work/sample" LIBRAXIS_REGISTRY="$work/registry" TMPDIR="$work/tmp" HOME="$work/home"
export XDG_CONFIG_HOME="$work/xdg" XDG_CONFIG_DIRS="$work/xdg" XDG_DATA_HOME="$work/xdg" XDG_DATA_DIRS="$work/xdg"

# A viewer that writes the file it was given into a record file of its own.
printf '#!/bin/sh\nr=%s/$$\nfor a in "$@"; do echo "$a"; done > "$r.tmp"\nmv "$r.tmp" "$r.rec"\n' "$work/records" \
  > "$work/bin/reader"
chmod +x "$work/bin/reader"
{
  printf 'Windows Registry Editor Version 5.00\n\n'
  for ext in html pdf txt; do printf '[HKEY_CLASSES_ROOT\\.%s]\n@="LxReader"\n\n' "$ext"; done
  printf '[HKEY_CLASSES_ROOT\\LxReader\\shell\\open\\command]\n@="\\"%s\\" \\"%%1\\""\n' "$work/bin/reader"
} > "$work/registry"

books="2 3 5 6 8 12 13 14" # every book of Handbooks; 6 is packed in the archive
expect 0 "moved 8, kept 0" -- change-container Handbooks "$work/moved"
for file in welcome.html quickstart.pdf reference.txt tutorial.html service.txt internal.txt distributor.txt; do
  [ -f "$work/moved/books/$file" ] || fail "$file is not in its new directory"
  [ ! -e "$work/sample/books/$file" ] || fail "$file is still in its old directory"
done
"$LXSTOOL" lcp list "$work/moved/books/extras.lcp" 2>/dev/null | grep -q 'packed-guide.txt' ||
  fail "the packed guide is not in the new archive"
grep -qF "$(printf 'D\t500\t%s\\books\\' "$work/moved")" "$work/sample/bin/libraxis.ini" ||
  { fail "the new directory container is not in the settings file"; cat "$work/sample/bin/libraxis.ini"; }

# Every book opens, from its new place.
for n in $books; do
  rm -f "$work/records"/*.rec
  expect 0 "" -- open Handbooks "$n"
  got=$(cat "$work/records"/*.rec 2>/dev/null)
  case "$got" in
    "$work/moved/books/"*) ;;
    "$work/tmp/"*) [ "$n" = 6 ] || fail "book $n was opened from a copy: $got" ;;
    *) fail "book $n was opened from $got" ;;
  esac
done

expect_err 1 "Bookshelf has already been copied" -- change-container Handbooks "$work/again"
[ ! -e "$work/again" ] || fail "a refused change made its directory"
expect_err 1 "no bookshelf Nothing" -- change-container Nothing "$work/again"
expect_err 2 "usage: lxstool change-container" -- change-container Handbooks
finish

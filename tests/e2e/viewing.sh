#!/usr/bin/env bash
# lxstool open and lxstool favorites normalize: entries of an installation made
# by printf opened with viewers that record how they were started.
. "$(dirname "$0")/lib.sh"

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

home="$work/install"
mkdir -p "$home/bin" "$home/data" "$home/books" "$work/tmp" "$work/records" "$work/bin"
export LIBRAXIS_HOME="$home" LIBRAXIS_REGISTRY="$work/registry" TMPDIR="$work/tmp"
export XDG_CONFIG_HOME="$work/xdg" XDG_CONFIG_DIRS="$work/xdg" XDG_DATA_HOME="$work/xdg" XDG_DATA_DIRS="$work/xdg"

# A viewer that writes its name and arguments, one per line, into a record file.
viewer() {
  printf '#!/bin/sh\nr=%s/$$\n{ echo %s; for a in "$@"; do echo "$a"; done; } > "$r.tmp"\nmv "$r.tmp" "$r.rec"\n' \
    "$work/records" "$1" > "$2"
  chmod +x "$2"
}
viewer reader "$work/bin/reader"
viewer tool "$home/books/tool"
printf 'Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software\\Libraxis Documentation Services\\Libraxis]\n"IPFViewerCommand"="iview"\n\n[HKEY_CLASSES_ROOT\\.pdf]\n@="LxPdf"\n\n[HKEY_CLASSES_ROOT\\.txt]\n@="LxPdf"\n\n[HKEY_CLASSES_ROOT\\LxPdf\\shell\\open\\command]\n@="\\"%s\\" \\"%%1\\""\n' \
  "$work/bin/reader" > "$work/registry"

# The records written so far, oldest first, after waiting for `$1` of them.
records() {
  local i=0
  while [ "$(ls "$work/records" | grep -c '\.rec$')" -lt "$1" ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i + 1)); done
  for f in $(ls -tr "$work/records"/*.rec 2>/dev/null); do tr '\n' ' ' < "$f"; echo; done
}

printf 'pdf' > "$home/books/Guide.pdf"
printf 'packed' > "$work/packed.pdf"
printf 'Libraxis_Extract_List 1\npacked.pdf|docs\\packed.pdf|\n' > "$work/list.txt"
"$LXSTOOL" lcp create "$home/pack.lcp" "$work/packed.pdf" "$work/list.txt" > /dev/null || fail "archive not created"
printf 'Version 9\n[Categories]\n[Manuals:Manual shelf]\n$+HOME.\\data\\manuals.lbs\n\n1\tactive\nD\t1\t$+HOME.\\books\\\nA\t2\tL\t$+HOME.\\pack.lcp\n\n' \
  > "$home/bin/libraxis.ini"
{
  printf 'lxbooksdatafile 9\n'
  printf 'B\t1\t0\t1\tguide.PDF|Guide|d|||||16\t0\t0\t0\t-1\t0\t1\t0\t\n'
  printf 'B\t2\t0\t2\tpacked.pdf|Packed|d|||||16\t0\t1\t0\t-1\t0\t1\t0\t\n'
  printf 'P\t3\t0\t1\ttool|one two  three four five six seven|Tool|d|||||16\t0\t0\t-1\t1\t\n'
  printf 'B\t4\t0\t1\tmissing.pdf|Missing|d|||||16\t0\t0\t0\t-1\t0\t1\t0\t\n'
  printf 'Y\t5\t0\t2\tlist.txt|Files|d|||||16\t0\t1\t0\t-1\t1\t\n'
  printf 'B\t6\t0\t1\tbroken.zzz|Broken|d|||||16\t0\t0\t0\t-1\t0\t1\t0\t\n'
  printf 'P\t7\t0\t1\tsetup.sh|--quiet|Setup|d|||||16\t0\t0\t-1\t1\t\n'
} > "$home/data/manuals.lbs"

# A book in a directory: its viewer gets the file's real name.
expect 0 "" -- open Manuals 1
[ "$(records 1)" = "reader $home/books/Guide.pdf " ] || fail "book in a directory: $(records 1)"

# A book in an archive: shown from its extracted copy, which is gone afterwards.
rm -f "$work/records"/*
expect 0 "" -- open 1 packed.pdf
[ "$(records 1)" = "reader $work/tmp/packed.pdf " ] || fail "book in an archive: $(records 1)"
[ ! -e "$work/tmp/packed.pdf" ] || fail "the extracted copy was left behind"

# A program without an extension runs itself with the first five words of its parameters.
rm -f "$work/records"/*
expect 0 "" -- open Manuals 3
[ "$(records 1)" = "tool one two three four five " ] || fail "program: $(records 1)"

# An extract group without a window: the location is not chosen, nothing is
# extracted, and the raw list is not shown either (lxstool waits for every
# viewer it started before it ends).
rm -f "$work/records"/*
expect_err 0 "Group Extraction Location" -- open Manuals 5
[ -z "$(ls "$work/records")" ] || fail "extract group showed its list: $(records 1)"
[ ! -e "$work/tmp/docs" ] || fail "an extract group without a location extracted files"

# A script that may not be executed runs through the interpreter of its first line.
rm -f "$work/records"/*
viewer setup "$home/books/setup.sh"
chmod 0644 "$home/books/setup.sh"
expect 0 "" -- open Manuals 7
[ "$(records 1)" = "setup --quiet " ] || fail "script program: $(records 1)"

# A viewer that ends at once with an error status (as xdg-open does when no
# application is set up for the file) is reported, and the open fails.
printf '#!/bin/sh\nexit 4\n' > "$work/bin/no-app"
chmod +x "$work/bin/no-app"
printf '\n[HKEY_CLASSES_ROOT\\.zzz]\n@="LxZzz"\n\n[HKEY_CLASSES_ROOT\\LxZzz\\shell\\open\\command]\n@="%s %%1"\n' \
  "$work/bin/no-app" >> "$work/registry"
printf 'zzz' > "$home/books/broken.zzz"
expect_err 1 "^Libraxis \(error\): $home/books/broken.zzz could not be shown: the command $work/bin/no-app $home/books/broken.zzz ended at once with status 4\." -- open Manuals 6

expect_err 1 "The file $home/books/missing.pdf was not found\." -- open Manuals 4
expect_err 1 "^lxstool open: no entry 9 in bookshelf Manuals$" -- open Manuals 9
expect_err 1 "^lxstool open: no bookshelf Other$" -- open Other 1
expect_err 2 "usage: lxstool open SHELF ENTRY" -- open Manuals
LIBRAXIS_HOME= expect_err 2 "LIBRAXIS_HOME must name the installation" -- open Manuals 1

# Favorites files.
printf 'FavoritesFile\t1\r\n[Favorites]\r\n\r\n3|17|0|Install guide|Manuals|Installation Guide|\r\n1|2|4|Cut|Man' > "$work/in.fav"
expect 0 "" -- favorites normalize "$work/in.fav" "$work/out.fav"
want=$(printf 'favoritesfile\t1\n[Favorites]\n3|17|0|Install guide|Manuals|Installation Guide|\n')
[ "$(cat "$work/out.fav")" = "$want" ] || fail "normalized favorites: $(cat "$work/out.fav")"
printf 'favoritesfile\t2\n' > "$work/v2.fav"
expect_err 1 "^error 803: " -- favorites normalize "$work/v2.fav" "$work/x.fav"
printf 'bookmarks\t1\n' > "$work/other.fav"
expect_err 1 "^error 800: " -- favorites normalize "$work/other.fav" "$work/x.fav"
expect_err 1 "^error 10003: " -- favorites normalize "$work/none.fav" "$work/x.fav"
expect_err 1 "^error 802: " -- favorites normalize "$work/out.fav" "$work/no/such/dir/x.fav"
expect_err 2 "usage: lxstool favorites normalize IN OUT" -- favorites normalize "$work/out.fav"
finish

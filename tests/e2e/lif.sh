#!/usr/bin/env bash
# lxstool lif: dump and normalize, on change-information files written by printf.
. "$(dirname "$0")/lib.sh"

# A version-2 file with CRLF line ends, a comment, an unknown line and an end section.
printf 'lifdatafileversion 2\r\nR2|2026-12-01|R1|Second release|\r\n* Release notes follow\r\nAdd Group L|Shelf|C1||0|ga|Tools|d|new|5|4|\r\nBlink, junk!\r\nFile Copy C2||a.txt|$+LOCAL.\\|copy|\r\nDelete Extract Single L|Shelf|C3||9|old|X|\r\n[End]\r\nDelete Shelf L|Never|C||r|X|\r\n' > "$work/v2.lif"
expect 0 "" -- lif normalize "$work/v2.lif" "$work/v9.lif"
want=$(printf 'lifdatafileversion 9\nR2|2026-12-01|R1|Second release|\n* Release notes follow\nAdd Group customer|Shelf|C1||0|ga|Tools|d|new|5|4|0||0|\nFile Copy C2||a.txt|$+LOCAL.\\|copy|0\nDelete Entry customer|Shelf|C3||9|old||')
[ "$(cat "$work/v9.lif")" = "$want" ] || { echo "FAIL: normalized v2 file"; diff <(cat "$work/v9.lif") <(echo "$want"); failures=$((failures + 1)); }

# The current version normalizes to itself byte for byte.
expect 0 "" -- lif normalize "$work/v9.lif" "$work/again.lif"
cmp -s "$work/v9.lif" "$work/again.lif" || { echo "FAIL: version 9 file changed on normalize"; failures=$((failures + 1)); }

# The dump is the same on every run: its first line counts the commands.
want=$(printf '[ChangeInfoMgr] commands=4\nReleaseID= R2\nReleaseDate= 2026-12-01\nReleaseDescription= Second release\nMinVIDLevel= R1\nVersion= 9\nCommands: \nComment: Release notes follow\nAdd Group "Tools" to Shelf new\nFile copy From a.txt To $+LOCAL.\\\nDelete Entry(Forever) Shelf old')
expect 0 "$want" -- lif dump "$work/v2.lif"

printf 'lifdatafileversion 10\nR|D|M|X|\n' > "$work/new.lif"
expect_err 1 "^error 503: " -- lif dump "$work/new.lif"
printf 'something else\n' > "$work/other.lif"
expect_err 1 "^error 500: " -- lif normalize "$work/other.lif" "$work/out.lif"
[ ! -e "$work/out.lif" ] || { echo "FAIL: a refused file was written"; failures=$((failures + 1)); }
expect_err 1 "^error 500: " -- lif dump "$work/missing.lif"
printf 'lifdatafileversion 9\nR|D|M|X|\nDelete Shelf L|%s|C||r|X|\n' "$(printf '%0300d' 0)" > "$work/long.lif"
expect_err 1 "^error 501: " -- lif dump "$work/long.lif"
printf 'x' > "$work/afile"
expect_err 1 "^error 502: " -- lif normalize "$work/v9.lif" "$work/afile/out.lif"
expect_err 2 "usage: lxstool lif" -- lif
expect_err 2 "usage: lxstool lif" -- lif dump
expect_err 2 "usage: lxstool lif" -- lif frob a b
finish

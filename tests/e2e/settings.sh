#!/usr/bin/env bash
# lxstool settings normalize, on settings files written by printf.
. "$(dirname "$0")/lib.sh"

# A version-7 file with CRLF line ends: untagged containers, old category form.
printf 'version 7\r\nWELCOME=$+HOME.\\welcome.pdf\r\nMODE=maint\r\nsearch=x|lower case is skipped|T|\r\nSEARCH=$+HOME.\\idx\\a.pdx|Docs|t|\r\n[Categories]\r\n1\t64\tService|Notes|255 0 0|\r\n[Shelf:All books]\r\n$+HOME.\\data\\shelf.lbs\r\n\r\n3\tactive\r\n0\tc:\\lib\\books\\\r\n101\t$+CD.\\books\\\r\n\r\n' > "$work/v7.ini"
expect 0 "" -- settings normalize "$work/v7.ini" "$work/v9.ini"
want=$(printf 'Version 9\nWELCOME=$+HOME.\\welcome.pdf\nMODE=Maintenance\nSEARCH=$+HOME.\\idx\\a.pdx|Docs|T|\n[Categories]\n1\t64\tService|Notes|255 0 0|\n[Shelf:All books]\n$+HOME.\\data\\shelf.lbs\n\n3\tactive\nD\t0\tc:\\lib\\books\\\nD\t101\t$+CD.\\books\\\n')
[ "$(cat "$work/v9.ini")" = "$want" ] || { echo "FAIL: normalized settings"; diff <(cat "$work/v9.ini") <(echo "$want"); failures=$((failures + 1)); }
expect 0 "" -- settings normalize "$work/v9.ini" "$work/again.ini"
cmp -s "$work/v9.ini" "$work/again.ini" || { echo "FAIL: version 9 settings changed on normalize"; failures=$((failures + 1)); }

printf 'Version 4\n[Categories]\n' > "$work/v4.ini"
expect_err 1 "^error 404: " -- settings normalize "$work/v4.ini" "$work/out.ini"
printf 'Version 10\n' > "$work/v10.ini"
expect_err 1 "^error 603: " -- settings normalize "$work/v10.ini" "$work/out.ini"
printf '[Categories]\n' > "$work/noversion.ini"
expect_err 1 "^error 601: " -- settings normalize "$work/noversion.ini" "$work/out.ini"
expect_err 1 "^error 601: " -- settings normalize "$work/missing.ini" "$work/out.ini"
printf 'Version 9\n[Categories]\n1\tx\tBad|\n' > "$work/badcat.ini"
expect_err 1 "^error 404: " -- settings normalize "$work/badcat.ini" "$work/out.ini"
[ ! -e "$work/out.ini" ] || { echo "FAIL: a refused settings file was written"; failures=$((failures + 1)); }
printf 'x' > "$work/afile"
expect_err 1 "^error 602: " -- settings normalize "$work/v9.ini" "$work/afile/out.ini"
expect_err 2 "usage: lxstool settings normalize IN OUT" -- settings normalize "$work/v9.ini"
finish

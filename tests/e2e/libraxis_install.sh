#!/usr/bin/env bash
# libraxis installing releases (N) and package lists (P) unattended, as real
# processes on the fixtures of tests/fixtures/install: exit statuses, identity
# file, installed release description, update logs and bookshelf files.
. "$(dirname "$0")/lib.sh"
: "${LIBRAXIS:?LIBRAXIS must name the libraxis binary}"

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
"$(dirname "$0")/../fixtures/install/make-fixtures.sh" "$work/fx"
home="$work/fx/install"
export LIBRAXIS_HOME="$home" LIBRAXIS_REGISTRY="$work/registry" LIBRAXIS_CDROM="$work/fx/cd" LIBRAXIS_CDROM_LABEL=LIBRAXIS_R2
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM # the test command sets the offscreen platform

run() { "$LIBRAXIS" "$@" >"$work/out" 2>"$work/err"; echo $? >"$work/rc"; }
status_is() { [ "$(cat "$work/rc")" = "$1" ] || fail "$2: status $(cat "$work/rc"), want $1; $(cat "$work/err")"; }

# Release 1 is installed: the upgrade files of releases 2 and 3 run, in that order.
run N
status_is 0 "release chain"
[ "$(sed -n 3p "$home/data/Libraxis.vid")" = ABC0300 ] || fail "current release: $(sed -n 3p "$home/data/Libraxis.vid")"
grep -q '^ABC0300|' "$home/data/Libraxis.vid" && ! grep -q '^ABC0100|' "$home/data/Libraxis.vid" ||
  fail "the distribution entry was not replaced: $(cat "$home/data/Libraxis.vid")"
[ "$(cut -d'|' -f1 "$home/data/release.chg" | tail -n +2 | tr '\n' ' ')" = "ABC0300 ABC0200 ABC0100 " ] ||
  fail "installed releases: $(cat "$home/data/release.chg")"
grep -q "r2.pdf|Release 2 notes" "$home/data/manuals.lbs" && grep -q "r3.pdf|Release 3 notes" "$home/data/manuals.lbs" ||
  fail "the books of the upgrades are missing: $(cat "$home/data/manuals.lbs")"
grep -q "r2full.pdf" "$home/data/manuals.lbs" && fail "the full change file of release 2 ran"
grep -q "^R2-1	upgrade to release 2	applied$" "$home/data/ABC0200.log" || fail "update log of release 2: $(cat "$home/data/ABC0200.log")"
grep -q "^R3-1	upgrade to release 3	applied$" "$home/data/ABC0300.log" || fail "update log of release 3"
# The run keeps the path of its last update log, as the window does.
grep -qi "UpdateLogPath.*ABC0300\.log" "$work/registry" || fail "the update log path was not saved: $(cat "$work/registry")"

# The same medium again is refused, and nothing changes.
cp "$home/data/Libraxis.vid" "$work/vid.before"
run N
status_is 1 "second release run"
grep -q "same as or newer than version ABC 20 00" "$work/err" || fail "no version message: $(cat "$work/err")"
cmp -s "$home/data/Libraxis.vid" "$work/vid.before" || fail "the identity file changed"

# A package list whose second archive is missing: the others are applied and
# recorded with their line's release; the run reports that not all were.
run P "$work/fx/list.txt"
status_is 1 "package list with a missing archive"
grep -q "^PKG1|.*|ABC0300|$" "$home/data/Libraxis.vid" && grep -q "^PKG2|.*|ABC0300|$" "$home/data/Libraxis.vid" ||
  fail "packages not recorded: $(cat "$home/data/Libraxis.vid")"
grep -q "^P1-1|I|$" "$home/data/Libraxis.vid" || fail "package changes are not preliminary"
[ "$(cat "$home/data/pkg1.pdf")" = "the manual of package 1" ] || fail "the package's document was not unpacked"
grep -q "pkg2.pdf|Package 2 manual" "$home/data/manuals.lbs" || fail "package 2's book is missing"
grep -q "The package archive [^ ]* named by the package update list is not in the package directory $home/download/" "$work/err" ||
  fail "the missing archive was not named: $(cat "$work/err")"

# A list file that is not there is named, and nothing is applied.
run P "$work/absent.txt"
status_is 1 "package list that does not exist"
grep -q "The package update list $work/absent.txt does not exist or cannot be read" "$work/err" ||
  fail "the missing list was not named: $(cat "$work/err")"

# A list whose packages all apply: status 0. An archive without its change file: 706.
printf 'ABC0300|PKG2.LCP|\n' > "$work/again.txt"
run P "$work/again.txt"
status_is 0 "package list applied again"
printf 'ABC0300|PKG9.LCP|\n' > "$work/nochange.txt"
run P "$work/nochange.txt"
status_is 1 "archive without a change file"
grep -q "does not contain its change information file" "$work/err" || fail "no 706 message: $(cat "$work/err")"

# A medium without its release description.
rm "$work/fx/cd/new/release.chg"
run N
status_is 1 "no release description"
grep -q "release description file was not found" "$work/err" || fail "no 10005 message: $(cat "$work/err")"

# Two media, one after the other, each named by LIBRAXIS_CDROM. The registry
# keeps a CD-ROM drive (here the first medium's, as the Directories window
# would store it); the variable wins over it, so the second run installs the
# second medium, and the variable's directory is not stored in its place.
"$(dirname "$0")/../fixtures/install/make-fixtures.sh" "$work/two"
export LIBRAXIS_HOME="$work/two/install" LIBRAXIS_REGISTRY="$work/two-registry"
home=$LIBRAXIS_HOME first="$work/two/first" second="$work/two/second"
cp -R "$work/two/cd" "$first"
mv "$work/two/cd" "$second"
printf 'lxsviewreleasefile\t9\nABC0200|2026-06-01|ABC0100|R2UP|R2FULL|Release 2|LOC2|LIBRAXIS_R2|7|\n' > "$first/new/release.chg"
printf 'lxsviewreleasefile\t9\nABC0300|2026-07-01|ABC0200|R3UP|R3FULL|Release 3|LOC3|LIBRAXIS_R2||\n' > "$second/new/release.chg"
sed -i '1s/.*/ABC 30 00/' "$second/install.dat"
LIBRAXIS_CDROM="$first" run N
status_is 0 "the first medium"
[ "$(sed -n 3p "$home/data/Libraxis.vid")" = ABC0200 ] || fail "the first medium: $(sed -n 3p "$home/data/Libraxis.vid")"
grep -q '^"CDRomDrive"=' "$LIBRAXIS_REGISTRY" || fail "no CD-ROM drive stored: $(cat "$LIBRAXIS_REGISTRY")"
grep -q "^\"CDRomDrive\"=\"$first\"" "$LIBRAXIS_REGISTRY" && fail "the variable's directory was stored as the CD-ROM drive"
sed -i "s|^\"CDRomDrive\"=.*|\"CDRomDrive\"=\"$first\"|" "$LIBRAXIS_REGISTRY"
LIBRAXIS_CDROM="$second" run N
status_is 0 "the second medium"
[ "$(sed -n 3p "$home/data/Libraxis.vid")" = ABC0300 ] || fail "the second medium: $(sed -n 3p "$home/data/Libraxis.vid")"
grep -q "^R3-1	upgrade to release 3	applied$" "$home/data/ABC0300.log" || fail "update log of the second medium"
grep -q "^\"CDRomDrive\"=\"$first\"$" "$LIBRAXIS_REGISTRY" || fail "the stored drive was replaced: $(grep CDRomDrive "$LIBRAXIS_REGISTRY")"
finish

#!/usr/bin/env bash
# Files read only in part are never written back: lxstool normalize refuses
# a damaged bookshelf or settings file, bookshelf tree shows what it read and
# fails, and apply leaves a damaged bookshelf and a damaged settings file whole.
. "$(dirname "$0")/lib.sh"

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
unchanged() { cmp -s "$1" "$2" || fail "$3"; }

book() { printf 'B\t%s\t0\t0\tb%s.inf|Book %s|d|||||16\t0\t0\t0\t-1\t0\t1\t0\t\n' "$1" "$1" "$1"; }

# A bookshelf with a damaged third line: normalize names the line and writes nothing.
{ printf 'lxbooksdatafile 9\n'; book 1; printf 'B\tdamaged\n'; book 2; } > "$work/damaged.lbs"
expect_err 1 "^error 401: .*damaged\.lbs is damaged at line 3: an entry line cannot be read" -- \
  bookshelf normalize "$work/damaged.lbs" "$work/out.lbs"
[ ! -e "$work/out.lbs" ] || fail "a damaged bookshelf was normalized"
# Its tree shows the entries before the damaged line, and the status says that they are not all.
expect 1 "Book 1: Book 1 [b1.inf]" -- bookshelf tree "$work/damaged.lbs"
[ "$(grep -c . "$work/stderr")" = 1 ] && grep -qE "^error 401: .*damaged\.lbs is damaged at line 3: an entry line cannot be read" "$work/stderr" ||
  fail "the tree of a damaged bookshelf: $(cat "$work/stderr")"
# A line of no known kind ends the reading the same way.
{ printf 'lxbooksdatafile 9\n'; book 1; printf '5 junk\n'; book 2; } > "$work/junk.lbs"
expect 1 "Book 1: Book 1 [b1.inf]" -- bookshelf tree "$work/junk.lbs"
grep -qE "^error 401: .*junk\.lbs is damaged at line 3" "$work/stderr" || fail "the tree of a junk line: $(cat "$work/stderr")"
# A link line cut off before its number.
{ printf 'lxbooksdatafile 9\n'; printf 'B\t1\t0\t0\ta|a|a|||||16\t0\t0\t0\t-1\t1\t1\t0\t\nL\t'; } > "$work/cut.lbs"
expect_err 1 "^error 401: .*cut\.lbs is damaged at line 3: a link line has no link number" -- \
  bookshelf normalize "$work/cut.lbs" "$work/out.lbs"
[ ! -e "$work/out.lbs" ] || fail "a cut bookshelf was normalized"

# A settings file with blanks for the tabs of a container line.
printf 'Version 9\n[Categories]\n[A:]\na.lbs\n\n1\tactive\nD 0 books\\\n\n[B:]\nb.lbs\n\n2\tactive\n\n' > "$work/blanks.ini"
expect_err 1 "^error 600: .*blanks\.ini is damaged at line 7: a container line cannot be read" -- \
  settings normalize "$work/blanks.ini" "$work/out.ini"
[ ! -e "$work/out.ini" ] || fail "a damaged settings file was normalized"
# Line ends of an old Macintosh tool (CR alone) are line ends.
printf 'Version 9\r[Categories]\r[A:]\ra.lbs\r\r1\tactive\rD\t0\tbooks\\\r\r[B:]\rb.lbs\r\r2\tactive\r\r' > "$work/cr.ini"
expect 0 "" -- settings normalize "$work/cr.ini" "$work/cr-out.ini"
[ "$(cat "$work/cr-out.ini")" = "$(printf 'Version 9\n[Categories]\n[A:]\na.lbs\n\n1\tactive\nD\t0\tbooks\\\n\n[B:]\nb.lbs\n\n2\tactive')" ] ||
  fail "a CR-only settings file: $(cat -A "$work/cr-out.ini")"

# An installation whose Manuals bookshelf is damaged: apply refuses its command,
# applies the other, and says so with status 1.
home="$work/install"
mkdir -p "$home/bin" "$home/data" "$home/books"
settings='Version 9\n[Categories]\n[Manuals:]\n$+HOME.\\data\\manuals.lbs\n\n1\tactive\nD\t1\t$+HOME.\\books\\\n\n[Tools:]\n$+HOME.\\data\\tools.lbs\n\n2\tactive\nD\t1\t$+HOME.\\books\\\n\n'
printf "$settings" > "$home/bin/libraxis.ini"
cp "$work/damaged.lbs" "$home/data/manuals.lbs"
printf 'lxbooksdatafile 9\n' > "$home/data/tools.lbs"
cp "$home/bin/libraxis.ini" "$work/settings.before"
export LIBRAXIS_HOME="$home" LIBRAXIS_REGISTRY="$work/registry"
lif="$work/r1.lif"
{
  printf 'lifdatafileversion 9\nREL0100|2026-12-01||First|\n'
  printf 'Add Book customer|Manuals|B1||||D|new.inf|doc|ga|New|d|D-1|1|CD1|why|9||0||0|0|\n'
  printf 'Add Book customer|Tools|B2||||D|new.inf|doc|ga|New|d|D-1|1|CD1|why|1||0||0|0|\n'
} > "$lif"
"$LXSTOOL" apply "$lif" > "$work/stdout" 2> "$work/stderr"; rc=$?
[ "$rc" = 1 ] || fail "apply on a damaged bookshelf: status $rc"
[ "$(cat "$work/stdout")" = "$(printf 'commands 2\nskipped 0\nrejected 0\nfailed 1\napplied 1')" ] || fail "counters: $(cat "$work/stdout")"
grep -qE '^error 401: 1 command\(s\) not applied: a bookshelf data file is damaged' "$work/stderr" || fail "stderr: $(cat "$work/stderr")"
grep -qE '^B1	why	failed	.*manuals\.lbs is damaged at line 3' "$home/data/REL0100.log" || fail "log: $(cat "$home/data/REL0100.log")"
unchanged "$work/damaged.lbs" "$home/data/manuals.lbs" "the damaged bookshelf was written"
grep -q 'new.inf|New|' "$home/data/tools.lbs" || fail "the whole bookshelf did not take its command"

# A damaged settings file: apply changes nothing at all.
printf 'Version 9\n[Categories]\n[Manuals:]\n$+HOME.\\data\\manuals.lbs\n\n1\tactive\nD 1 $+HOME.\\books\\\n\n[Tools:]\n$+HOME.\\data\\tools.lbs\n\n2\tactive\n\n' > "$home/bin/libraxis.ini"
cp "$home/bin/libraxis.ini" "$work/settings.before"
cp "$home/data/tools.lbs" "$work/tools.before"
expect_err 1 "libraxis\.ini is damaged at line 7: a container line cannot be read" -- apply "$lif"
unchanged "$work/settings.before" "$home/bin/libraxis.ini" "the damaged settings file was written"
unchanged "$work/tools.before" "$home/data/tools.lbs" "a bookshelf changed on a damaged settings file"
finish

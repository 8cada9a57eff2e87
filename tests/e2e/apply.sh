#!/usr/bin/env bash
# lxstool apply: a change file applied to an installation made by printf, as
# a release run and as a package run; the update log, the counters, the
# identity file, a second run that skips everything, and bad input.
. "$(dirname "$0")/lib.sh"

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

home="$work/install"
mkdir -p "$home/bin" "$home/data" "$home/books"
printf 'Version 9\n[Categories]\n1\t64\tService|Notes|255 0 0|\n[Manuals:Manual shelf]\n$+HOME.\\data\\manuals.lbs\n\n1\tactive\nD\t1\t$+HOME.\\books\\\n\n' > "$home/bin/libraxis.ini"
printf 'lxbooksdatafile 9\n' > "$home/data/manuals.lbs"
printf 'old' > "$home/books/old.txt"
export LIBRAXIS_HOME="$home" LIBRAXIS_REGISTRY="$work/registry"

lif="$work/r1.lif"
{
  printf 'lifdatafileversion 9\r\nREL0100|2026-12-01||First release|\r\n'
  printf 'Add Group customer|Manuals|G1||||Guides|All guides|why group|1||0||0|\r\n'
  printf 'Add Book customer|Manuals|B1||Guides|$+HOME.\\books\\|D|guide.inf|doc|ga|Guide|d|D-1|1|CD1|why book|2||0||0|0|\r\n'
  printf 'Add Book customer|Manuals|B2|none|Guides|$+HOME.\\books\\|D|GUIDE.INF|doc|ga|Guide again|d|D-1|1|CD1|duplicate|3||0||0|0|\r\n'
  printf 'Add Book customer|Manuals|B3|!B1||$+HOME.\\books\\|D|never.inf|doc|ga|Never|d|D-1|1|CD1|rejected|4||0||0|0|\r\n'
  printf '* a comment\r\n'
  printf 'File Rename B4||$+HOME.\\books\\old.txt|$+HOME.\\books\\new.txt|rename|\r\n'
} > "$lif"
"$LXSTOOL" lif dump "$lif" > "$work/dump" 2>&1 || fail "the change file does not read: $(cat "$work/dump")"

# The last command succeeded: the run's result is 1, whatever failed before it.
expect 0 "$(printf 'commands 5\nskipped 0\nrejected 1\nfailed 1\napplied 3')" -- apply "$lif"
log="$home/data/REL0100.log"
[ -f "$log" ] || fail "no update log"
tail -n +3 "$log" > "$work/log.rest"
want=$(printf '\nG1\twhy group\tapplied\nB1\twhy book\tapplied\nB2\tduplicate\tfailed\tBook "GUIDE.INF" already exists in the same group of bookshelf Manuals.\t\nB3\trejected\tRejected: Change id B1 found in VID file\n\t\tComment: a comment\nB4\trename\tapplied')
[ "$(cat "$work/log.rest")" = "$want" ] || { fail "update log"; diff <(cat "$work/log.rest") <(echo "$want"); }
grep -q "guide.inf|Guide|" "$home/data/manuals.lbs" || fail "the book is not in the bookshelf file"
[ -f "$home/books/new.txt" ] && [ ! -e "$home/books/old.txt" ] || fail "the file was not renamed"
vid="$home/data/Libraxis.vid"
grep -q "^B1|F|$" "$vid" || fail "B1 not recorded as final: $(cat "$vid")"
grep -q "^B2|" "$vid" && fail "a failed command was recorded"

# The same file again: everything recorded is skipped, the duplicate fails again
# and the condition still rejects; the comment runs last and makes the result 1.
expect 0 "$(printf 'commands 5\nskipped 3\nrejected 1\nfailed 1\napplied 0')" -- apply "$lif"

# A package run records its changes as not final.
pkg="$work/p1.lif"
printf 'lifdatafileversion 9\nPKG0001|2026-12-02||Package|\nAdd Book customer|Manuals|P1||||D|extra.inf|doc|ga|Extra|d|D-2|1||pkg|5||0||0|0|\n' > "$pkg"
expect 0 "$(printf 'commands 1\nskipped 0\nrejected 0\nfailed 0\napplied 1')" -- apply --preliminary "$pkg"
grep -q "^P1|I|$" "$vid" || fail "P1 not recorded as preliminary"
[ -f "$home/data/PKG0001.log" ] || fail "no package update log"
# The release run finalizes it.
expect 0 "$(printf 'commands 1\nskipped 0\nrejected 0\nfailed 0\napplied 1')" -- apply "$pkg"
grep -q "^P1|F|$" "$vid" || fail "P1 not finalized"
grep -q "Finalized" "$home/data/PKG0001.log" || fail "the log does not say Finalized"

# A run whose last command fails: exit status 1.
printf 'lifdatafileversion 9\nREL0200|2026-12-03||Second|\nDelete Book customer|Manuals|D1||$+HOME.\\books\\|gone.inf|Gone|why|9||\n' > "$work/fail.lif"
expect 1 "$(printf 'commands 1\nskipped 0\nrejected 0\nfailed 1\napplied 0')" -- apply "$work/fail.lif"
grep -qx "error 707: The package could not be processed." "$work/stderr" || fail "the failed run has no error line: $(cat "$work/stderr")"
grep -q "^D1	why	failed	The book gone.inf was not found in bookshelf Manuals.	$" "$home/data/REL0200.log" || fail "the failure is not logged"

# Search commands fill the embedded search database (no ODBC data source is configured here).
export ODBCINI="$work/no-odbc.ini" ODBCSYSINI="$work"
printf '10 100 5 7 |alpha|\n11 200 5 8 |%s|\nnot a record\n' "$(printf 'x%.0s' $(seq 51))" > "$home/data/entries.dat"
printf 'lifdatafileversion 9\nREL0300|2026-12-04||Search|\nSearch Add Entry S1||Manuals|2|$+HOME.\\data\\entries.dat|index||\nSearch Add Entry S2||Manuals|2|$+HOME.\\data\\gone.dat|missing||\n* done\n' > "$work/search.lif"
expect 0 "$(printf 'commands 2\nskipped 0\nrejected 0\nfailed 2\napplied 0')" -- apply "$work/search.lif"
grep -q "^S1	index	failed	Search string \"x*\" is too long	$" "$home/data/REL0300.log" || fail "the long string is not reported: $(cat "$home/data/REL0300.log")"
grep -q "^S2	missing	failed	The file .*gone.dat was not found.	$" "$home/data/REL0300.log" || fail "the missing data file is not reported"
expect 0 "$(printf 'alpha\t1\tManuals\t2\tGuide\t10\t100\t5')" -- search alpha

# Bad input.
expect_err 1 "^error 500: " -- apply "$work/missing.lif"
expect_err 2 "usage: lxstool apply \[--wait SECONDS\] \[--preliminary\] CHANGEFILE" -- apply
expect_err 2 "usage: lxstool apply" -- apply --final "$lif"
LIBRAXIS_HOME= expect_err 2 "LIBRAXIS_HOME must name the installation" -- apply "$lif"
# The settings file and the update log are reported with their error codes too.
mkdir "$work/empty"
LIBRAXIS_HOME="$work/empty" expect_err 1 "^error 601: " -- apply "$lif"
mv "$home/data/REL0100.log" "$work/log.kept" && mkdir "$home/data/REL0100.log"
expect_err 1 "^error 707: " -- apply "$lif"
grep -q "update log .*REL0100.log could not be written" "$work/stderr" || fail "the update log's path is not named"
finish

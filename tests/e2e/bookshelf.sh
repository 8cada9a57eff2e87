#!/usr/bin/env bash
# lxstool bookshelf: normalize and tree, on data files written by printf.
. "$(dirname "$0")/lib.sh"

# A version-5 file with CRLF line ends, as a Windows tool writes it.
printf 'LXBOOKSDATAFILE 5\r\nB\t1\t3\t0\tguide.inf|User Guide|d|D-1|A|CD1|2\t0\t-1\t1\t1\t0\t\r\nL\t4\r\nG\t2\t0\ttools|Tools|d|1\t-1\r\nP\t3\t0\t1\tsetup|Setup|d|P|R|CD|3\t0\t1\t\r\nB\t4\t0\t0\tnote.txt|Notes|d|||CD1|0\t2\t-1\t0\t1\t0\t\r\nE\r\n' > "$work/v5.lbs"
expect 0 "" -- bookshelf normalize "$work/v5.lbs" "$work/v9.lbs"
want=$(printf 'lxbooksdatafile 9\nB\t1\t3\t0\tguide.inf|User Guide|d||D-1|A|CD1|32\t0\t0\t0\t-1\t1\t1\t0\t\nL\t4\nG\t2\t0\ttools|Tools|d||128\t0\t-1\nP\t3\t0\t1\tsetup||Setup|d||P|R|CD|64\t0\t0\t0\t1\t\nB\t4\t0\t0\tnote.txt|Notes|d||||CD1|16\t0\t0\t2\t-1\t0\t1\t0\t\nE')
[ "$(cat "$work/v9.lbs")" = "$want" ] || { echo "FAIL: normalized v5 file"; diff <(cat "$work/v9.lbs") <(echo "$want"); failures=$((failures + 1)); }

# The current version normalizes to itself byte for byte.
expect 0 "" -- bookshelf normalize "$work/v9.lbs" "$work/again.lbs"
cmp -s "$work/v9.lbs" "$work/again.lbs" || { echo "FAIL: version 9 file changed on normalize"; failures=$((failures + 1)); }

expect 0 "$(printf 'Book 1: User Guide [guide.inf] -> 4\nGroup 2: Tools [tools]\n  Program 3: Setup [setup] (deleted)\n  Book 4: Notes [note.txt]')" -- bookshelf tree "$work/v5.lbs"

# Groups nested 100 deep: the indentation stops growing at 64 levels and the
# deeper lines begin with their depth, so the output stays linear in the file.
{
  printf 'lxbooksdatafile 9\n'
  for i in $(seq 1 100); do printf 'G\t%d\t0\tg%d|G%d|d||128\t0\t-1\n' "$i" "$i" "$i"; done
  for i in $(seq 1 100); do printf 'E\n'; done
} > "$work/deep.lbs"
"$LXSTOOL" bookshelf tree "$work/deep.lbs" > "$work/deep.txt" || { echo "FAIL: deep tree"; failures=$((failures + 1)); }
indent=$(printf '%128s' '')
want=$(printf '%s\n' "${indent}Group 65: G65 [g65]" "${indent}[65] Group 66: G66 [g66]" "${indent}[99] Group 100: G100 [g100]")
[ "$(sed -n '65p;66p;100p' "$work/deep.txt")" = "$want" ] && [ "$(wc -l < "$work/deep.txt")" = 100 ] ||
  { echo "FAIL: deep tree indentation"; sed -n '64,66p;100p' "$work/deep.txt" | cat -A | cut -c 120-; failures=$((failures + 1)); }

printf 'lxbooksdatafile 10\n' > "$work/new.lbs"
expect_err 1 "^error 403: " -- bookshelf tree "$work/new.lbs"
printf 'something else\n' > "$work/other.lbs"
expect_err 1 "^error 400: " -- bookshelf normalize "$work/other.lbs" "$work/out.lbs"
[ ! -e "$work/out.lbs" ] || { echo "FAIL: a refused file was written"; failures=$((failures + 1)); }
expect_err 1 "^error 400: " -- bookshelf tree "$work/missing.lbs"
printf 'lxbooksdatafile 9\nB\t1\t0\t0\ta|A|d|||||16\t0\t0\t0\t-1\t0\t1\t0\t\n5 junk\n' > "$work/junk.lbs"
expect_err 1 "^error 401: " -- bookshelf tree "$work/junk.lbs"
printf 'lxbooksdatafile 2\n' > "$work/old.lbs"
expect_err 1 "^error 404: " -- bookshelf tree "$work/old.lbs"
printf 'x' > "$work/afile"
expect_err 1 "^error 402: " -- bookshelf normalize "$work/v9.lbs" "$work/afile/out.lbs"
expect_err 2 "usage: lxstool bookshelf" -- bookshelf
expect_err 2 "usage: lxstool bookshelf" -- bookshelf tree
expect_err 2 "usage: lxstool bookshelf" -- bookshelf frob a b
finish

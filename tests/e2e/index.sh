#!/usr/bin/env bash
# lxstool index on a copy of the sample installation: the words of a PDF, an
# HTML book and a text book kept in a package archive are found by lxstool
# search; a second run reads only what changed and drops removed books; the
# strings the release media brought stay as they were. Books whose file lies
# outside the installation (a name that climbs out, a link to elsewhere) are
# named and not read; a book over a bound of reading is named with the bound
# and the next book is read.
. "$(dirname "$0")/lib.sh"
command -v sqlite3 >/dev/null || { echo "sqlite3 is missing (scripts/deps.sh installs it)"; exit 1; }
root=$(cd "$(dirname "$0")/../.." && pwd)
"$root/sample/make-sample.sh" "$work/sample" "$LXSTOOL" >"$work/make.log" 2>&1 ||
  { echo "FAIL: the sample installation did not build"; cat "$work/make.log"; exit 1; }
home="$work/sample"
export LIBRAXIS_HOME="$home" LIBRAXIS_REGISTRY="$work/registry" TMPDIR="$work"
# No ODBC data source of the program's name: the embedded file is used.
export ODBCINI="$work/odbc.ini" ODBCSYSINI="$work"

# The release media's string "pick", with a key of the Quick start book.
sqlite3 "$home/data/search.sqlite" <<'SQL'
CREATE TABLE SearchStrings (Id INTEGER NOT NULL PRIMARY KEY, Name VARCHAR(50), Count INTEGER);
CREATE TABLE MapStringsToBooks (StringID INTEGER NOT NULL, Bookshelf INTEGER, Book INTEGER, Page INTEGER, Offset INTEGER, Length INTEGER);
INSERT INTO SearchStrings VALUES (7, 'pick', 1);
INSERT INTO MapStringsToBooks VALUES (7, 1, 3, 0, 0, 0);
SQL
release_rows() {
  sqlite3 "$home/data/search.sqlite" 'SELECT * FROM SearchStrings WHERE Id > 0; SELECT * FROM MapStringsToBooks WHERE StringID > 0;'
}
before=$(release_rows)

tab=$'\t'
expect 0 "10 indexed, 0 unchanged, 0 removed, 0 of other kinds, 0 not read, 119 places" -- index
# A word of the sample PDF (its one page), of an HTML book, of a book inside the package archive.
expect 0 "pick${tab}1${tab}Handbooks${tab}3${tab}Quick start${tab}0${tab}0${tab}0
pick${tab}1${tab}Handbooks${tab}3${tab}Quick start${tab}1${tab}33${tab}4
pick${tab}1${tab}Handbooks${tab}8${tab}First tutorial${tab}1${tab}56${tab}4" -- search 'PICK'
expect 0 "tree${tab}1${tab}Handbooks${tab}2${tab}Welcome${tab}1${tab}93${tab}4" -- search 'tre?'
expect 0 "packed${tab}1${tab}Handbooks${tab}6${tab}Packed guide${tab}1${tab}0${tab}6" -- search 'packed'

expect 0 "0 indexed, 10 unchanged, 0 removed, 0 of other kinds, 0 not read, 0 places" -- index

# The command reference is a book of two bookshelves; the old guide leaves the archive bookshelf.
printf 'zeppelin\n' >> "$home/books/reference.txt"
sed -i '/old-guide/d' "$home/data/archive.lbs"
expect 0 "2 indexed, 7 unchanged, 1 removed, 0 of other kinds, 0 not read, 24 places" -- index
expect 0 "zeppelin${tab}1${tab}Handbooks${tab}5${tab}Command reference${tab}1${tab}103${tab}8
zeppelin${tab}2${tab}Tools${tab}2${tab}Command reference${tab}1${tab}103${tab}8" -- search 'zeppelin'
expect 0 "" -- search 'first version'
expect 0 "" -- search 'version'

[ "$(release_rows)" = "$before" ] ||
  { echo "FAIL: the release media's rows changed: $(release_rows)"; failures=$((failures + 1)); }
[ "$(sqlite3 "$home/data/search.sqlite" "SELECT Count FROM SearchStrings WHERE Name = 'zeppelin'")" = 2 ] ||
  { echo "FAIL: the count of an indexed string is not its number of places"; failures=$((failures + 1)); }

# One bookshelf alone.
printf 'airship\n' >> "$home/books/reference.txt"
expect 0 "1 indexed, 0 unchanged, 0 removed, 0 of other kinds, 0 not read, 13 places" -- index --shelf tools
expect 0 "airship${tab}2${tab}Tools${tab}2${tab}Command reference${tab}1${tab}112${tab}7" -- search 'airship'

# Two books of the Tools bookshelf point outside the installation: one by a
# file name that climbs out (as a bookshelf written before such names were
# refused holds it), one through a link. Neither is read.
mkdir -p "$work/outside"
printf 'confidential words\n' > "$work/outside/secret.txt"
printf 'linked secrets\n' > "$work/outside/linked.txt"
ln -s "$work/outside/linked.txt" "$home/books/linked.txt"
printf 'B\t3\t1\t0\t..\\..\\outside\\secret.txt|Climber|Outside||D-9|A||16\t0\t0\t0\t-1\t0\t1\t0\t\n' >> "$home/data/tools.lbs"
printf 'B\t4\t1\t0\tlinked.txt|Linked|Outside||D-10|A||16\t0\t0\t0\t-1\t0\t1\t0\t\n' >> "$home/data/tools.lbs"
expect 0 "0 indexed, 1 unchanged, 0 removed, 0 of other kinds, 2 not read, 0 places" -- index --shelf tools
"$LXSTOOL" index --shelf tools 2>"$work/outside.err" >/dev/null
expect_lines() {
  [ "$(cat "$1")" = "$2" ] || { echo "FAIL: $3"; echo "  got:  $(cat "$1")"; echo "  want: $2"; failures=$((failures + 1)); }
}
expect_lines "$work/outside.err" "not read: Tools: Climber ($home/books/../../outside/secret.txt): the file lies outside the installation's directories
not read: Tools: Linked ($home/books/linked.txt): the file lies outside the installation's directories" \
  "the books outside are not listed as not read"
expect 0 "" -- search 'confidential'
expect 0 "" -- search 'secrets'
sed -i '/D-9\|D-10/d' "$home/data/tools.lbs"

# A book over a bound is named with it, and the next book is read: an HTML
# page of many distinct words, made here, over a bound of 1,000 words.
python3 -c 'print("<html><body>" + " ".join("w%05d" % i for i in range(5000)) + "</body></html>")' > "$home/books/welcome.html"
printf 'balloon\n' >> "$home/books/reference.txt"
LIBRAXIS_INDEX_WORDS=1000 "$LXSTOOL" index --shelf handbooks >"$work/limit.out" 2>"$work/limit.err"
expect_lines "$work/limit.out" "1 indexed, 6 unchanged, 1 removed, 0 of other kinds, 1 not read, 14 places" "the run over a bound"
expect_lines "$work/limit.err" "not read: Handbooks: Welcome ($home/books/welcome.html): the book has more than the limit of 1000 words (LIBRAXIS_INDEX_WORDS)" \
  "the book over the bound is not named with it"
expect 0 "balloon${tab}1${tab}Handbooks${tab}5${tab}Command reference${tab}1${tab}120${tab}7" -- search 'balloon'
expect 0 "" -- search 'w00001'

# A book that cannot be read is named; the others are kept.
printf '%%PDF-1.4\nbroken' > "$home/books/quickstart.pdf"
expect_err 0 "^not read: Handbooks: Quick start \\(.*/books/quickstart.pdf\\): not a PDF file poppler can read$" -- index

expect_err 1 "^lxstool index: the library has no bookshelf named Nothing$" -- index --shelf Nothing
expect_err 2 "usage: lxstool index \\[--wait SECONDS\\] \\[--shelf NAME\\]" -- index --shelf
expect_err 2 "usage: lxstool index \\[--wait SECONDS\\] \\[--shelf NAME\\]" -- index extra
finish

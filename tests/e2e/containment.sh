#!/usr/bin/env bash
# Change files are outside input: every command that names a path (Delete
# File, File Copy, File Rename, Add Book then Delete Book, Add Shelf, Edit
# Header File=, Search Add Entry, the release ID that names the update log)
# with "..", an absolute path, a mapped drive, a symbolic link inside the
# installation or an over-long ID is refused, as a release run and as a
# package run, and nothing outside the installation changes. Add Book refuses
# a book file name that climbs out, is absolute or names a drive. A
# directory the administrator allows in ChangeFileRoots is then accepted.
. "$(dirname "$0")/lib.sh"

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

home="$work/install"
outside="$work/outside"
mkdir -p "$home/bin" "$home/data" "$home/books" "$outside/sub"
printf 'Version 9\n[Categories]\n1\t64\tService|Notes|255 0 0|\n[Manuals:Manual shelf]\n$+HOME.\\data\\manuals.lbs\n\n1\tactive\nD\t1\t$+HOME.\\books\\\n\n' > "$home/bin/libraxis.ini"
printf 'lxbooksdatafile 9\n' > "$home/data/manuals.lbs"
printf 'inside' > "$home/books/inside.txt"
printf 'victim' > "$outside/victim.txt"
printf 'shelf data' > "$outside/shelf.lbs"
printf '10 100 5 7 |secret|\n' > "$outside/entries.dat"
printf 'keep' > "$outside/sub/keep.txt"
ln -s "$outside" "$home/books/link"
printf 'Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\System\\DosDevices]\n"X:"="%s"\n' "$outside" > "$work/registry"
export LIBRAXIS_HOME="$home" LIBRAXIS_REGISTRY="$work/registry" ODBCINI="$work/no-odbc.ini" ODBCSYSINI="$work"

snapshot() { (cd "$work" && find outside -printf '%p %y %s %l\n' | sort && find outside -type f -exec md5sum {} + | sort); }
before=$(snapshot)
up='$+HOME.\..\outside'
abs="$outside"

# One change file with every escape; each command has its own change ID.
lif="$work/escape.lif"
{
  printf 'lifdatafileversion 9\n..\\..\\x\\pwn|2026-12-01||Escape|\n'
  n=0
  for dir in "$up\\" "$abs/" 'X:\' '$+HOME.\books\link\'; do
    n=$((n + 1))
    printf 'Delete File customer|DF%d||%s|victim.txt|delete|\n' $n "$dir"
    printf 'File Copy FC%d||$+HOME.\\books\\inside.txt|%s|copy out|1|\n' $n "$dir"
    printf 'File Copy FI%d||%svictim.txt|$+HOME.\\books\\|copy in|1|\n' $n "$dir"
    printf 'File Rename FR%d||%svictim.txt|$+HOME.\\books\\moved%d.txt|move in|\n' $n "$dir" $n
    printf 'File Rename FO%d||$+HOME.\\books\\inside.txt|%smoved%d.txt|move out|\n' $n "$dir" $n
    printf 'Add Shelf customer|Evil%d|AS%d||%sshelf.lbs|||shelf||5%d||\n' $n $n "$dir" $n
    printf 'Edit Header customer|Manuals|EH%d||File|%sshelf.lbs|redirect||\n' $n "$dir"
    printf 'Search Add Entry SA%d||Manuals|1|%sentries.dat|search||\n' $n "$dir"
  done
  # Books whose file names leave their directory, then the deletion of one.
  printf 'Add Book customer|Manuals|AB1|||$+HOME.\\books\\|D|..\\..\\outside\\victim.txt|doc|ga|Climber|d|D-1|1|CD1|add|2||0||0|0|\n'
  printf 'Add Book customer|Manuals|AB2|||$+HOME.\\books\\|D|/etc/passwd|doc|ga|Absolute|d|D-2|1|CD1|add|3||0||0|0|\n'
  printf 'Add Book customer|Manuals|AB3|||$+HOME.\\books\\|D|X:\\victim.txt|doc|ga|Drive|d|D-3|1|CD1|add|4||0||0|0|\n'
  printf 'Delete Book customer|Manuals|DB1||$+HOME.\\books\\|..\\..\\outside\\victim.txt|Climber|delete|2||\n'
} > "$lif"
"$LXSTOOL" lif dump "$lif" > "$work/dump" 2>&1 || fail "the change file does not read: $(cat "$work/dump")"

for run in release package; do
  flag=(); [ "$run" = package ] && flag=(--preliminary)
  "$LXSTOOL" apply "${flag[@]}" "$lif" > "$work/out.$run" 2>"$work/err.$run"
  [ "$(snapshot)" = "$before" ] || { fail "$run run changed something outside the installation"; diff <(echo "$before") <(snapshot); }
  [ -e "$work/x" ] && fail "$run run wrote a file outside through the release ID"
  log="$home/data/.._.._x_pwn.log"
  [ -f "$log" ] || fail "$run run: the update log is not a file of the data directory"
  # Every escaping command failed with the message that says why; the
  # books were not added, so there is none to delete.
  refused=$(grep -c "lies outside the installation" "$log")
  [ "$refused" = 32 ] || fail "$run run: $refused commands refused as outside, want 32: $(cat "$log")"
  names=$(grep -c "leaves the directory of its entry" "$log")
  [ "$names" = 3 ] || fail "$run run: $names book file names refused, want 3: $(cat "$log")"
  rm -f "$log"
done
grep -q "secret" "$home/data/search.sqlite" 2>/dev/null && fail "an outside search data file was read"
grep -q "Evil" "$home/bin/libraxis.ini" && fail "a bookshelf with an outside data file was added"
grep -q "outside" "$home/bin/libraxis.ini" && fail "a data file name outside was recorded"
[ "$(cat "$home/books/inside.txt")" = inside ] || fail "the inside file changed"

# An administrator allows the outside directory: the same kind of copy now works.
printf '\n[HKEY_LOCAL_MACHINE\\Software\\Libraxis Documentation Services\\Libraxis]\n"ChangeFileRoots"="%s"\n' "$outside" >> "$work/registry"
printf 'lifdatafileversion 9\nREL0200|2026-12-02||Allowed|\nFile Copy OK1||$+HOME.\\books\\inside.txt|%s/sub|allowed|1|\n' "$outside" > "$work/allowed.lif"
expect 0 "$(printf 'commands 1\nskipped 0\nrejected 0\nfailed 0\napplied 1')" -- apply "$work/allowed.lif"
[ "$(cat "$outside/sub/inside.txt" 2>/dev/null)" = inside ] || fail "the copy into an allowed directory was not made"
finish

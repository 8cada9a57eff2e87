#!/usr/bin/env bash
# An installation stopped at any point resumes to the same library: a change
# file that mixes entry, bookshelf, category, search and file commands is
# applied by lxstool, which is killed at every rename and every unlink it
# makes in turn (strace injects SIGKILL there); lxstool apply is then run
# again, and the bookshelf and settings files, the identity file, the search
# tables and the files are compared with those of a run that was never
# stopped. The same after a full disk (a small file system).
. "$(dirname "$0")/lib.sh"

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
command -v strace >/dev/null || { echo "strace is missing (scripts/deps.sh installs it)"; exit 1; }
strace -qq -o /dev/null true 2>/dev/null || { echo "this machine does not let strace trace a process: the check is skipped"; exit 0; }
command -v sqlite3 >/dev/null || { echo "sqlite3 is missing (scripts/deps.sh installs it)"; exit 1; }
export ODBCINI="$work/no-odbc.ini" ODBCSYSINI="$work"

make_installation() { # DIR
  local home=$1
  mkdir -p "$home/bin" "$home/data" "$home/books"
  printf 'Version 9\n[Categories]\n1\t64\tService|Notes|255 0 0|\n[Manuals:Manual shelf]\n$+HOME.\\data\\manuals.lbs\n\n1\tactive\nD\t1\t$+HOME.\\books\\\n\n' > "$home/bin/libraxis.ini"
  printf 'lxbooksdatafile 9\n' > "$home/data/manuals.lbs"
  printf 'old' > "$home/books/old.txt"
  printf 'gone' > "$home/books/gone.txt"
  printf 'copied' > "$home/books/source.txt"
  printf '10 100 5 7 |alpha|\n11 200 6 8 |beta|\n' > "$home/data/entries.dat"
}

books() { # FIRST LAST: Add Book commands of the Guides group
  for n in $(seq "$1" "$2"); do
    printf 'Add Book customer|Manuals|B%d||Guides|$+HOME.\\books\\|D|b%d.inf|doc|ga|Book %d|d|D-%d|1|CD1|why|%d||0||0|0|\n' $n $n $n $n $((n + 1))
  done
}

lif="$work/mixed.lif"
{
  printf 'lifdatafileversion 9\nREL0500|2026-12-05||Mixed|\n'
  printf 'Add Category Extra|C2||2|Extra books|0|128|0||ga|why||\n'
  printf 'Add Group customer|Manuals|G1||||Guides|All guides|why|1||0||0|\n'
  books 1 12
  printf 'Search Add Entry S1||Manuals|2|$+HOME.\\data\\entries.dat|index||\n'
  printf 'File Copy F1||$+HOME.\\books\\source.txt|$+HOME.\\data|copy|1|\n'
  printf 'File Rename F2||$+HOME.\\books\\old.txt|$+HOME.\\books\\new.txt|rename|\n'
  printf 'Delete File customer|F3||$+HOME.\\books\\|gone.txt|delete|\n'
  printf 'Add Shelf customer|Tools|AS1||$+HOME.\\data\\tools.lbs|||tools||7||\n'
  books 13 24
  printf 'Delete Entry customer|Manuals|DE1||5|why||\n'
  printf 'Search Add Entry S2||Manuals|3|$+HOME.\\data\\entries.dat|again||\n'
  printf 'Add Book customer|Tools|T1|||$+HOME.\\books\\|D|t1.inf|doc|ga|Tool book|d|D-9|1|CD1|why|1||0||0|0|\n'
} > "$lif"
"$LXSTOOL" lif dump "$lif" > "$work/dump" 2>&1 || fail "the change file does not read: $(cat "$work/dump")"

# Everything a run leaves that must come out the same.
state() { # HOME
  local home=$1
  (cd "$home" && find . -path ./data/search.sqlite\* -prune -o -path ./data/REL0500.log -prune -o -type f -print | sort |
    while read -r f; do echo "== $f"; case $f in *.vid) sort "$f";; *) cat "$f";; esac; echo; done) | sed "s|$home|HOME|g"
  echo "== search tables"
  sqlite3 "$home/data/search.sqlite" 'SELECT * FROM SearchStrings ORDER BY Id; SELECT * FROM MapStringsToBooks ORDER BY StringID, Bookshelf, Book; SELECT * FROM AppliedSearchChanges ORDER BY ChangeID;'
}

apply_in() { # HOME [strace options...]
  local home=$1; shift
  if [ $# -gt 0 ]; then
    LIBRAXIS_HOME="$home" LIBRAXIS_REGISTRY="$home/registry" strace -f -qq -o /dev/null "$@" "$LXSTOOL" apply "$lif" >"$work/out" 2>"$work/err"
  else
    LIBRAXIS_HOME="$home" LIBRAXIS_REGISTRY="$home/registry" "$LXSTOOL" apply "$lif" >"$work/out" 2>"$work/err"
  fi
}

reference="$work/reference"
make_installation "$reference"
apply_in "$reference" || fail "the uninterrupted run failed: $(cat "$work/out" "$work/err")"
want=$(state "$reference")
grep -q "^applied 34$" "$work/out" || fail "the uninterrupted run did not apply everything: $(cat "$work/out")"

kills=0
for call in rename unlink unlinkat renameat renameat2; do
  n=1
  while :; do
    home="$work/run-$call-$n"
    rm -rf "$home"; make_installation "$home"
    apply_in "$home" -e trace=$call -e inject=$call:signal=KILL:when=$n; status=$?
    [ "$status" = 137 ] || { rm -rf "$home"; break; } # the run got past the last such call
    kills=$((kills + 1))
    recorded=no; [ -f "$home/data/Libraxis.run" ] && recorded=yes
    apply_in "$home" || fail "the run after a kill at $call #$n failed: $(cat "$work/out" "$work/err")"
    if [ "$recorded" = yes ]; then
      grep -q "was stopped before its end" "$work/err" || fail "the run after a kill at $call #$n did not say the last one was stopped"
    fi
    [ -e "$home/data/Libraxis.run" ] && fail "the record of the run is still there after a kill at $call #$n"
    ls -a "$home/data" | grep -q "lxstage\|lxpart\|journal" && fail "staged or partial files left after a kill at $call #$n"
    got=$(state "$home")
    [ "$got" = "$want" ] || { fail "killed at $call #$n: the library differs"; diff <(echo "$want") <(echo "$got") | head -20; }
    rm -rf "$home"
    n=$((n + 1))
  done
done
[ "$kills" -gt 20 ] || fail "only $kills places to stop the run were found"
echo "stopped at $kills places"

# A full disk: a small file system that the run fills at different levels.
# The reference is made on the same kind of file system (files on a RAM disk
# are not deleted: they are not local).
mnt="$work/small"
mkdir -p "$mnt"
if [ "$(id -u)" = 0 ] && mount -t tmpfs -o size=2m tmpfs "$mnt" 2>/dev/null; then
  make_installation "$mnt/reference"
  apply_in "$mnt/reference"
  want=$(state "$mnt/reference")
  rm -rf "$mnt/reference"
  free=$(($(stat -f -c '%a*%S' "$mnt") / 1024))
  for left in $(seq 2 6 116); do
    home="$mnt/home"
    rm -rf "$home"; make_installation "$home"
    # Leave about `left` KiB free.
    dd if=/dev/zero of="$mnt/filler" bs=1k count=$((free - left - 40)) status=none 2>/dev/null
    apply_in "$home"
    rm -f "$mnt/filler"
    apply_in "$home"
    got=$(state "$home")
    [ "$got" = "$want" ] || { fail "full disk with $left KiB left: the library differs"; diff <(echo "$want") <(echo "$got") | head -20; }
  done
  umount "$mnt"
else
  echo "no small file system could be mounted here: the full-disk part is skipped"
fi
finish

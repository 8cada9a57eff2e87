#!/usr/bin/env bash
# Several writers on one installation: two lxstool apply processes started
# together both keep everything they applied; a writer that finds the
# installation locked by another process waits for it, says who holds it,
# and gives up after --wait SECONDS with nothing changed; readers never wait.
. "$(dirname "$0")/lib.sh"

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
command -v python3 >/dev/null || { echo "python3 is missing: the check is skipped"; exit 0; }
export ODBCINI="$work/no-odbc.ini" ODBCSYSINI="$work"

make_installation() { # DIR
  local home=$1
  mkdir -p "$home/bin" "$home/data" "$home/books"
  printf 'Version 9\n[Categories]\n1\t64\tService|Notes|255 0 0|\n[Manuals:Manual shelf]\n$+HOME.\\data\\manuals.lbs\n\n1\tactive\nD\t1\t$+HOME.\\books\\\n\n' > "$home/bin/libraxis.ini"
  printf 'lxbooksdatafile 9\n' > "$home/data/manuals.lbs"
}

change_file() { # FILE RELEASE PREFIX: 120 books with change ids PREFIX1..PREFIX120
  local file=$1 release=$2 prefix=$3
  {
    printf 'lifdatafileversion 9\n%s|2026-12-18||%s|\n' "$release" "$release"
    for n in $(seq 1 120); do
      printf 'Add Book customer|Manuals|%s%d|||$+HOME.\\books\\|D|%s%d.inf|doc|ga|Book %s %d|d|D-%d|1|CD1|why|||0||0|0|\n' \
        "$prefix" $n "$prefix" $n "$prefix" $n $n
    done
  } > "$file"
}
change_file "$work/a.lif" RELA A
change_file "$work/b.lif" RELB B

# Two runs started together: each one's books and change ids are all kept.
for trial in 1 2 3; do
  home="$work/together-$trial"
  make_installation "$home"
  LIBRAXIS_HOME="$home" LIBRAXIS_REGISTRY="$home/registry" "$LXSTOOL" apply "$work/a.lif" >"$work/a.out" 2>"$work/a.err" &
  first=$!
  LIBRAXIS_HOME="$home" LIBRAXIS_REGISTRY="$home/registry" "$LXSTOOL" apply "$work/b.lif" >"$work/b.out" 2>"$work/b.err" &
  second=$!
  wait $first; a=$?
  wait $second; b=$?
  [ "$a" = 0 ] && [ "$b" = 0 ] || fail "trial $trial: the runs ended with $a and $b: $(cat "$work/a.err" "$work/b.err")"
  books=$(grep -c '\.inf|' "$home/data/manuals.lbs")
  [ "$books" = 240 ] || fail "trial $trial: the bookshelf holds $books books, not 240"
  ids=$(grep -cE '^[AB][0-9]+\|F\|$' "$home/data/Libraxis.vid")
  [ "$ids" = 240 ] || fail "trial $trial: the identity file records $ids change ids, not 240"
  if grep -q "is being changed by" "$work/a.err" "$work/b.err"; then
    grep -hq "lxstool apply $work/[ab].lif (process [0-9]* on .*, since [0-9-]* [0-9:]*)" "$work/a.err" "$work/b.err" ||
      fail "trial $trial: the waiting run does not name the holder: $(cat "$work/a.err" "$work/b.err")"
  fi
done

# Another process holds the lock (a record lock, as over NFS): a writer waits
# at most --wait SECONDS, names the holder, and changes nothing.
home="$work/held"
make_installation "$home"
export LIBRAXIS_HOME="$home" LIBRAXIS_REGISTRY="$home/registry"
python3 - "$home/data/Libraxis.lock" "$work/held.ready" <<'EOF' &
import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT, 0o666)
fcntl.lockf(fd, fcntl.LOCK_EX)
os.ftruncate(fd, 0)
os.write(fd, b"libraxis installation lock 1\nprogram=nightly\ncommand=index\npid=%d\nhost=indexer.example\nsince=2026-12-18 01:00:00\n" % os.getpid())
open(sys.argv[2], "w").close()
time.sleep(120)
EOF
holder=$!
for _ in $(seq 100); do [ -e "$work/held.ready" ] && break; sleep 0.1; done
before=$(cat "$home/data/manuals.lbs")
expect_err 1 '^error 10004: The installation is being changed by another program, so nothing was changed' -- apply --wait 1 "$work/a.lif"
grep -q "is being changed by nightly index (process $holder on indexer.example, since 2026-12-18 01:00:00)" "$work/stderr" ||
  fail "the waiting writer does not name the holder: $(cat "$work/stderr")"
grep -q "was still being changed by nightly index .* after 1 seconds, so nothing was changed" "$work/stderr" ||
  fail "the writer does not say why it gave up: $(cat "$work/stderr")"
[ "$(cat "$home/data/manuals.lbs")" = "$before" ] || fail "the bookshelf changed while another writer held the lock"
[ -e "$home/data/Libraxis.vid" ] && fail "the identity file was written while another writer held the lock"
expect_err 1 '^error 10004: ' -- index --wait 0
expect_err 1 '^error 10004: ' -- change-container --wait 0 Manuals "$work/elsewhere"
# Readers do not wait for it.
expect 0 "" -- search 'nothing*'
expect_err 2 'usage: lxstool apply \[--wait SECONDS\] \[--preliminary\] CHANGEFILE' -- apply --wait soon "$work/a.lif"
kill $holder 2>/dev/null; wait $holder 2>/dev/null
# Once it is free the same command goes through.
expect 0 "$(printf 'commands 120\nskipped 0\nrejected 0\nfailed 0\napplied 120')" -- apply --wait 1 "$work/a.lif"
finish

#!/usr/bin/env bash
# Files that are not regular files. Inputs that never end (a FIFO, /dev/zero)
# or are far too large are refused at once with the format's error; outputs
# that are a FIFO or lead to the process's standard output are written
# through, a symbolic link is followed and stays a link, a directory is
# refused. Nothing here touches the machine's own /dev entries: the links and
# FIFOs live in the temporary directory, and /dev/zero is only read.
. "$(dirname "$0")/lib.sh"

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# refused PATTERN -- ARGS...: exit status 1 and an error line matching PATTERN.
# A command that waits is ended after 10 seconds, so a regression fails
# instead of hanging the test run.
refused() {
  local pattern=$1; shift 2
  timeout 10 "$LXSTOOL" "$@" </dev/null >"$work/stdout" 2>"$work/stderr"; local rc=$?
  if [ "$rc" != 1 ] || ! grep -qE -- "$pattern" "$work/stderr"; then
    fail "lxstool $*"; echo "  status $rc (want 1)"; echo "  stderr: $(head -c 300 "$work/stderr")"
    echo "  want pattern: $pattern"
  fi
}

# One valid input per format that lxstool normalizes, and the error codes of
# its reader and of its writer.
printf 'lxbooksdatafile 9\nB\t1\t0\t0\ta.inf|A|d|||||16\t0\t0\t0\t-1\t0\t1\t0\t\nE\n' > "$work/in.lbs"
printf 'Version 9\n[Categories]\n1\t64\tService|Notes|255 0 0|\n' > "$work/in.ini"
printf 'lifdatafileversion 9\nR1|2026-12-01||First|\n* a comment\n' > "$work/in.lif"
printf 'lxsviewvidfile\t5\nOK\nABC0200\n[DLS]\nABC0200|01/02/03|$+ABC.||||\n\n[Packages]\n\n[CHANGE_IDS]\n' > "$work/in.vid"
printf 'lxsviewreleasefile\t9\nABC0300|d|ABC0200|U|F|Release 3|L|V||\n' > "$work/in.chg"
printf 'favoritesfile\t1\n[Favorites]\n3|17|0|Guide|Manuals|Installation Guide|\n' > "$work/in.fav"
# command  input  read-error  write-error
formats=(
  "bookshelf in.lbs 400 402"
  "settings in.ini 601 602"
  "lif in.lif 500 502"
  "vid in.vid 201 202"
  "release in.chg 301 302"
  "favorites in.fav 801 802"
)

# --- inputs ---------------------------------------------------------------
mkfifo "$work/fifo"
for input in "$work/fifo" /dev/zero; do
  for format in "${formats[@]}"; do
    read -r command _ readError _ <<<"$format"
    refused "^error $readError: " -- "$command" normalize "$input" "$work/never"
  done
  refused "^error 500: " -- lif dump "$input"
  refused "^error 400: " -- bookshelf tree "$input"
done
[ ! -e "$work/never" ] || fail "a refused input was written"

# Sparse files one byte over each format's limit are refused before they are read.
huge() { truncate -s $(($2 * 1024 * 1024 + 1)) "$work/$1"; }
huge huge.lbs 256; huge huge.ini 16; huge huge.lif 64; huge huge.fav 16; huge huge.vid 64; huge huge.chg 16
refused "^error 400: " -- bookshelf tree "$work/huge.lbs"
refused "^error 601: " -- settings normalize "$work/huge.ini" "$work/never"
refused "^error 500: " -- lif dump "$work/huge.lif"
refused "^error 801: " -- favorites normalize "$work/huge.fav" "$work/never"
refused "^error 201: " -- vid normalize "$work/huge.vid" "$work/never"
refused "^error 301: " -- release normalize "$work/huge.chg" "$work/never"

# apply reads the change file, the settings file and the identity file of the installation.
home="$work/install"
mkdir -p "$home/bin" "$home/data"
printf 'Version 9\n[Categories]\n' > "$home/bin/libraxis.ini"
export LIBRAXIS_HOME="$home" LIBRAXIS_REGISTRY="$work/registry"
for input in "$work/fifo" /dev/zero "$work/huge.lif"; do
  refused "^error 500: " -- apply "$input"
done
rm -f "$home/data/Libraxis.vid"; mkfifo "$home/data/Libraxis.vid"
refused "^error 201: " -- apply "$work/in.lif"
rm "$home/data/Libraxis.vid"
mv "$home/bin/libraxis.ini" "$home/bin/settings.txt"
mkfifo "$home/bin/libraxis.ini"
refused "^error 601: " -- apply "$work/in.lif"
unset LIBRAXIS_HOME

# --- outputs --------------------------------------------------------------
for format in "${formats[@]}"; do
  read -r command input _ writeError <<<"$format"
  expect 0 "" -- "$command" normalize "$work/$input" "$work/regular.out"

  # A FIFO gets the output through it; it stays a FIFO.
  rm -f "$work/out.fifo" "$work/received"; mkfifo "$work/out.fifo"
  timeout 10 cat "$work/out.fifo" > "$work/received" &
  reader=$!
  expect 0 "" -- "$command" normalize "$work/$input" "$work/out.fifo"
  wait "$reader" || fail "$command: the FIFO's reader did not get the end of the output"
  [ -p "$work/out.fifo" ] || fail "$command: the FIFO was replaced"
  cmp -s "$work/received" "$work/regular.out" || fail "$command: the FIFO's reader got other bytes"

  # A link to the process's standard output, as /dev/stdout is: the output is printed.
  ln -sfn /proc/self/fd/1 "$work/stdout.link"
  expect 0 "$(cat "$work/regular.out")" -- "$command" normalize "$work/$input" "$work/stdout.link"
  [ -L "$work/stdout.link" ] || fail "$command: the link to standard output was replaced"

  # A link to a file: the file gets the output, the link stays a link.
  printf 'old' > "$work/target"; ln -sfn target "$work/file.link"
  expect 0 "" -- "$command" normalize "$work/$input" "$work/file.link"
  [ -L "$work/file.link" ] || fail "$command: the link was replaced"
  cmp -s "$work/target" "$work/regular.out" || fail "$command: the link's target did not get the output"

  # A directory is refused and stays as it was.
  mkdir -p "$work/out.dir"
  refused "^error $writeError: " -- "$command" normalize "$work/$input" "$work/out.dir"
  [ -d "$work/out.dir" ] && [ -z "$(ls -A "$work/out.dir")" ] || fail "$command: the directory was changed"
done
finish

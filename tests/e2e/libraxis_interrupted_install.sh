#!/usr/bin/env bash
# libraxis N stopped at any point of a medium of two releases: killed at each
# rename and each unlink it makes in turn (strace injects SIGKILL there), then
# run again, it finishes the installation and ends with the files of a run
# that was never stopped (the settings file, the identity file, the installed
# release description and the bookshelves), and no record of a run in
# progress is left.
. "$(dirname "$0")/lib.sh"
: "${LIBRAXIS:?LIBRAXIS must name the libraxis binary}"

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
command -v strace >/dev/null || { echo "strace is missing (scripts/deps.sh installs it)"; exit 1; }
strace -qq -o /dev/null true 2>/dev/null || { echo "this machine does not let strace trace a process: the check is skipped"; exit 0; }
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM # the test command sets the offscreen platform
export ODBCINI="$work/no-odbc.ini" ODBCSYSINI="$work"

fixtures() { # DIR
  rm -rf "$1"
  "$(dirname "$0")/../fixtures/install/make-fixtures.sh" "$1" >/dev/null
}

install_in() { # DIR [strace options...]
  local dir=$1; shift
  local env=(env LIBRAXIS_HOME="$dir/install" LIBRAXIS_REGISTRY="$dir/registry" LIBRAXIS_CDROM="$dir/cd"
    LIBRAXIS_CDROM_LABEL=LIBRAXIS_R2)
  if [ $# -gt 0 ]; then
    "${env[@]}" strace -f -qq -o /dev/null "$@" "$LIBRAXIS" N >"$work/out" 2>"$work/err"
  else
    "${env[@]}" "$LIBRAXIS" N >"$work/out" 2>"$work/err"
  fi
}

# What an installation leaves that must come out the same (the update logs
# of a run carried on say so, and are left out).
state() { # INSTALLATION
  (cd "$1" && find . -name '*.log' -prune -o -type f -print | sort |
    while read -r f; do echo "== $f"; case $f in *.vid) sort "$f";; *) tr -d '\000' < "$f";; esac; echo; done) | sed "s|$1|HOME|g"
}

fixtures "$work/reference"
install_in "$work/reference" || fail "the uninterrupted installation failed: $(cat "$work/err")"
want=$(state "$work/reference/install")
grep -q '^ABC0300|' "$work/reference/install/data/Libraxis.vid" || fail "the reference did not install release 3"

kills=0
for call in rename renameat renameat2 unlink unlinkat; do
  n=1
  while :; do
    dir="$work/run-$call-$n"
    fixtures "$dir"
    install_in "$dir" -e trace=$call -e inject=$call:signal=KILL:when=$n; status=$?
    [ "$status" = 137 ] || { rm -rf "$dir"; break; } # the run got past the last such call
    kills=$((kills + 1))
    recorded=no; [ -e "$dir/install/data/Libraxis.run" ] && recorded=yes
    install_in "$dir"; status=$?
    if [ "$recorded" = yes ]; then
      [ "$status" = 0 ] || fail "the run after a kill at $call #$n ended with $status: $(cat "$work/err")"
      grep -q "was stopped before its end. It is carried on now" "$work/err" ||
        fail "the run after a kill at $call #$n did not say it carries the last one on"
    else
      # Stopped before the installation began, or after it had ended: the run
      # again installs it, or finds it installed.
      [ "$status" = 0 ] || grep -q "same as or newer than version" "$work/err" ||
        fail "the run after a kill at $call #$n ended with $status: $(cat "$work/err")"
    fi
    [ -e "$dir/install/data/Libraxis.run" ] && fail "the record of the run is still there after a kill at $call #$n"
    got=$(state "$dir/install")
    [ "$got" = "$want" ] || { fail "killed at $call #$n: the installation differs"; diff <(echo "$want") <(echo "$got") | head -20; }
    rm -rf "$dir"
    n=$((n + 1))
  done
done
[ "$kills" -gt 5 ] || fail "only $kills places to stop the installation were found"
echo "stopped at $kills places"

finish

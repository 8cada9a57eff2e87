#!/usr/bin/env bash
# libraxis in the modes without a window: no display needed, exit statuses,
# and the CD label run.
. "$(dirname "$0")/lib.sh"
: "${LIBRAXIS:?LIBRAXIS must name the libraxis binary}"

home="$work/install"
mkdir -p "$home/bin" "$home/data"
printf 'Version 9\r\n[Categories]\r\n' > "$home/bin/libraxis.ini"
export LIBRAXIS_HOME="$home" LIBRAXIS_REGISTRY="$work/registry"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM # the test command sets the offscreen platform

run() { "$LIBRAXIS" "$@" >"$work/out" 2>"$work/err"; echo $? >"$work/rc"; }
check() { # STATUS PATTERN DESCRIPTION
  if [ "$(cat "$work/rc")" != "$1" ] || { [ -n "$2" ] && ! grep -qE -- "$2" "$work/err"; }; then
    echo "FAIL: $3 (status $(cat "$work/rc"), want $1)"; cat "$work/err"; failures=$((failures + 1))
  fi
}

# N: start-up runs to the release installation; without an identity file or
# the program's bookshelf there is nothing to install over.
run N secret
check 1 "No installation of Libraxis was found" "unattended run"
# A first start has no passwords yet: they are reset, and the run stays unattended.
grep -q "reset to the installation's defaults" "$work/err" || { echo "FAIL: no password reset message"; failures=$((failures + 1)); }

# P without its list file falls back to an interactive start, which needs a display.
run P
check 2 "main window needs a display" "package run without list"

# C with a label file: the label goes into the identity file, and the run ends quietly.
printf 'DISC-77\r\n' > "$home/data/Libraxis.cid"
run C
check 0 "" "CD label run"
[ ! -e "$home/data/Libraxis.cid" ] || { echo "FAIL: the label file was kept"; failures=$((failures + 1)); }

# A broken settings file is reported, and the run goes on.
printf 'Version 12\n' > "$home/bin/libraxis.ini"
run N
check 1 "newer version" "settings file too new"
finish

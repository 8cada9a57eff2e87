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
# the program's bookshelf there is nothing to install over. A first start has
# no passwords yet: they begin as the defaults without a word, so the error
# is all that standard error says.
run N secret
check 1 "No installation of Libraxis was found" "unattended run"
[ "$(cat "$work/err")" = "Libraxis (error): No installation of Libraxis was found: the installation identity file is missing. Install the customer library from CD first." ] ||
  { echo "FAIL: a first start said more than its error:"; cat "$work/err"; failures=$((failures + 1)); }
[ ! -s "$work/out" ] || { echo "FAIL: the unattended run wrote to standard output"; failures=$((failures + 1)); }

# Passwords that exist in part were lost: they are reset with a warning, and
# the run stays unattended.
key='HKEY_LOCAL_MACHINE\Software\Libraxis Documentation Services\Libraxis'
printf 'Windows Registry Editor Version 5.00\n\n[%s]\n"AdminPassword"="$argon2id$v=19$m=8,t=1,p=1$AAAAAAAAAAAAAAAAAAAAAA$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"\n' "$key" >"$work/registry"
run N secret
check 1 "No installation of Libraxis was found" "unattended run after lost passwords"
grep -q "reset to the installation's defaults" "$work/err" || { echo "FAIL: no password reset message"; failures=$((failures + 1)); }
rm -f "$work/registry"

# P without its list file falls back to an interactive start, which needs a display.
run P
check 2 "main window needs a display" "package run without list"

# C with a label file: the label goes into the identity file, and the run ends quietly.
printf 'DISC-77\r\n' > "$home/data/Libraxis.cid"
run C
[ "$(cat "$work/rc")" = 0 ] && [ ! -s "$work/err" ] ||
  { echo "FAIL: CD label run (status $(cat "$work/rc"), want 0 and nothing said)"; cat "$work/err"; failures=$((failures + 1)); }
[ ! -e "$home/data/Libraxis.cid" ] || { echo "FAIL: the label file was kept"; failures=$((failures + 1)); }
# Like every run at its end, it keeps the registry settings it read.
rm -f "$work/registry"
run C
grep -q "\"AppBasePath\"=\"$home\"" "$work/registry" ||
  { echo "FAIL: the CD label run did not save the registry settings: $(cat "$work/registry" 2>&1)"; failures=$((failures + 1)); }

# A broken settings file is reported, and the run goes on.
printf 'Version 12\n' > "$home/bin/libraxis.ini"
run N
check 1 "newer version" "settings file too new"
finish

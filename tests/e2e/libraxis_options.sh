#!/usr/bin/env bash
# libraxis --help and --version: answered on standard output with status 0,
# without a display and without reading an installation.
. "$(dirname "$0")/lib.sh"
: "${LIBRAXIS:?LIBRAXIS must name the libraxis binary}"
root=$(cd "$(dirname "$0")/../.." && pwd)
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export LIBRAXIS_HOME="$work/nowhere" LIBRAXIS_REGISTRY="$work/registry"

version=$(sed -n 's/^project(Libraxis VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
program=$("$LXSTOOL" branding | sed -n 's/^PROGRAMNAME\t//p')

check() { # DESCRIPTION STATUS EXPECTED-STDOUT-FIRST-LINE EXPECTED-LINES
  local description=$1 status=$2 first=$3 lines=$4
  if [ "$(cat "$work/rc")" != "$status" ] || [ "$(head -n 1 "$work/out")" != "$first" ] ||
    [ "$(wc -l <"$work/out")" != "$lines" ] || [ -s "$work/err" ]; then
    echo "FAIL: $description (status $(cat "$work/rc"), want $status)"
    echo "  stdout: $(head -n 3 "$work/out")"; echo "  want:   $first ($lines lines)"
    echo "  stderr: $(cat "$work/err")"
    failures=$((failures + 1))
  fi
}
run() { "$LIBRAXIS" "$@" >"$work/out" 2>"$work/err"; echo $? >"$work/rc"; }

run --version
check "--version" 0 "$program $version" 1
run --help
check "--help" 0 "Usage: libraxis [MODE [ARGUMENTS]]" "$(wc -l < <("$LIBRAXIS" -h))"
for word in LIBRAXIS_HOME LIBRAXIS_REGISTRY LIBRAXIS_CDROM "P LISTFILE"; do
  grep -qF -- "$word" "$work/out" || { echo "FAIL: --help does not mention $word"; failures=$((failures + 1)); }
done
run --man
check "--man" 0 ".TH LIBRAXIS 1 \"\" \"libraxis $version\" \"User Commands\"" "$(wc -l <"$work/out")"
run -h
check "-h" 0 "Usage: libraxis [MODE [ARGUMENTS]]" "$(wc -l <"$work/out")"
# Nothing of an installation or the registry was touched.
[ ! -e "$work/registry" ] && [ ! -e "$work/nowhere" ] || { echo "FAIL: an option touched the installation"; failures=$((failures + 1)); }

# Any other argument still needs a display for the window.
run --helpful
[ "$(cat "$work/rc")" = 2 ] && grep -q "needs a display" "$work/err" ||
  { echo "FAIL: --helpful (status $(cat "$work/rc"))"; failures=$((failures + 1)); }
finish

#!/usr/bin/env bash
# Installs the Debian package, checks the installed program, and removes it:
#   tests/package/check.sh PACKAGE.deb
# Needs root and apt-get. The installed programs must find their data from
# their own place, install a release unattended, and go without a trace.
set -euo pipefail
package=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
cleanup() { apt-get remove -y -qq libraxis >/dev/null 2>&1 || true; rm -rf "$work"; }
trap cleanup EXIT
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 LANGUAGE=
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

apt-get install -y -qq "$package" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "the package does not install"; exit 1; }
version=$(sed -n 's/^project(Libraxis VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")

[ "$(libraxis --version)" = "Libraxis $version" ] || fail "libraxis --version: $(libraxis --version)"
[ "$(lxstool text 10011)" = Administrator ] || fail "lxstool text 10011: $(lxstool text 10011)"
[ "$(LC_ALL=de_DE.UTF-8 lxstool text 10208)" = Titel ] || fail "no German text: $(LC_ALL=de_DE.UTF-8 lxstool text 10208)"
[ "$(cat /usr/share/libraxis/library-home)" = /var/lib/libraxis ] || fail "library home: $(cat /usr/share/libraxis/library-home)"
for file in /usr/share/applications/libraxis.desktop /usr/share/metainfo/io.github.libraxis.Libraxis.metainfo.xml \
  /usr/share/mime/packages/libraxis.xml /usr/share/icons/hicolor/scalable/apps/libraxis.svg \
  /usr/share/icons/hicolor/48x48/apps/libraxis.png /usr/share/libraxis/guide/user-guide.md \
  /usr/share/libraxis/translations/de.txt /usr/share/bash-completion/completions/lxstool; do
  [ -s "$file" ] || fail "not installed: $file"
done
component=$(ls /usr/lib/*/libraxis/liblxsearch.so /usr/lib/libraxis/liblxsearch.so 2>/dev/null || true)
[ -n "$component" ] || fail "the search component is not installed"
# A minimal system may tell dpkg to leave man pages out; then there are none to read.
if ! grep -rqs 'path-exclude.*/usr/share/man' /etc/dpkg/dpkg.cfg.d/; then
  man -w lxstool >/dev/null 2>&1 && man -w libraxis >/dev/null 2>&1 || fail "man pages not found"
  MANWIDTH=80 man -P cat lxstool 2>"$work/man.err" | grep -q "lxstool COMMAND" || fail "man lxstool: $(cat "$work/man.err")"
fi
# The shared MIME database knows the package archives.
grep -q "application/x-libraxis-package" /usr/share/mime/globs2 || fail "the file types were not registered"

# The unattended install of the test medium, by the installed programs.
LXSTOOL=/usr/bin/lxstool "$root/tests/fixtures/install/make-fixtures.sh" "$work/fx" >/dev/null
home="$work/fx/install"
LIBRAXIS_HOME="$home" LIBRAXIS_REGISTRY="$work/registry" LIBRAXIS_CDROM="$work/fx/cd" LIBRAXIS_CDROM_LABEL=LIBRAXIS_R2 \
  libraxis N >"$work/out" 2>"$work/err" || fail "libraxis N: status $?; $(cat "$work/err")"
[ "$(sed -n 3p "$home/data/Libraxis.vid")" = ABC0300 ] || fail "current release after install: $(sed -n 3p "$home/data/Libraxis.vid")"
# Without LIBRAXIS_HOME the installed program uses the library home, not /usr.
LIBRAXIS_REGISTRY="$work/registry2" libraxis N >"$work/out" 2>"$work/err" && fail "an install into an empty library home succeeded"
grep -q "installation identity file is missing" "$work/err" || fail "no library home message: $(cat "$work/err")"
[ ! -e /usr/bin/libraxis.ini ] || fail "the program wrote its settings next to itself"

apt-get remove -y -qq libraxis >"$work/apt.log" 2>&1 || fail "the package does not remove: $(cat "$work/apt.log")"
for file in /usr/bin/libraxis /usr/bin/lxstool /usr/share/libraxis /usr/share/applications/libraxis.desktop; do
  [ ! -e "$file" ] || fail "left behind after removal: $file"
done
[ "$failures" = 0 ] && echo "package check passed" || { echo "$failures package check(s) failed"; exit 1; }

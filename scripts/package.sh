#!/usr/bin/env bash
# Builds the Debian package of Libraxis and checks it with lintian.
#   scripts/package.sh [BUILD-DIR]     (default: build-package/)
# Prints the path of the package. Installs what it needs (scripts/deps.sh) when run as root.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build-package}
"$root/scripts/deps.sh" >&2
"$root/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DLIBRAXIS_TESTS=OFF -DLIBRAXIS_BENCH=OFF >&2
rm -f "$dir"/libraxis_*.deb
(cd "$dir" && cpack -G DEB >&2)
package=$(ls "$dir"/libraxis_*.deb)
# Errors fail the build; warnings are shown.
lintian --fail-on error "$package" >&2
echo "$package"

#!/usr/bin/env bash
# Sets up, builds and runs Libraxis. Arguments are passed to the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ $# -eq 0 ]; then set -- help; fi
exec "$root/build/src/tools/lxstool" "$@"

#!/usr/bin/env bash
# Sets up, builds and runs Libraxis. Arguments are passed to the program.
# Without LIBRAXIS_HOME the program runs on a per-user copy of the sample
# installation, made on the first run in $XDG_DATA_HOME/libraxis/sample.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ -z "${LIBRAXIS_HOME:-}" ]; then
  sample="${XDG_DATA_HOME:-$HOME/.local/share}/libraxis/sample"
  if [ ! -f "$sample/bin/libraxis.ini" ]; then
    rm -rf "$sample.new"
    "$root/sample/make-sample.sh" "$sample.new" "$root/build/src/tools/lxstool"
    rm -rf "$sample"
    mv "$sample.new" "$sample"
  fi
  export LIBRAXIS_HOME="$sample"
fi
exec "$root/build/src/startup/libraxis" "$@"

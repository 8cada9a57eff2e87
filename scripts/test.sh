#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build, then a clang build with
# AddressSanitizer and UndefinedBehaviorSanitizer that runs the tests again and
# briefly runs each fuzz target. Any failure or sanitizer report fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
jobs=$(nproc)

# The search database tests run on the embedded SQLite file and on a
# throw-away PostgreSQL server reached through ODBC; the server goes with the run.
pg_env=$("$root/scripts/pg-test-server.sh" start)
eval "$pg_env"
trap '"$root/scripts/pg-test-server.sh" stop "$LIBRAXIS_TEST_PG_DIR"' EXIT

echo "== normal build"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

echo "== sanitizer build (clang, ASan + UBSan, fuzz targets)"
"$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DLIBRAXIS_SANITIZE=ON -DLIBRAXIS_FUZZ=ON
ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs"

echo "== fuzz targets (short runs)"
"$root/fuzz/run-all.sh" "$root/build-asan/fuzz" "${LIBRAXIS_FUZZ_SECONDS:-20}"
echo "== Debian package (built, checked by lintian, installed, tried, removed)"
if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
  package=$("$root/scripts/package.sh" "$root/build-package")
  "$root/tests/package/check.sh" "$package"
else
  echo "skipped: installing a package needs root and apt-get"
fi
echo "All tests passed."

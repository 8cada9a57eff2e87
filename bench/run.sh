#!/usr/bin/env bash
# Builds the benchmarks in a Release tree and runs them.
#   bench/run.sh [GOOGLE BENCHMARK OPTIONS...]          the core's benchmarks
#   bench/run.sh window [GOOGLE BENCHMARK OPTIONS...]   the main window's (offscreen)
# glibc is told to keep freed memory instead of returning it to the system:
# on virtual machines a page fault costs microseconds, and re-faulting the
# same memory on every iteration would measure the hypervisor, not the code.
# The tunables apply to the I/O floors and to the code alike.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" "$root/build-bench" -DCMAKE_BUILD_TYPE=Release -DLIBRAXIS_TESTS=OFF
export GLIBC_TUNABLES=glibc.malloc.trim_threshold=4294967295:glibc.malloc.mmap_threshold=33554432:glibc.malloc.top_pad=268435456
program=libraxis_bench
if [ "${1:-}" = window ]; then
  program=libraxis_ui_bench
  shift
fi
exec "$root/build-bench/bench/$program" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@"

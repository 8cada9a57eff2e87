# Helpers for the end-to-end checks: each check runs lxstool and compares its
# standard output, standard error and exit status with what is expected.
set -u
: "${LXSTOOL:?LXSTOOL must name the lxstool binary}"
failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# expect STATUS STDOUT -- ARGS...: exact standard output and exit status.
expect() {
  local status=$1 out=$2; shift 3
  local got
  got=$("$LXSTOOL" "$@" 2>"$work/stderr"); local rc=$?
  if [ "$rc" != "$status" ] || [ "$got" != "$out" ]; then
    echo "FAIL: lxstool $*"; echo "  status $rc (want $status)"
    echo "  stdout: $got"; echo "  want:   $out"; echo "  stderr: $(cat "$work/stderr")"
    failures=$((failures + 1))
  fi
}

# expect_err STATUS STDERR_PATTERN -- ARGS...: exit status and a grep pattern on standard error.
expect_err() {
  local status=$1 pattern=$2; shift 3
  "$LXSTOOL" "$@" >"$work/stdout" 2>"$work/stderr"; local rc=$?
  if [ "$rc" != "$status" ] || ! grep -qE -- "$pattern" "$work/stderr"; then
    echo "FAIL: lxstool $*"; echo "  status $rc (want $status)"
    echo "  stderr: $(cat "$work/stderr")"; echo "  want pattern: $pattern"
    failures=$((failures + 1))
  fi
}

finish() {
  if [ "$failures" -ne 0 ]; then echo "$failures check(s) failed"; exit 1; fi
  echo "all checks passed"
}

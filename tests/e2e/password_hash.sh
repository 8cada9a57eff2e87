#!/usr/bin/env bash
# lxstool password-hash: the stored form of a password read from standard
# input, for the installation's DefaultPasswords. That such a hash logs in is
# checked by the unit tests of the access control.
. "$(dirname "$0")/lib.sh"

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# hash INPUT: runs the command with INPUT on standard input; sets $out and $rc.
hash() {
  out=$(printf '%s' "$1" | "$LXSTOOL" password-hash 2>"$work/stderr"); rc=$?
}

hash $'maint pass\n'
[ "$rc" = 0 ] || fail "password-hash exited with $rc: $(cat "$work/stderr")"
case "$out" in
  '$argon2'*) ;;
  *) fail "password-hash printed '$out', not a hash" ;;
esac
[ "$(printf '%s\n' "$out" | wc -l)" = 1 ] || fail "password-hash printed more than one line"
first=$out

# Salted: the same password hashes differently each time.
hash $'maint pass\n'
[ "$rc" = 0 ] && [ "$out" != "$first" ] || fail "two hashes of one password are equal (or failed: $rc)"

# A line ended by CRLF, and a last line without its line feed, are read whole.
hash $'maint pass\r\n'
[ "$rc" = 0 ] && [[ "$out" == '$argon2'* ]] || fail "CRLF input: status $rc, output '$out'"
hash 'maint pass'
[ "$rc" = 0 ] && [[ "$out" == '$argon2'* ]] || fail "input without line feed: status $rc, output '$out'"

# An empty password would let an empty entry in; it is refused.
for input in '' $'\n' $'\r\n'; do
  hash "$input"
  [ "$rc" = 1 ] && [ -z "$out" ] && grep -q "empty" "$work/stderr" || fail "empty password: status $rc, output '$out'"
done

expect_err 2 "usage: lxstool password-hash" -- password-hash extra
finish

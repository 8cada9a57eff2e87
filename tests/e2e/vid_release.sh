#!/usr/bin/env bash
# lxstool vid normalize / release normalize: identity files and release
# description files made by printf, normalized to the current layout; damaged
# files, failed writes and usage errors.
. "$(dirname "$0")/lib.sh"

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# same FILE EXPECTED-FILE: byte-for-byte comparison.
same() { cmp -s "$1" "$2" || { fail "$1 differs from $2"; diff <(od -c "$1") <(od -c "$2") | head -20; }; }

# --- identity files -------------------------------------------------------
printf 'lxsviewvidfile\t5\nOK\nABC0200\n[DLS]\nABC0200|01/02/03|$+ABC.|ABC_CD|LBL-1|SITE9|\nXYZ0100|04/05/06|$+XYZ.||||\n\n[Packages]\nPKG001|07/08/09|ABC0200|\n\n[CHANGE_IDS]\nABC0100-001|F|\nPKG001-001|I|\n' >"$work/v5.vid"
expect 0 "" -- vid normalize "$work/v5.vid" "$work/v5.out"
same "$work/v5.out" "$work/v5.vid"

# CRLF line ends read as LF; the output has LF.
sed 's/$/\r/' "$work/v5.vid" >"$work/v5-crlf.vid"
expect 0 "" -- vid normalize "$work/v5-crlf.vid" "$work/v5-crlf.out"
same "$work/v5-crlf.out" "$work/v5.vid"

# Older versions: missing fields stay empty, the output is version 5.
printf 'lxsviewvidfile\t1\nABC0100|01/02/99|x|\nInstalled\nC1\nC2\n' >"$work/v1.vid"
printf 'lxsviewvidfile\t5\nInstalled\nABC0100\n[DLS]\nABC0100|01/02/99|||||\n\n[Packages]\n\n[CHANGE_IDS]\nC1|F|\nC2|F|\n' >"$work/v1.want"
printf 'lxsviewvidfile\t2\nOK\nA1\n[DLS]\nA1|d|$+A1 .|VOL|\n\n[CHANGE_IDS]\nC1\nC2\n' >"$work/v2.vid"
printf 'lxsviewvidfile\t5\nOK\nA1\n[DLS]\nA1|d|$+A1 .|VOL|||\n\n[Packages]\n\n[CHANGE_IDS]\nC1|F|\nC2|F|\n' >"$work/v2.want"
printf 'lxsviewvidfile\t3\nOK\nA1\n[DLS]\nA1|d|m|VOL|\n\n[CHANGE_IDS]\nC1|i|\nC2|F|\n' >"$work/v3.vid"
printf 'lxsviewvidfile\t5\nOK\nA1\n[DLS]\nA1|d|m|VOL|||\n\n[Packages]\n\n[CHANGE_IDS]\nC1|I|\nC2|F|\n' >"$work/v3.want"
printf 'lxsviewvidfile\t4\nOK\nA1\n[DLS]\nA1|d|m|VOL|S1|\n\n[Packages]\nP1|d|A1|\n\n[CHANGE_IDS]\nC1|F|\n' >"$work/v4.vid"
printf 'lxsviewvidfile\t5\nOK\nA1\n[DLS]\nA1|d|m|VOL||S1|\n\n[Packages]\nP1|d|A1|\n\n[CHANGE_IDS]\nC1|F|\n' >"$work/v4.want"
for v in 1 2 3 4; do
  expect 0 "" -- vid normalize "$work/v$v.vid" "$work/v$v.out"
  same "$work/v$v.out" "$work/v$v.want"
done

printf 'lxsviewbookfile\t5\n' >"$work/sig.vid"
expect_err 1 "^error 200: " -- vid normalize "$work/sig.vid" "$work/x.vid"
printf 'lxsviewvidfile\t2\nOK\nA1\n[DLS]\nA1|d|m|VOL|\n' >"$work/nochangeids.vid"
expect_err 1 "^error 201: " -- vid normalize "$work/nochangeids.vid" "$work/x.vid"
printf 'lxsviewvidfile\t6\nOK\nA1\n[DLS]\n' >"$work/v6.vid"
expect_err 1 "^error 203: " -- vid normalize "$work/v6.vid" "$work/x.vid"
expect_err 1 "^error 10003: .*$work/missing.vid" -- vid normalize "$work/missing.vid" "$work/x.vid"
[ ! -e "$work/x.vid" ] || fail "a refused identity file wrote an output"
printf 'plain' >"$work/plain"
expect_err 1 "^error 202: " -- vid normalize "$work/v5.vid" "$work/plain/out.vid"

# A write that fails part-way (file size limit, as on a full disk) leaves the
# previous output whole.
{ printf 'lxsviewvidfile\t5\nOK\nA\n[DLS]\n\n[Packages]\n\n[CHANGE_IDS]\n'; seq -f 'CHANGE-%06g|F|' 1 20000; } >"$work/big.vid"
cp "$work/v5.vid" "$work/keep.vid"
( trap '' XFSZ; ulimit -f 8; "$LXSTOOL" vid normalize "$work/big.vid" "$work/keep.vid" ) 2>"$work/stderr"
rc=$?
[ "$rc" = 1 ] && grep -q '^error 202: ' "$work/stderr" || fail "failed vid write: status $rc, stderr $(cat "$work/stderr")"
same "$work/keep.vid" "$work/v5.vid"

expect_err 2 "usage: lxstool vid normalize IN OUT" -- vid
expect_err 2 "usage: lxstool vid normalize IN OUT" -- vid normalize "$work/v5.vid"
expect_err 2 "usage: lxstool vid normalize IN OUT" -- vid dump "$work/v5.vid" "$work/x.vid"

# --- release description files --------------------------------------------
printf 'lxsviewreleasefile\t9\nABC0200|2003-02-01|ABC0100|ABC0200U|ABC0200F|Library 2.0|LOC2|VOL2|SITE|\nABC0100|2002-01-01||ABC0100F|ABC0100F|Library 1.0|VOL1|VOL1||\n' >"$work/v9.chg"
expect 0 "" -- release normalize "$work/v9.chg" "$work/v9.out"
same "$work/v9.out" "$work/v9.chg"
sed 's/$/\r/' "$work/v9.chg" >"$work/v9-crlf.chg"
expect 0 "" -- release normalize "$work/v9-crlf.chg" "$work/v9-crlf.out"
same "$work/v9-crlf.out" "$work/v9.chg"

# Version 1: six fields; the upgrade file and the CD location take their defaults.
# The last record lacks its final "|" and is dropped.
printf 'lxsviewreleasefile\t1\nR1|d|P0|BASE|Name|VOL|\nR2|d|R1|B2|Two|V2' >"$work/v1.chg"
printf 'lxsviewreleasefile\t9\nR1|d|P0|BASE|BASE|Name|VOL|VOL||\n' >"$work/v1.want"
printf 'lxsviewreleasefile\t3\nR1|d|P0|UP|BASE|Name|LOC|VOL|\n' >"$work/v3.chg"
printf 'lxsviewreleasefile\t9\nR1|d|P0|UP|BASE|Name|LOC|VOL||\n' >"$work/v3.want"
for v in 1 3; do
  expect 0 "" -- release normalize "$work/v$v.chg" "$work/v$v.out"
  same "$work/v$v.out" "$work/v$v.want"
done

printf 'lxsviewvidfile\t5\n' >"$work/sig.chg"
expect_err 1 "^error 300: " -- release normalize "$work/sig.chg" "$work/x.chg"
{ printf 'lxsviewreleasefile\t9\nR1|'; printf 'x%.0s' $(seq 300); printf '|\n'; } >"$work/long.chg"
expect_err 1 "^error 301: " -- release normalize "$work/long.chg" "$work/x.chg"
printf 'lxsviewreleasefile\t10\n' >"$work/v10.chg"
expect_err 1 "^error 303: " -- release normalize "$work/v10.chg" "$work/x.chg"
expect_err 1 "^error 10003: " -- release normalize "$work/missing.chg" "$work/x.chg"
expect_err 1 "^error 302: " -- release normalize "$work/v9.chg" "$work/plain/out.chg"
[ ! -e "$work/x.chg" ] || fail "a refused release file wrote an output"
# A small file that fails part-way leaves the previous output whole too.
{ printf 'lxsviewreleasefile\t9\n'; seq -f 'N%g|d|||F|Name|V|V||' 1 200; } >"$work/many.chg"
cp "$work/v9.chg" "$work/keep.chg"
( trap '' XFSZ; ulimit -f 1; "$LXSTOOL" release normalize "$work/many.chg" "$work/keep.chg" ) 2>"$work/stderr"
rc=$?
[ "$rc" = 1 ] && grep -q '^error 302: ' "$work/stderr" || fail "failed release write: status $rc, stderr $(cat "$work/stderr")"
same "$work/keep.chg" "$work/v9.chg"

expect_err 2 "usage: lxstool release normalize IN OUT" -- release
expect_err 2 "usage: lxstool release normalize IN OUT" -- release normalize a b c
finish

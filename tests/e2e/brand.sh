#!/usr/bin/env bash
# lxstool brand: a copy of a built binary with one branding value replaced,
# checked by running the branded copy.
. "$(dirname "$0")/lib.sh"

branded="$work/lxstool-acme"
expect 0 "" -- brand "$LXSTOOL" "$branded" PRODUCTNAME "Acme Docs"
[ -x "$branded" ] || { echo "FAIL: branded copy is not executable"; failures=$((failures + 1)); }
got=$("$branded" branding | grep '^PRODUCTNAME')
[ "$got" = "$(printf 'PRODUCTNAME\tAcme Docs')" ] || { echo "FAIL: branded product is '$got'"; failures=$((failures + 1)); }
# Other values are untouched, and the product macro now expands to the new name.
"$branded" branding | grep -q "^PROGRAMNAME	Libraxis$" || { echo "FAIL: program name changed"; failures=$((failures + 1)); }
"$branded" error 403 | grep -q "Acme Docs" || { echo "FAIL: error 403 does not name the new product"; failures=$((failures + 1)); }

# Branding a branded copy again replaces the whole old value.
expect 0 "" -- brand "$branded" "$work/lxstool-x" productname "X"
"$work/lxstool-x" branding | grep -q "^PRODUCTNAME	X$" || { echo "FAIL: rebranded value"; failures=$((failures + 1)); }

# The longest value fits; one more character is refused and nothing is written.
expect 0 "" -- brand "$LXSTOOL" "$work/long" VENDORNAME "$(printf 'v%.0s' $(seq 51))"
expect_err 1 "at most 51 fit" -- brand "$LXSTOOL" "$work/toolong" VENDORNAME "$(printf 'v%.0s' $(seq 52))"
[ ! -e "$work/toolong" ] || { echo "FAIL: a refused value wrote a file"; failures=$((failures + 1)); }

printf 'no branding here' > "$work/plain"
expect_err 1 "holds no branding block" -- brand "$work/plain" "$work/out" PRODUCTNAME x
expect_err 1 "cannot read" -- brand "$work/missing" "$work/out" PRODUCTNAME x
expect_err 2 "unknown branding value" -- brand "$LXSTOOL" "$work/out" COLOUR x
expect_err 2 "usage: lxstool brand" -- brand "$LXSTOOL" "$work/out"
finish

#!/usr/bin/env bash
# lxstool text and lxstool error: the numbered texts and the messages of error codes.
. "$(dirname "$0")/lib.sh"

expect 0 "Not implemented yet" -- error 204
expect 0 "Not implemented yet" -- error 0
expect 0 "Not implemented yet" -- error 10005
expect 0 "The installation is being changed by another program, so nothing was changed. Try again when that change is done." -- error 10004
expect 0 "$("$LXSTOOL" text 708)" -- error 708
expect 0 "$("$LXSTOOL" text 11034)" -- error 706
expect 0 "$("$LXSTOOL" text 11033)" -- error 10000
expect 0 "$("$LXSTOOL" text 11032)" -- error 10001
# The standard message-box title: the program name, filled in where it is shown.
expect 0 "$+PROGRAM." -- text 10265

# The texts of 708 and 706 say something, and 11040 keeps its path placeholder.
[ -n "$("$LXSTOOL" text 708)" ] || { echo "FAIL: text 708 is empty"; failures=$((failures + 1)); }
"$LXSTOOL" error 10003 | grep -q '%s' || { echo "FAIL: error 10003 lost its %s"; failures=$((failures + 1)); }
# Macros are replaced in the error messages, not in the raw texts.
"$LXSTOOL" text 11004 | grep -q '\$+PRODUCT\.' || { echo "FAIL: text 11004 lacks the product macro"; failures=$((failures + 1)); }
"$LXSTOOL" error 203 | grep -q '\$+' && { echo "FAIL: error 203 keeps a macro"; failures=$((failures + 1)); }

expect_err 1 "no text 4" -- text 4
expect_err 2 "usage: lxstool text ID" -- text
expect_err 2 "usage: lxstool text ID" -- text abc
expect_err 2 "usage: lxstool error CODE" -- error 65536
expect_err 2 "usage: lxstool error CODE" -- error -1
expect_err 2 "unknown command 'frobnicate'" -- frobnicate
expect_err 2 "Usage: lxstool COMMAND" --
finish

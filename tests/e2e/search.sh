#!/usr/bin/env bash
# lxstool search on a search database written by the sqlite3 program, in the
# data directory of an installation whose library names the bookshelf and books.
. "$(dirname "$0")/lib.sh"
command -v sqlite3 >/dev/null || { echo "sqlite3 is missing (scripts/deps.sh installs it)"; exit 1; }

home="$work/install"
mkdir -p "$home/bin" "$home/data"
printf 'Version 9\r\n[Categories]\r\n[Manuals:Service manuals]\r\n$+HOME.\\data\\manuals.lbs\r\n\r\n1\tactive\r\n' > "$home/bin/libraxis.ini"
printf 'lxbooksdatafile 9\nB\t5\t0\t0\tpump.pdf|Pump Handbook|d|||||16\t0\t0\t0\t-1\t0\t1\t0\t\nB\t2\t0\t0\tvalve.pdf|Valves|d|||||16\t0\t0\t0\t-1\t0\t1\t0\t\nE\n' > "$home/data/manuals.lbs"
sqlite3 "$home/data/search.sqlite" <<'SQL'
CREATE TABLE SearchStrings (Id INTEGER NOT NULL PRIMARY KEY, Name VARCHAR(50), Count INTEGER);
CREATE TABLE MapStringsToBooks (StringID INTEGER NOT NULL, Bookshelf INTEGER, Book INTEGER, Page INTEGER, Offset INTEGER, Length INTEGER);
INSERT INTO SearchStrings VALUES (1, 'Pump', 2), (2, 'pumpkin', 1), (3, 'Valve', 1), (4, '50%', 1);
INSERT INTO MapStringsToBooks VALUES (1, 1, 5, 3, 10, 4), (1, 1, 2, 1, 0, 4), (2, 9, 7, 9, 9, 7), (3, 1, 2, 1, 1, 5), (4, 1, 5, 2, 0, 3);
SQL
export LIBRAXIS_HOME="$home" LIBRAXIS_REGISTRY="$work/registry"
# No ODBC data source of the program's name: the embedded file is used.
export ODBCINI="$work/odbc.ini" ODBCSYSINI="$work"

tab=$'\t'
expect 0 "Pump${tab}1${tab}Manuals${tab}2${tab}Valves${tab}1${tab}0${tab}4
Pump${tab}1${tab}Manuals${tab}5${tab}Pump Handbook${tab}3${tab}10${tab}4
pumpkin${tab}9${tab}${tab}7${tab}${tab}9${tab}9${tab}7" -- search 'PUMP*'
expect 0 "Valve${tab}1${tab}Manuals${tab}2${tab}Valves${tab}1${tab}1${tab}5" -- search '?alve'
expect 0 "50%${tab}1${tab}Manuals${tab}5${tab}Pump Handbook${tab}2${tab}0${tab}3" -- search '50%'
expect 0 "" -- search '5_%'
expect 0 "" -- search 'nothing*'

# A configured data source that cannot be reached is an error, never a quiet switch.
printf '[Libraxis Search]\nDriver = /nonexistent/driver.so\n' > "$work/odbc.ini"
expect_err 1 '^error 900: The search database could not be opened, or its tables could not be made\..*The ODBC data source "Libraxis Search" cannot be opened' -- search 'PUMP*'
rm "$work/odbc.ini"

# A first search on a new installation creates the empty tables.
rm "$home/data/search.sqlite"
expect 0 "" -- search '*'
[ "$(sqlite3 "$home/data/search.sqlite" '.tables' | tr -s ' ' '\n' | sort | xargs)" = "AppliedSearchChanges MapStringsToBooks SearchStrings" ] ||
  { echo "FAIL: tables not created: $(sqlite3 "$home/data/search.sqlite" '.tables')"; failures=$((failures + 1)); }
expect_err 2 "usage: lxstool search PATTERN" -- search
finish

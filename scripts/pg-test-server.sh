#!/usr/bin/env bash
# A throw-away PostgreSQL server for the search database tests, reached
# through unixODBC and psqlODBC.
#
#   scripts/pg-test-server.sh start   prints the environment the tests need
#                                      (eval it): ODBCSYSINI, ODBCINI,
#                                      LIBRAXIS_TEST_ODBC_DSN
#   scripts/pg-test-server.sh stop DIR stops the server started in DIR and
#                                      removes DIR
#
# The server runs as the postgres user in a temporary directory, listens on
# a private socket in that directory only, and keeps no data beyond the run.
set -euo pipefail

command=${1:-}
case "$command" in
start)
  bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  [ -x "$bindir/initdb" ] || { echo "PostgreSQL is not installed (scripts/deps.sh installs it)" >&2; exit 1; }
  driver=$(find /usr/lib -name psqlodbcw.so 2>/dev/null | head -n 1)
  [ -n "$driver" ] || { echo "psqlODBC is not installed (scripts/deps.sh installs odbc-postgresql)" >&2; exit 1; }
  dir=$(mktemp -d /tmp/libraxis-pg.XXXXXX)
  chmod 755 "$dir"
  as_postgres=()
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres: "$dir"
    as_postgres=(runuser -u postgres --)
  fi
  port=5432 # only the socket file's name: no TCP port is opened
  "${as_postgres[@]}" "$bindir/initdb" -D "$dir/data" -A trust -U postgres >"$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log" >&2; exit 1; }
  "${as_postgres[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
    -o "-k $dir -p $port -c listen_addresses= -c fsync=off -c synchronous_commit=off" start >/dev/null ||
    { cat "$dir/server.log" >&2; exit 1; }
  "${as_postgres[@]}" "$bindir/createdb" -h "$dir" -p "$port" -U postgres libraxis_search
  dsn="Libraxis Search"
  cat >"$dir/odbcinst.ini" <<INI
[PostgreSQL Unicode]
Description = PostgreSQL ODBC driver (Unicode)
Driver = $driver
INI
  cat >"$dir/odbc.ini" <<INI
[$dsn]
Driver = PostgreSQL Unicode
Servername = $dir
Port = $port
Database = libraxis_search
Username = postgres
INI
  echo "export ODBCSYSINI='$dir'"
  echo "export ODBCINI='$dir/odbc.ini'"
  echo "export LIBRAXIS_TEST_ODBC_DSN='$dsn'"
  echo "export LIBRAXIS_TEST_PG_DIR='$dir'"
  ;;
stop)
  dir=${2:?usage: pg-test-server.sh stop DIR}
  [ -d "$dir/data" ] || exit 0
  bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  as_postgres=()
  [ "$(id -u)" -eq 0 ] && as_postgres=(runuser -u postgres --)
  "${as_postgres[@]}" "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$dir"
  ;;
*)
  echo "usage: pg-test-server.sh start | stop DIR" >&2
  exit 2
  ;;
esac

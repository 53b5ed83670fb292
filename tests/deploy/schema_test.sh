#!/usr/bin/env bash
# Loads deploy/supabase/schema.sql into a throwaway PostgreSQL 15 cluster with stand-ins for the
# Supabase auth and storage schemas, then checks its row-level security as real request roles.
set -euo pipefail

source_dir=${1:?usage: schema_test.sh <source dir>}
here=$(cd "$(dirname "$0")" && pwd)
pg_bin=${BRIVANE_PG_BIN:-/usr/lib/postgresql/15/bin}

if [[ ! -x "$pg_bin/initdb" ]]; then
  echo "PostgreSQL 15 is not installed at $pg_bin" >&2
  exit 1
fi

work=$(mktemp -d)
chmod 755 "$work"
# The server refuses to run as root: run it as the postgres user then.
run_pg() {
  if [[ $(id -u) -eq 0 ]]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}
if [[ $(id -u) -eq 0 ]]; then
  chown postgres "$work"
fi
# The cluster trusts every connection: it listens on no TCP port, only on a Unix socket in a
# folder that nobody but the server's own user can enter.
socket_dir="$work/socket"
mkdir -m 700 "$socket_dir"
if [[ $(id -u) -eq 0 ]]; then
  chown postgres "$socket_dir"
fi
# Only names the socket file inside the private folder; no TCP port is opened.
port=5432

cleanup() {
  run_pg "$pg_bin/pg_ctl" -D "$work/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

run_pg "$pg_bin/initdb" -D "$work/data" -U postgres -A trust --no-sync >"$work/initdb.log" 2>&1 ||
  { cat "$work/initdb.log" >&2; exit 1; }
run_pg "$pg_bin/pg_ctl" -D "$work/data" -l "$work/server.log" -w \
  -o "-p $port -k $socket_dir -c listen_addresses= -c fsync=off" start >/dev/null ||
  { cat "$work/server.log" >&2; exit 1; }

psql_run() {
  run_pg psql -X -q -v ON_ERROR_STOP=1 -h "$socket_dir" -p "$port" -U postgres -d postgres "$@"
}

# The files are read by the postgres user: hand them over through the work folder.
cp "$here/supabase_stand_ins.sql" "$here/schema_checks.sql" "$source_dir/deploy/supabase/schema.sql" "$work/"
chmod 644 "$work"/*.sql

# The server must not be reachable over TCP while it trusts everyone.
if [[ -n $(psql_run -At -c "select setting from pg_settings where name = 'listen_addresses'") ]]; then
  echo "FAIL: the throwaway server listens on TCP" >&2
  exit 1
fi
if [[ $(stat -c %a "$socket_dir") != 700 ]]; then
  echo "FAIL: the socket folder is not private" >&2
  exit 1
fi

psql_run -f "$work/supabase_stand_ins.sql"
psql_run -f "$work/schema.sql"
psql_run -f "$work/schema.sql" # again: it must be safe to re-run
psql_run -f "$work/schema_checks.sql"

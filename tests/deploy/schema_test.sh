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

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()')

cleanup() {
  run_pg "$pg_bin/pg_ctl" -D "$work/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

run_pg "$pg_bin/initdb" -D "$work/data" -U postgres -A trust --no-sync >"$work/initdb.log" 2>&1 ||
  { cat "$work/initdb.log" >&2; exit 1; }
run_pg "$pg_bin/pg_ctl" -D "$work/data" -l "$work/server.log" -w \
  -o "-p $port -k $work -c listen_addresses=127.0.0.1 -c fsync=off" start >/dev/null ||
  { cat "$work/server.log" >&2; exit 1; }

psql_run() {
  run_pg psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$port" -U postgres -d postgres "$@"
}

# The files are read by the postgres user: hand them over through the work folder.
cp "$here/supabase_stand_ins.sql" "$here/schema_checks.sql" "$source_dir/deploy/supabase/schema.sql" "$work/"
chmod 644 "$work"/*.sql

psql_run -f "$work/supabase_stand_ins.sql"
psql_run -f "$work/schema.sql"
psql_run -f "$work/schema.sql" # again: it must be safe to re-run
psql_run -f "$work/schema_checks.sql"

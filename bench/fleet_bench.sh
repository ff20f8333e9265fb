#!/usr/bin/env bash
# Runs build/backend/fleet_bench against a throw-away PostgreSQL cluster in a temporary folder (a
# Unix socket there, no TCP), started as an unprivileged user when run as root, removed at the end.
#   bench/fleet_bench.sh TREE [benchmark flags]
# OVELLE_FLEET_BENCH_DATA=DIR keeps the cluster in DIR instead (made when missing, stopped at the
# end, not removed), so a simulated fleet generated once can be asked again with
# OVELLE_FLEET_REUSE=1. OVELLE_FLEET_BENCH_PROGRAM runs another build of fleet_bench (a build of
# the commit before, for figures side by side).
set -euo pipefail
cd "$(dirname "$0")/.."
tree=${1:?usage: bench/fleet_bench.sh TREE [benchmark flags]}
shift
bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
keep=${OVELLE_FLEET_BENCH_DATA:-}
if [ -n "$keep" ]; then mkdir -p "$keep"; dir=$(cd "$keep" && pwd); else dir=$(mktemp -d /tmp/ovelle-fleet-bench-pg-XXXXXX); fi
as_server() { if [ "$(id -u)" = 0 ]; then setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; else "$@"; fi; }
[ "$(id -u)" = 0 ] && chown 65534:65534 "$dir"
# OVELLE_FLEET_BENCH_SLOW=1 prints the statements the server took over 250 ms for, at the end.
stop() {
  as_server "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
  if [ -n "${OVELLE_FLEET_BENCH_SLOW:-}" ]; then grep -A1 "duration:" "$dir/server.log" | cut -c1-220 || true; fi
  [ -n "$keep" ] || rm -rf "$dir"
}
trap stop EXIT
[ -d "$dir/data" ] || (cd "$dir" && as_server "$bin/initdb" -D "$dir/data" -U bench --auth=trust -E UTF8 --locale=C.UTF-8 >/dev/null)
# Settings of a modest dedicated server; durability as shipped (fsync on).
[ -f "$dir/data/ovelle.conf" ] || cat >"$dir/data/ovelle.conf" <<CONF
listen_addresses = ''
unix_socket_directories = '$dir'
port = 5432
shared_buffers = 1GB
work_mem = 64MB
maintenance_work_mem = 512MB
max_wal_size = 8GB
log_min_duration_statement = 250
CONF
grep -q "^include 'ovelle.conf'" "$dir/data/postgresql.conf" || echo "include 'ovelle.conf'" >>"$dir/data/postgresql.conf"
(cd "$dir" && as_server "$bin/pg_ctl" -D "$dir/data" -w -l "$dir/server.log" start >/dev/null)
OVELLE_FLEET_BENCH_URL="host=$dir port=5432 user=bench dbname=postgres" "${OVELLE_FLEET_BENCH_PROGRAM:-build/backend/fleet_bench}" "$@" "$tree"

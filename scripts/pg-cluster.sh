#!/usr/bin/env bash
# Starts or stops a throw-away PostgreSQL cluster for the tests, on 127.0.0.1
# and a private port, in a temporary folder.
#   pg-cluster.sh start <folder> <port>   prints the variables to export
#   pg-cluster.sh stop  <folder>
# The tests' server skips fsync; BREVWIN_PG_FSYNC=on starts one that keeps
# its data as a real server does (the benchmarks give figures only for that).
# As root the server runs as the "postgres" system user (initdb refuses root).
set -euo pipefail
action=$1 dir=$2
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -n "$bindir" ] || { echo "pg-cluster: PostgreSQL server binaries not found" >&2; exit 1; }
as_owner=()
if [ "$(id -u)" -eq 0 ]; then as_owner=(runuser -u postgres --); fi

case "$action" in
  start)
    port=$3
    fsync=off
    [ "${BREVWIN_PG_FSYNC:-off}" = on ] && fsync=on
    mkdir -p "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
    "${as_owner[@]}" "$bindir/initdb" -D "$dir/data" -A trust -U brevwin -E UTF8 >"$dir/initdb.log" 2>&1
    "${as_owner[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
      -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=$fsync" start >/dev/null
    echo "export BREVWIN_PG_HOST=127.0.0.1 BREVWIN_PG_PORT=$port BREVWIN_PG_USER=brevwin BREVWIN_PG_DATABASE=postgres"
    ;;
  stop)
    [ -d "$dir/data" ] && "${as_owner[@]}" "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null || true
    rm -rf "$dir"
    ;;
  *) echo "usage: pg-cluster.sh start|stop <folder> [port]" >&2; exit 2 ;;
esac

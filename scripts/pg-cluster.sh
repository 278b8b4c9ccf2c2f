#!/usr/bin/env bash
# Starts or stops a throw-away PostgreSQL cluster on 127.0.0.1 and a private
# port, in a folder of its own: a trial server for the README's "Several
# workstations", and the tests' server.
#   pg-cluster.sh start <folder> <port> [--no-fsync]   prints the variables to export
#   pg-cluster.sh stop  <folder>
#
# The server checks every password (scram-sha-256, on the socket too). Its
# admin role is "brevwin", a superuser whose random password is kept in
# <folder>/brevwin.password (owner-only); <folder>/pgpass serves it to the
# PostgreSQL client programs (PGPASSFILE). Data is synced to disk unless
# --no-fsync asks otherwise (the tests' own servers, which are thrown away);
# BREVWIN_PG_FSYNC=on keeps it on all the same (the benchmarks give figures
# only for a server that keeps its data as a real one does).
# As root the server runs as the "postgres" system user (initdb refuses root).
set -euo pipefail
usage() { echo "usage: pg-cluster.sh start <folder> <port> [--no-fsync] | stop <folder>" >&2; exit 2; }
[ $# -ge 2 ] || usage
action=$1 dir=$2
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -n "$bindir" ] || { echo "pg-cluster: PostgreSQL server binaries not found" >&2; exit 1; }
as_owner=()
if [ "$(id -u)" -eq 0 ]; then as_owner=(runuser -u postgres --); fi

case "$action" in
  start)
    [ $# -ge 3 ] || usage
    port=$3
    fsync=on
    [ "${4:-}" = --no-fsync ] && [ "${BREVWIN_PG_FSYNC:-}" != on ] && fsync=off
    case "$port" in ''|*[!0-9]*) usage ;; esac
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
    password_file="$dir/brevwin.password"
    (umask 077 && head -c 18 /dev/urandom | base64 | tr -d '/+=\n' > "$password_file")
    # initdb reads the password from a file of the server's own user, removed at once.
    initdb_password="$dir/initdb.password"
    (umask 077 && cp "$password_file" "$initdb_password")
    [ "$(id -u)" -eq 0 ] && chown postgres: "$initdb_password"
    "${as_owner[@]}" "$bindir/initdb" -D "$dir/data" -A scram-sha-256 --pwfile="$initdb_password" -U brevwin \
      -E UTF8 >"$dir/initdb.log" 2>&1 || { rm -f "$initdb_password"; cat "$dir/initdb.log" >&2; exit 1; }
    rm -f "$initdb_password"
    # A server that does not start (a port taken, say) says why in its log:
    # that message goes to stderr and the start fails.
    "${as_owner[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
      -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=$fsync" start >/dev/null ||
      { cat "$dir/server.log" >&2; echo "pg-cluster: the server did not start on port $port" >&2; exit 1; }
    (umask 077 && printf '127.0.0.1:%s:*:brevwin:%s\n' "$port" "$(cat "$password_file")" > "$dir/pgpass")
    # Step 1 of the README for this server, as commands that run where they
    # are printed: absolute paths, each word quoted for the shell.
    scripts=$(cd "$(dirname "$0")" && pwd)
    q() { printf '%q' "$1"; }
    admin="psql -h 127.0.0.1 -p $port -U brevwin -d brevwin -v ON_ERROR_STOP=1"
    cat <<EOF
export BREVWIN_PG_HOST=127.0.0.1 BREVWIN_PG_PORT=$port BREVWIN_PG_USER=brevwin BREVWIN_PG_DATABASE=postgres
export BREVWIN_PG_PASSWORD_FILE=$(q "$password_file") PGPASSFILE=$(q "$dir/pgpass")
# The server's admin role is brevwin (a superuser); its password is in $(q "$password_file").
# Step 1 of the README's "Several workstations" for this server (HOST 127.0.0.1, PORT $port,
# ADMIN brevwin; PGPASSFILE serves the admin's password), run once: the records database and
# the group role brevwin_staff that owns its tables,
#   export PGPASSFILE=$(q "$dir/pgpass")
#   createdb -h 127.0.0.1 -p $port -U brevwin brevwin
#   $admin -f $(q "$scripts/pg-staff-role.sql")
# then for each user a login role in it, its password given in a file of the administrator's
# (alice here; put the password you give her in place of the sample text):
#   install -m 600 /dev/null $(q "$dir/alice.password") && printf '%s\n' 'a password for alice' > $(q "$dir/alice.password")
#   $admin -c 'CREATE ROLE alice LOGIN IN ROLE brevwin_staff'
#   $admin -v role=alice -v file=$(q "$dir/alice.password") -f $(q "$scripts/pg-login-password.sql")
# (at a terminal, $admin -c '\\password alice' asks for the password instead).
EOF
    ;;
  stop)
    # Only a server that runs is stopped (a start that failed left none).
    [ -f "$dir/data/postmaster.pid" ] && "${as_owner[@]}" "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null || true
    rm -rf "$dir"
    ;;
  *) usage ;;
esac

#!/usr/bin/env bash
# A throw-away PostgreSQL cluster on 127.0.0.1 and a private port, in a folder
# of its own: a trial server for the README's "Several workstations", and the
# tests' server. Not a server for an office's records.
#   pg-cluster.sh start  <folder> <port> [--no-fsync]   prints the variables to export
#   pg-cluster.sh stop   <folder>                       stops the server, keeps it
#   pg-cluster.sh delete <folder>                       stops it and removes the folder
#
# start makes the folder itself (its parent must exist), owner-only, and
# takes no folder that exists but an empty one of the caller's that nobody
# else may write (mktemp -d), or one that holds this script's own server,
# which it starts again with its password kept. Anything else is refused:
# whoever made the folder first could read or steer what is written there.
# Every file is created new, never through a link.
#
# The server checks every password (scram-sha-256, on the socket too). Its
# admin role is "brevwin", a superuser whose random password is kept in
# <folder>/brevwin.password (owner-only); <folder>/pgpass serves it to the
# PostgreSQL client programs (PGPASSFILE). Data is synced to disk unless
# --no-fsync asks otherwise (the tests' own servers, which are thrown away);
# BREVWIN_PG_FSYNC=on keeps it on all the same (the benchmarks give figures
# only for a server that keeps its data as a real one does).
#
# As root the server runs as the "postgres" system user (initdb refuses
# root): the folder stays root's (0711, so that the server's user passes
# through) and only its data/ and run/ (socket, server log) are the server
# user's; root writes nothing into them.
set -euo pipefail
usage() { echo "usage: pg-cluster.sh start <folder> <port> [--no-fsync] | stop <folder> | delete <folder>" >&2; exit 2; }
[ $# -ge 2 ] || usage
action=$1 dir=$2
scripts=$(cd "$(dirname "$0")" && pwd)
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
marker=pg-cluster.folder
me=$(id -u)
as_owner=()
folder_mode=700
if [ "$me" -eq 0 ]; then as_owner=(runuser -u postgres --); folder_mode=711; fi

refuse() {
  echo "pg-cluster: $dir $1: the trial server's folder is one that start makes itself (name one that does not" \
    "exist yet, in a folder of yours) or an empty owner-only one of yours (mktemp -d)" >&2
  exit 1
}
# Enters the folder; later steps name only what lies in it, so that nobody
# can swap the path under them. The folder it lies in is entered first and
# the folder is then reached by its own name there: not a link when looked
# at, and, once entered, the very folder meant (whoever may write the folder
# it lies in could have put a link at its name between the look and the
# entry, and a delete would then remove the folder the link names). Checked
# on what was entered: this user's, a real folder.
enter() {
  local name parent meant
  name=$(basename -- "$dir") parent=$(dirname -- "$dir")
  case "$name" in .|..|/) echo "pg-cluster: name the trial server's folder itself, not $dir" >&2; exit 1 ;; esac
  cd -P -- "$parent" 2>/dev/null || { echo "pg-cluster: $dir is not a folder" >&2; exit 1; }
  parent=$(pwd -P)
  meant="${parent%/}/$name"
  [ ! -L "$name" ] || refuse "is a link"
  [ -d "$name" ] || { echo "pg-cluster: $dir is not a folder" >&2; exit 1; }
  cd -P -- "./$name"
  [ "$(pwd -P)" = "$meant" ] || refuse "was replaced by a link while it was entered"
  dir=$meant
  [ "$(stat -c %u .)" = "$me" ] || refuse "belongs to another user"
  entered=$(stat -c %d:%i .)
}
# This script's own server: the marker it writes first, in a folder of the
# caller's with the mode this script gives it (nobody else may write there).
holds_own_server() {
  [ "$(stat -c %a .)" = "$folder_mode" ] && [ -f "$marker" ] && [ ! -L "$marker" ] &&
    [ "$(stat -c %u "$marker")" = "$me" ]
}
# An empty folder of the caller's that nobody else may write: nothing can
# have been planted in it.
is_fresh() {
  [ -z "$(ls -A .)" ] && [ $(( 8#$(stat -c %a .) & 8#022 )) -eq 0 ]
}
server_runs() { [ -f data/postmaster.pid ] && "${as_owner[@]}" "$bindir/pg_ctl" -D "$dir/data" status >/dev/null 2>&1; }
# A new file of this user's, owner-only, written from the standard input;
# fails where anything stands at its name.
write_new() { (umask 077 && set -C && cat > "$1"); }

case "$action" in
  start)
    [ $# -ge 3 ] || usage
    port=$3
    fsync=on
    [ "${4:-}" = --no-fsync ] && [ "${BREVWIN_PG_FSYNC:-}" != on ] && fsync=off
    case "$port" in ''|*[!0-9]*) usage ;; esac
    [ -n "$bindir" ] || { echo "pg-cluster: PostgreSQL server binaries not found" >&2; exit 1; }
    if [ ! -e "$dir" ] && [ ! -L "$dir" ]; then
      (umask 077 && mkdir -- "$dir") || { echo "pg-cluster: $dir could not be made" >&2; exit 1; }
    fi
    enter
    if holds_own_server; then
      again=1
      server_runs && { echo "pg-cluster: the server in $dir runs already (pg-cluster.sh stop $dir first)" >&2; exit 1; }
      [ -f brevwin.password ] && [ ! -L brevwin.password ] ||
        { echo "pg-cluster: $dir holds no password file brevwin.password: delete the trial server and start anew" >&2; exit 1; }
      [ -f data/PG_VERSION ] ||
        { echo "pg-cluster: $dir holds no server data: delete the trial server and start anew" >&2; exit 1; }
    else
      is_fresh || refuse "exists and holds no server of this script"
      again=0
      chmod "$folder_mode" .
      echo "A trial PostgreSQL server of pg-cluster.sh; pg-cluster.sh delete removes this folder." | write_new "$marker"
      head -c 18 /dev/urandom | base64 | tr -d '/+=\n' | write_new brevwin.password
      (umask 077 && mkdir data run)
      [ "$me" -ne 0 ] || chown -h postgres: data run
    fi
    password=$(cat brevwin.password)
    if [ "$again" = 0 ]; then
      # initdb reads the password from a file of the server's own user, in
      # its own folder, removed at once.
      printf '%s\n' "$password" | "${as_owner[@]}" sh -c 'umask 077 && set -C && cat > run/initdb.password'
      (umask 077 && set -C && exec "${as_owner[@]}" "$bindir/initdb" -D "$dir/data" -A scram-sha-256 \
        --pwfile="$dir/run/initdb.password" -U brevwin -E UTF8 > initdb.log 2>&1) && initdb_status=0 || initdb_status=$?
      rm -f run/initdb.password
      [ "$initdb_status" = 0 ] || { cat initdb.log >&2 || true; echo "pg-cluster: initdb failed in $dir" >&2; exit 1; }
    fi
    # A server that does not start (a port taken, say) says why in its log,
    # when it got as far as writing one: that goes to stderr, the start fails.
    "${as_owner[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/run/server.log" -w \
      -o "-p $port -k $dir/run -c listen_addresses=127.0.0.1 -c fsync=$fsync" start >/dev/null ||
      { # The log lies in the server user's folder, where that user may have
        # put a link to a file only root may read: it is read as that user.
        if [ -f run/server.log ]; then "${as_owner[@]}" cat run/server.log >&2 || true; fi
        echo "pg-cluster: the server did not start on port $port" >&2; exit 1; }
    rm -f pgpass
    printf '127.0.0.1:%s:*:brevwin:%s\n' "$port" "$password" | write_new pgpass
    password_file="$dir/brevwin.password"
    # Step 1 of the README for this server, as commands that run where they
    # are printed: absolute paths, each word quoted for the shell. A server
    # started again has had its step 1.
    q() { printf '%q' "$1"; }
    admin="psql -h 127.0.0.1 -p $port -U brevwin -d brevwin -v ON_ERROR_STOP=1"
    cat <<EOF
export BREVWIN_PG_HOST=127.0.0.1 BREVWIN_PG_PORT=$port BREVWIN_PG_USER=brevwin BREVWIN_PG_DATABASE=postgres
export BREVWIN_PG_PASSWORD_FILE=$(q "$password_file") PGPASSFILE=$(q "$dir/pgpass")
# The server's admin role is brevwin (a superuser); its password is in $(q "$password_file").
# A server for trials: pg-cluster.sh stop $(q "$dir") stops it, start again with the same folder
# starts it again (its password and data kept), pg-cluster.sh delete $(q "$dir") removes it whole.
EOF
    [ "$again" = 1 ] && exit 0
    cat <<EOF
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
    enter
    holds_own_server || refuse "holds no server of this script"
    # Only a server that runs is stopped (a start that failed left none).
    if server_runs; then "${as_owner[@]}" "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null; fi
    ;;
  delete)
    enter
    if holds_own_server; then
      if server_runs; then "${as_owner[@]}" "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null; fi
    elif ! is_fresh; then
      refuse "holds no server of this script and is not deleted"
    fi
    # Removed by its name in the folder it lies in, once that name is seen
    # to hold the very folder entered and checked above.
    cd -P ..
    name=$(basename -- "$dir")
    [ "$(pwd -P)" = "$(dirname -- "$dir")" ] && [ ! -L "$name" ] && [ "$(stat -c %d:%i -- "$name")" = "$entered" ] ||
      refuse "was replaced while it was deleted"
    rm -rf -- "./$name"
    ;;
  *) usage ;;
esac

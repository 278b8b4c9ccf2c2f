#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (all labels).
# Starts a private PostgreSQL cluster for the `pg` tests and stops it at the end;
# FTP and SMTP servers are started by the tests that need them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh
bash scripts/build.sh

pgdir=$(mktemp -d /tmp/brevwin-pg.XXXXXX)
chmod 755 "$pgdir"
trap 'bash "$root/scripts/pg-cluster.sh" stop "$pgdir"' EXIT
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
# A thrown-away server: its data need not reach the disk.
eval "$(bash scripts/pg-cluster.sh start "$pgdir" "$port" --no-fsync)"

(cd build && ctest --output-on-failure -j"$(nproc)" --timeout 600)
# The engine's find and browse tests once more, under the undefined-behaviour
# sanitizer (a build of their own, in build-ubsan).
bash scripts/test-engine-ubsan.sh

#!/usr/bin/env bash
# Installs what is missing, builds the programs (the tests are built by
# scripts/test.sh), lays out an installation with the sample records database
# (created on first run, kept afterwards) and starts the launcher on it. The
# installation goes to $BREVWIN_PREFIX (default ~/brevwin); the records live in
# ~/.local/share/brevwin.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh
bash scripts/build.sh --installation
prefix=${BREVWIN_PREFIX:-$HOME/brevwin}
bash scripts/install-layout.sh "$prefix"
exec bash scripts/start-installed.sh "$prefix" "$@"

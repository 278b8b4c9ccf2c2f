#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (all labels).
# Services the tests need (PostgreSQL, FTP) are started by the tests' own fixtures.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
cd build
ctest --output-on-failure -j"$(nproc)" --timeout 600

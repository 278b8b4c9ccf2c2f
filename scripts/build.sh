#!/usr/bin/env bash
# Configures and builds the project into ./build (Ninja when present, ccache when present);
# BREV_JOBS sets the number of parallel jobs (default: every core).
#
#   scripts/build.sh [--installation] [CMAKE-OPTIONS...]
#
# --installation builds only what an installation is laid out from (the
# programs and their libraries), not the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
targets=()
if [ "${1:-}" = "--installation" ]; then
  targets=(--target installation)
  shift
fi
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
elif [ $# -gt 0 ]; then
  cmake -S . -B build "$@"
fi
cmake --build build -j"${BREV_JOBS:-$(nproc)}" "${targets[@]}"

#!/usr/bin/env bash
# Builds the engine's find and browse tests with the undefined-behaviour
# sanitizer (build-ubsan, those test programs and what they link only) and
# runs them; the first report stops its test program with a failure.
set -euo pipefail
cd "$(dirname "$0")/.."
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Line tables only and no optimisation: this build is compiled afresh more
# often than it runs long.
exec bash scripts/sanitized-tests.sh build-ubsan "undefined-behaviour sanitizer" \
  ombrel_find_test ombrel_browse_test ombrel_browse_lines_test -- \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" -DCMAKE_C_FLAGS_DEBUG="-O0 -g1" \
  -DBREV_SANITIZE_UNDEFINED=ON

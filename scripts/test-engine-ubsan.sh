#!/usr/bin/env bash
# Builds the engine's find and browse tests with the undefined-behaviour
# sanitizer (build-ubsan, those test programs and what they link only) and
# runs them; the first report stops its test program with a failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs="${BREV_JOBS:-$(nproc)}"
tests=(ombrel_find_test ombrel_browse_test ombrel_browse_lines_test)
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
# Line tables only and no optimisation: this build is compiled afresh more
# often than it runs long.
cmake -S . -B build-ubsan "${generator[@]}" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" \
  -DCMAKE_C_FLAGS_DEBUG="-O0 -g1" -DBREV_SANITIZE_UNDEFINED=ON >/dev/null
cmake --build build-ubsan -j"$jobs" --target "${tests[@]}"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for test in "${tests[@]}"; do
  # Each runs from its folder of the build, as ctest runs it.
  folder=$(dirname "$(grep -rl --include=CTestTestfile.cmake "$test" build-ubsan/engine | head -n 1)")
  echo "== $test (undefined-behaviour sanitizer)"
  (cd "$folder" && "$root/build-ubsan/tests/$test" --gtest_brief=1) || status=1
done
exit $status

#!/usr/bin/env bash
# Builds test programs in a sanitizer build of their own and runs each whole,
# from its folder of the build as ctest runs it; the sanitizer steps of the
# test command call it.
#
#   sanitized-tests.sh <build folder> <label> <test program...> -- <cmake option...>
#
# Only the named programs and what they link are built. Exit status 1 when a
# build or a program fails (a sanitizer report stops its program).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
[ $# -ge 3 ] || { echo "usage: sanitized-tests.sh <build folder> <label> <test program...> -- <cmake option...>" >&2; exit 2; }
build=$1 label=$2
shift 2
tests=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do tests+=("$1"); shift; done
[ $# -gt 0 ] && shift
jobs="${BREV_JOBS:-$(nproc)}"
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S . -B "$build" "${generator[@]}" "$@" >/dev/null
cmake --build "$build" -j"$jobs" --target "${tests[@]}"
status=0
for test in "${tests[@]}"; do
  folder=$(dirname "$(grep -rlF --include=CTestTestfile.cmake "/${test}[1]_include.cmake" "$build" | head -n 1)")
  echo "== $test ($label)"
  (cd "$folder" && "$root/$build/tests/$test" --gtest_brief=1) || { echo "== $test FAILED ($label)"; status=1; }
done
exit $status

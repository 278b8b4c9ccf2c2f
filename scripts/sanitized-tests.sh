#!/usr/bin/env bash
# Builds test programs in a sanitizer build of their own and runs each whole,
# from its folder of the build as ctest runs it; the sanitizer steps of the
# test command call it.
#
#   sanitized-tests.sh [--build-only|--run-only] <build folder> <label> <test program...> -- <cmake option...>
#
# Only the named programs and what they link are built. --build-only stops
# after the build, --run-only runs what an earlier --build-only built. Exit
# status 1 when a build or a program fails (a sanitizer report stops its
# program).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
usage="usage: sanitized-tests.sh [--build-only|--run-only] <build folder> <label> <test program...> -- <cmake option...>"
build_step=yes run_step=yes
case "${1:-}" in
  --build-only) run_step=no; shift ;;
  --run-only) build_step=no; shift ;;
esac
[ $# -ge 3 ] || { echo "$usage" >&2; exit 2; }
build=$1 label=$2
shift 2
tests=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do tests+=("$1"); shift; done
[ $# -gt 0 ] && shift
jobs="${BREV_JOBS:-$(nproc)}"
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [ $build_step = yes ]; then
  cmake -S . -B "$build" "${generator[@]}" "$@" >/dev/null
  cmake --build "$build" -j"$jobs" --target "${tests[@]}"
fi
[ $run_step = yes ] || exit 0
# The programs run side by side, as many at once as there are jobs; each one's
# output is printed whole once it ends.
outputs=$(mktemp -d)
trap 'rm -rf "$outputs"' EXIT
run_one() {
  local test=$1 folder
  folder=$(dirname "$(grep -rlF --include=CTestTestfile.cmake "/${test}[1]_include.cmake" "$build" | head -n 1)")
  local verdict=""
  (cd "$folder" && "$root/$build/tests/$test" --gtest_brief=1) >"$outputs/$test" 2>&1 ||
    { verdict=" FAILED"; touch "$outputs/$test.failed"; }
  { flock 9; echo "== $test$verdict ($label)"; cat "$outputs/$test"; } 9>"$outputs/.print-lock"
}
for test in "${tests[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_one "$test" &
done
wait
! compgen -G "$outputs/*.failed" >/dev/null

#!/usr/bin/env bash
# Builds test programs in a sanitizer build of their own and runs each whole,
# from its folder of the build as ctest runs it; the sanitizer steps of the
# test command call it.
#
#   sanitized-tests.sh [--build-only|--run-only] [--cap SECONDS] [--reports FOLDER]
#                      <build folder> <label> <test program[:pieces]...> -- <cmake option...>
#
# Only the named programs and what they link are built. --build-only stops
# after the build, --run-only runs what an earlier --build-only built. A
# program named PROGRAM:N runs as N pieces, each a share of its cases
# (GoogleTest's shards), side by side. Each program or piece is stopped after
# --cap seconds (default 600, ctest's time limit in the test command) and
# named as hung, with the case it was running. --reports keeps each one's
# GoogleTest XML report there, for the list of skips: a program or piece that
# ended well without it fails. Exit status 1 when a build or a program fails
# (a sanitizer report stops its program), or when fewer of a program's cases
# ended, in all its pieces, than it has enabled (a case that ended the
# process counts for none, even the last, and is named).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
usage="usage: sanitized-tests.sh [--build-only|--run-only] [--cap SECONDS] [--reports FOLDER]"
usage+=" <build folder> <label> <test program[:pieces]...> -- <cmake option...>"
build_step=yes run_step=yes cap=600 reports=""
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) run_step=no; shift ;;
    --run-only) build_step=no; shift ;;
    --cap) cap=${2:?$usage}; shift 2 ;;
    --reports) reports=${2:?$usage}; shift 2 ;;
    *) break ;;
  esac
done
[[ $cap =~ ^[1-9][0-9]*$ ]] || { echo "sanitized-tests.sh: --cap takes a number of seconds, not '$cap'" >&2; exit 2; }
[ $# -ge 3 ] || { echo "$usage" >&2; exit 2; }
# GoogleTest's own settings would narrow the runs and the count of each
# program's cases alike.
if settings=$(compgen -e | grep '^GTEST_'); then
  echo "sanitized-tests.sh: GoogleTest's settings are in the environment (${settings//$'\n'/ }): unset them" >&2
  exit 2
fi
build=$1 label=$2
shift 2
tests=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do tests+=("$1"); shift; done
[ $# -gt 0 ] && shift
jobs="${BREV_JOBS:-$(nproc)}"
if [ $build_step = yes ]; then
  generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  cmake -S . -B "$build" "${generator[@]}" "$@" >/dev/null
  cmake --build "$build" -j"$jobs" --target "${tests[@]%%:*}"
fi
[ $run_step = yes ] || exit 0
build=$(cd "$build" && pwd)
[ -z "$reports" ] || mkdir -p "$reports"
# The programs run side by side, as many at once as there are jobs; each one's
# output is printed whole once it ends.
outputs=$(mktemp -d)
trap 'rm -rf "$outputs"' EXIT
# Runs piece `index` of `pieces` of one program (0 of 1: the whole program),
# reading its output as it comes (gtest_runner.py), so that a hung piece names
# its case and ends with its whole process group, through the build's
# case_runner, which ends whatever the program left running, in a session of
# its own too.
run_one() {
  local test=$1 index=$2 pieces=$3 folder name=$1 report=() status=0 verdict="" hung="" unfinished=""
  [ "$pieces" -eq 1 ] || name="$test (piece $((index + 1)) of $pieces)"
  folder=$(dirname "$(grep -rlF --include=CTestTestfile.cmake "/${test}[1]_include.cmake" "$build" | head -n 1)")
  [ -z "$reports" ] || report=("--gtest_output=xml:$reports/$test.$index.xml")
  (cd "$folder" && GTEST_TOTAL_SHARDS=$pieces GTEST_SHARD_INDEX=$index \
    python3 "$root/scripts/gtest_runner.py" --cap "$cap" --summary "$outputs/$test.$index.ended" -- \
    "$build/tests/case_runner" "$build/tests/$test" "${report[@]}") >"$outputs/$test.$index" 2>&1 || status=$?
  { read -r _; read -r hung; read -r unfinished; } 2>/dev/null <"$outputs/$test.$index.ended" || true
  case $status in
    0) ;;
    124) verdict=" HUNG in ${hung:-?}: stopped after $cap s" ;;
    *) verdict=" FAILED${unfinished:+ in $unfinished}" ;;
  esac
  [ -z "$verdict" ] || touch "$outputs/$test.$index.failed"
  { flock 9; echo "== $name$verdict ($label)"; cat "$outputs/$test.$index"; } 9>"$outputs/.print-lock"
}
# Fails a program fewer of whose cases ended, in all its pieces, than it has
# enabled (one that ended its process early, named, a filter or shard gone
# wrong).
check_all_ended() {
  local test=$1 enabled ended=0 piece_ended unfinished in_cases=""
  enabled=$("$build/tests/$test" --gtest_list_tests |
    awk '/^[^ ]/ { suite = $1 } /^  / { if (suite !~ /^DISABLED_/ && $1 !~ /^DISABLED_/) n++ } END { print n + 0 }')
  for summary in "$outputs/$test".*.ended; do
    piece_ended=0 unfinished=""
    { read -r piece_ended; read -r _; read -r unfinished; } <"$summary" || true
    ended=$((ended + ${piece_ended:-0}))
    in_cases+=${unfinished:+ $unfinished}
  done
  [ "$ended" -ge "$enabled" ] && [ "$enabled" -gt 0 ] && return 0
  echo "== $test FAILED: $ended of its $enabled enabled cases ended${in_cases:+ (it ended in$in_cases)} ($label)"
  return 1
}
for entry in "${tests[@]}"; do
  test=${entry%%:*} pieces=1
  [ "$entry" = "$test" ] || pieces=${entry#*:}
  for ((index = 0; index < pieces; index++)); do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    run_one "$test" "$index" "$pieces" &
  done
done
wait
status=0
for entry in "${tests[@]}"; do check_all_ended "${entry%%:*}" || status=1; done
compgen -G "$outputs/*.failed" >/dev/null && status=1
exit $status

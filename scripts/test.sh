#!/usr/bin/env bash
# The README's test command, and CI's (.ci/run): installs what is missing,
# builds (the benchmarks too, which nothing runs here, so that a change that
# breaks one fails the run), starts a private PostgreSQL server for the `pg`
# tests, runs every test of every label with ctest (and checks that it ran
# every case the build declares), runs every test program whole once more in
# two orders, then runs the sanitizer step, whose build ran beside the tests,
# and lists the tests that skipped or are disabled in any step and why. FTP,
# SMTP and HTTP servers are started by the tests that need them.
#
#   test.sh [--ci]
#
# Every tool and server the tests use is provided here, and the tests are told
# so (BREV_REQUIRE_SERVICES=1): a test whose tool or server is missing fails
# instead of skipping. Under --ci (CI's own run) or with CI set in the
# environment, a test that skips all the same, or a disabled one, fails the run
# too. The run ends with a line naming each step that failed, and a non-zero
# status, or with "test.sh: every step passed".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
[ $# -eq 0 ] || [ "$*" = --ci ] || { echo "usage: test.sh [--ci]" >&2; exit 2; }
# GoogleTest's own settings (GTEST_FILTER and its kin) would change which
# cases every test program lists and runs, and every count of the steps
# below would agree with them.
if settings=$(compgen -e | grep '^GTEST_'); then
  echo "test.sh: GoogleTest's settings are in the environment (${settings//$'\n'/ }): they would narrow or" \
    "change every test program's run; the test command sets what it needs itself: unset them" >&2
  exit 2
fi
skips_fail=()
if [ "${1:-}" = --ci ] || { [ -n "${CI:-}" ] && [ "$CI" != false ]; }; then skips_fail=(--fail); fi
bash scripts/install-deps.sh
bash scripts/build.sh -DBREV_BUILD_BENCH=ON
export BREV_REQUIRE_SERVICES=1

pgdir=$(mktemp -d /tmp/brevwin-pg.XXXXXX)
trap 'bash "$root/scripts/pg-cluster.sh" delete "$pgdir"' EXIT
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
# A thrown-away server: its data need not reach the disk. A server that does
# not start has printed its own message; the run ends here.
pg_variables=$(bash scripts/pg-cluster.sh start "$pgdir" "$port" --no-fsync) ||
  { echo "test.sh: the PostgreSQL server of the pg tests did not start (its message is above)" >&2; exit 1; }
eval "$pg_variables"

# The sanitizer step's build runs beside the tests below, at the idle
# scheduling class: it takes only the processor time they leave unused and
# yields the moment a test wants it. It runs in a session of its own, so that
# all its processes can be raised to the normal class once the other steps
# end (on a busy machine the idle class may get almost nothing), and ended
# if it is still not done BREV_SANITIZE_BUILD_LIMIT seconds after that.
sanitize_log="$root/build/sanitize-build.log"
sanitize_limit=${BREV_SANITIZE_BUILD_LIMIT:-1800}
setsid chrt --idle 0 bash scripts/test-sanitizers.sh --build-only >"$sanitize_log" 2>&1 &
sanitize_build=$!
# The sanitizer build's status once it ended, raised to the normal class,
# within its limit; 124 when it did not.
finish_sanitize_build() {
  local pid deadline=$((SECONDS + sanitize_limit))
  for pid in $(pgrep -s "$sanitize_build"); do chrt -a --other -p 0 "$pid" 2>/dev/null || true; done
  while kill -0 "$sanitize_build" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 1; done
  if kill -0 "$sanitize_build" 2>/dev/null; then
    kill -TERM -- -"$sanitize_build" 2>/dev/null || true
    wait "$sanitize_build" || true
    return 124
  fi
  wait "$sanitize_build"
}

# The tests wait on servers, windows and programs for much of their time:
# two more at once than there are cores keep a small machine's cores busy.
test_jobs=$(( $(nproc) + 2 ))
# ctest's limit for a test that sets none, and the cap of each sanitized program.
test_timeout=600
failed=()
junit="$root/build/ctest-junit.xml"
reports="$root/build/test-reports"
rm -rf "$reports"
(cd build && ctest --output-on-failure --no-tests=error -j"$test_jobs" --timeout "$test_timeout" \
  --output-junit "$junit") || failed+=(ctest)
# ctest passes over a program whose cases its discovery did not find: every
# program the build declares must have run every case it lists.
python3 scripts/declared_tests.py build "$junit" || failed+=("ctest's run of every declared case")
# Each case passes alone above; here each program passes whole, its cases in
# declared order and shuffled, so that no case leans on what another left
# behind.
python3 scripts/test-programs-whole.py build "$test_jobs" --reports "$reports/whole" ||
  failed+=("test programs run whole")
# The engine's find and browse tests and the readers' tests once more under
# the address and undefined-behaviour sanitizers (a build of their own, in
# build-sanitize).
sanitize_status=0
finish_sanitize_build || sanitize_status=$?
if [ $sanitize_status -eq 0 ]; then
  bash scripts/test-sanitizers.sh --run-only --cap "$test_timeout" --reports "$reports/sanitized" ||
    failed+=("find, browse and the readers under ASan and UBSan")
elif [ $sanitize_status -eq 124 ]; then
  tail -n 20 "$sanitize_log" >&2
  failed+=("the sanitizer build (not done ${sanitize_limit} s after the other steps)")
else
  cat "$sanitize_log" >&2
  failed+=("the sanitizer build")
fi
python3 scripts/test-skips.py "${skips_fail[@]}" --build build "$junit" "$reports" || failed+=("tests that skipped")

if [ ${#failed[@]} -gt 0 ]; then
  echo "test.sh: FAILED: $(printf '%s; ' "${failed[@]}" | sed 's/; $//')" >&2
  exit 1
fi
echo "test.sh: every step passed"

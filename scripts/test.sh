#!/usr/bin/env bash
# The README's test command, and CI's (.ci/run): installs what is missing,
# builds (the benchmarks too, which nothing runs here, so that a change that
# breaks one fails the run), starts a private PostgreSQL server for the `pg` tests, runs every
# test of every label with ctest, runs every test program whole once more in
# two orders, then runs the sanitizer step, whose build ran beside the tests,
# and lists the tests that skipped in any step and why. FTP, SMTP and HTTP
# servers are started by the tests that need them.
#
#   test.sh [--ci]
#
# Every tool and server the tests use is provided here, and the tests are told
# so (BREV_REQUIRE_SERVICES=1): a test whose tool or server is missing fails
# instead of skipping. Under --ci (CI's own run) or with CI set in the
# environment, a test that skips all the same fails the run too. The run ends
# with a line naming each step that failed, and a non-zero status, or with
# "test.sh: every step passed".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
[ $# -eq 0 ] || [ "$*" = --ci ] || { echo "usage: test.sh [--ci]" >&2; exit 2; }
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
# yields the moment a test wants it.
sanitize_log="$root/build/sanitize-build.log"
chrt --idle 0 bash scripts/test-sanitizers.sh --build-only >"$sanitize_log" 2>&1 &
sanitize_build=$!

# The tests wait on servers, windows and programs for much of their time:
# two more at once than there are cores keep a small machine's cores busy.
test_jobs=$(( $(nproc) + 2 ))
# ctest's limit for a test that sets none, and the cap of each sanitized program.
test_timeout=600
failed=()
junit="$root/build/ctest-junit.xml"
reports="$root/build/test-reports"
rm -rf "$reports"
(cd build && ctest --output-on-failure -j"$test_jobs" --timeout "$test_timeout" --output-junit "$junit") ||
  failed+=(ctest)
# Each case passes alone above; here each program passes whole, its cases in
# declared order and shuffled, so that no case leans on what another left
# behind.
python3 scripts/test-programs-whole.py build "$test_jobs" --reports "$reports/whole" ||
  failed+=("test programs run whole")
# The engine's find and browse tests and the readers' tests once more under
# the address and undefined-behaviour sanitizers (a build of their own, in
# build-sanitize).
if wait "$sanitize_build"; then
  bash scripts/test-sanitizers.sh --run-only --cap "$test_timeout" --reports "$reports/sanitized" ||
    failed+=("find, browse and the readers under ASan and UBSan")
else
  cat "$sanitize_log" >&2
  failed+=("the sanitizer build")
fi
python3 scripts/test-skips.py "${skips_fail[@]}" "$junit" "$reports" || failed+=("tests that skipped")

if [ ${#failed[@]} -gt 0 ]; then
  echo "test.sh: FAILED: $(printf '%s; ' "${failed[@]}" | sed 's/; $//')" >&2
  exit 1
fi
echo "test.sh: every step passed"

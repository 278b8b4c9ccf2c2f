#!/usr/bin/env bash
# The README's test command, and CI's (.ci/run): installs what is missing,
# builds, starts a private PostgreSQL server for the `pg` tests, runs every
# test of every label with ctest, lists the tests that skipped and why, runs
# every test program whole once more, then runs the sanitizer step. FTP,
# SMTP and HTTP servers are started by the tests that need them.
#
# Every tool and server the tests use is provided here, and the tests are told
# so (BREV_REQUIRE_SERVICES=1): a test whose tool or server is missing fails
# instead of skipping. The run ends with a line naming each step that failed,
# and a non-zero status, or with "test.sh: every step passed".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh
bash scripts/build.sh
export BREV_REQUIRE_SERVICES=1

pgdir=$(mktemp -d /tmp/brevwin-pg.XXXXXX)
chmod 755 "$pgdir"
trap 'bash "$root/scripts/pg-cluster.sh" stop "$pgdir"' EXIT
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
# A thrown-away server: its data need not reach the disk. A server that does
# not start has printed its own message; the run ends here.
pg_variables=$(bash scripts/pg-cluster.sh start "$pgdir" "$port" --no-fsync) ||
  { echo "test.sh: the PostgreSQL server of the pg tests did not start (its message is above)" >&2; exit 1; }
eval "$pg_variables"

failed=()
junit="$root/build/ctest-junit.xml"
(cd build && ctest --output-on-failure -j"$(nproc)" --timeout 600 --output-junit "$junit") || failed+=(ctest)
python3 scripts/ctest-skips.py "$junit" || failed+=("skips under CI")
# Each case passes alone above; here each program passes whole, its cases
# shuffled, so that no case leans on what another left behind.
python3 scripts/test-programs-whole.py build "$(nproc)" || failed+=("test programs run whole")
# The engine's find and browse tests and the readers' tests once more under
# the address and undefined-behaviour sanitizers (a build of their own, in
# build-sanitize).
bash scripts/test-sanitizers.sh || failed+=("find, browse and the readers under ASan and UBSan")

if [ ${#failed[@]} -gt 0 ]; then
  echo "test.sh: FAILED: $(IFS=,; echo "${failed[*]}" | sed 's/,/, /g')" >&2
  exit 1
fi
echo "test.sh: every step passed"

"""The test command's scripts as a failing run meets them: stub tools on PATH
in place of ctest and the servers, and a small test program whose cases leak,
hang or skip when told to (order_fixture.cpp, BREV_ORDER_FIXTURE). Each group
is a ctest test of its own (CMakeLists.txt beside this file)."""
import json
import os
import shutil
import stat
import subprocess
import tempfile
import time
import unittest

SOURCE = os.environ.get("BREV_SOURCE_ROOT", os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
SCRIPTS = os.path.join(SOURCE, "scripts")
FIXTURE = os.environ.get("BREV_ORDER_FIXTURE", "")


def write(path, text, executable=False):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as out:
        out.write(text)
    if executable:
        os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)


def run(command, folder, environment=None, timeout=60):
    """The command's exit status and its output, both streams together."""
    done = subprocess.run(command, cwd=folder, env=environment, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True, timeout=timeout)
    return done.returncode, done.stdout


def without_ci(**more):
    environment = {name: value for name, value in os.environ.items() if name != "CI"}
    environment.update(more)
    return environment


# A ctest JUnit report of one passed and one skipped case, as ctest writes it.
CTEST_JUNIT = """<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="Linux" tests="2" failures="0" disabled="0" skipped="1">
  <testcase name="Road.Passes" classname="Road.Passes" time="1" status="run">
    <system-out>[  PASSED  ]</system-out>
  </testcase>
  <testcase name="Road.NeedsAServer" classname="Road.NeedsAServer" time="0" status="notrun">
    <skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
    <system-out>road_test.cpp:12: Skipped
no PostgreSQL server named (BREVWIN_PG_HOST unset)

[  SKIPPED ] Road.NeedsAServer (0 ms)
</system-out>
  </testcase>
</testsuite>
"""


class Skips(unittest.TestCase):
    """test-skips.py over ctest's report and GoogleTest's own."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="brevskips.")
        self.addCleanup(shutil.rmtree, self.folder)

    def skips(self, *arguments):
        return run(["python3", os.path.join(SCRIPTS, "test-skips.py"), *arguments], self.folder)

    def test_lists_each_skip_with_its_reason_and_fails_only_when_told(self):
        write(os.path.join(self.folder, "ctest.xml"), CTEST_JUNIT)
        reports = os.path.join(self.folder, "whole")
        os.makedirs(reports)
        status, output = run([FIXTURE, f"--gtest_output=xml:{reports}/fixture.declared.xml"], self.folder)
        self.assertEqual(status, 0, output)
        write(os.path.join(reports, "crashed.xml"), "<testsuites><testsuite")  # a program that died writing it

        for fail, wanted in (([], 0), (["--fail"], 1)):
            status, output = self.skips(*fail, "ctest.xml", reports)
            self.assertEqual(status, wanted, output)
            self.assertIn("2 test run(s) skipped", output)
            self.assertIn("Road.NeedsAServer: no PostgreSQL server named (BREVWIN_PG_HOST unset) (ctest.xml)", output)
            self.assertIn("Fixture.SkipsForAMissingNeed: the fixture's outside need is missing "
                          "(fixture.declared.xml)", output)

    def test_no_skip_passes_even_when_told_to_fail(self):
        write(os.path.join(self.folder, "ctest.xml"), CTEST_JUNIT.replace('status="notrun"', 'status="run"')
              .replace('<skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>', ""))
        status, output = self.skips("--fail", "ctest.xml")
        self.assertEqual(status, 0, output)
        self.assertIn("no test skipped", output)


class TestCommand(unittest.TestCase):
    """scripts/test.sh and .ci/run in a copy of the tree whose other scripts
    and ctest are stubs: ctest reports one skipped test, and each step fails
    when its stub is told to."""

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="brevtestsh.")
        self.addCleanup(shutil.rmtree, self.root)
        os.makedirs(os.path.join(self.root, "scripts"))
        for name in ("test.sh", "test-skips.py"):
            shutil.copy(os.path.join(SCRIPTS, name), os.path.join(self.root, "scripts", name))
        shutil.copytree(os.path.join(SOURCE, ".ci"), os.path.join(self.root, ".ci"))
        stub = "#!/usr/bin/env bash\n"
        for name in ("install-deps.sh", "build.sh"):
            write(os.path.join(self.root, "scripts", name), stub + "mkdir -p build\n")
        write(os.path.join(self.root, "scripts", "pg-cluster.sh"),
              stub + '[ "$1" != start ] || echo "export BREVWIN_PG_HOST=127.0.0.1"\n')
        # A stub step fails when the variable of its name is set (the
        # sanitizer step in its run, after its build).
        write(os.path.join(self.root, "scripts", "test-sanitizers.sh"),
              stub + '[ "$1" != --run-only ] || [ -z "${STUB_SANITIZERS_FAIL:-}" ]\n')
        write(os.path.join(self.root, "scripts", "test-programs-whole.py"),
              "import os, sys\nsys.exit(1 if os.environ.get('STUB_WHOLE_FAIL') else 0)\n")
        self.bin = os.path.join(self.root, "stub-bin")
        write(os.path.join(self.bin, "ctest"), stub + """
while [ $# -gt 0 ]; do [ "$1" = --output-junit ] && junit=$2; shift; done
cat > "$junit" <<'REPORT'
""" + CTEST_JUNIT + "REPORT\n", executable=True)

    def environment(self, **more):
        return without_ci(PATH=self.bin + os.pathsep + os.environ["PATH"], **more)

    def test_a_skip_fails_ci_whatever_the_environment_says_and_is_listed_by_hand(self):
        cases = [
            ("CI's own run", [".ci/run"], {}, 1),
            ("CI's own run on a machine that says it is no CI", [".ci/run"], {"CI": "false"}, 1),
            ("by hand", ["scripts/test.sh"], {}, 0),
            ("by hand where the runner says CI", ["scripts/test.sh"], {"CI": "true"}, 1),
        ]
        for what, command, more, wanted in cases:
            with self.subTest(what):
                status, output = run(["bash", *command], self.root, self.environment(**more))
                self.assertEqual(status, wanted, output)
                self.assertIn("Road.NeedsAServer: no PostgreSQL server named", output)
                self.assertIn("test.sh: FAILED: tests that skipped" if wanted else "test.sh: every step passed",
                              output)

    def test_the_last_line_names_each_failed_step_once(self):
        status, output = run(["bash", "scripts/test.sh", "--ci"], self.root,
                             self.environment(STUB_SANITIZERS_FAIL="1", STUB_WHOLE_FAIL="1"))
        self.assertEqual(status, 1, output)
        self.assertEqual(output.splitlines()[-1],
                         "test.sh: FAILED: test programs run whole; find, browse and the readers under ASan and "
                         "UBSan; tests that skipped")

    def test_an_unknown_option_is_refused(self):
        status, output = run(["bash", "scripts/test.sh", "--fast"], self.root, self.environment())
        self.assertEqual(status, 2, output)
        self.assertIn("usage: test.sh [--ci]", output)


class WholePrograms(unittest.TestCase):
    """test-programs-whole.py over the fixture, named by a stub ctest's list."""

    def setUp(self):
        self.build = tempfile.mkdtemp(prefix="brevwhole.")
        self.addCleanup(shutil.rmtree, self.build)
        cases = ["Fixture.LeavesStateWhenAsked", "Fixture.FindsNoStateLeftBehind", "Fixture.PassesAlone",
                 "Fixture.SkipsForAMissingNeed"]
        listing = {"tests": [{"name": case, "command": [FIXTURE, f"--gtest_filter={case}"],
                              "properties": [{"name": "WORKING_DIRECTORY", "value": self.build},
                                             {"name": "TIMEOUT", "value": 30}]} for case in cases]}
        write(os.path.join(self.build, "listing.json"), json.dumps(listing))
        self.bin = os.path.join(self.build, "stub-bin")
        write(os.path.join(self.bin, "ctest"), f"#!/bin/sh\ncat '{self.build}/listing.json'\n", executable=True)

    def whole(self, seed, **more):
        environment = without_ci(PATH=self.bin + os.pathsep + os.environ["PATH"], BREV_WHOLE_SEED=str(seed), **more)
        return run(["python3", os.path.join(SCRIPTS, "test-programs-whole.py"), self.build, "2", "--reports",
                    os.path.join(self.build, "reports")], self.build, environment)

    def test_a_leak_into_a_later_case_fails_at_every_seed(self):
        # Shuffled alone, the leak showed for about half the seeds.
        for seed in range(1, 9):
            status, output = self.whole(seed, BREV_FIXTURE_LEAK="1")
            self.assertEqual(status, 1, f"seed {seed}:\n{output}")
            self.assertIn("scripts_order_fixture failed when run whole, its cases in declared order", output)

    def test_both_orders_pass_without_the_leak_and_keep_their_reports(self):
        status, output = self.whole(4242)
        self.assertEqual(status, 0, output)
        self.assertIn("2 passed, 0 failed (declared order and seed 4242)", output)
        program = os.path.basename(FIXTURE)
        self.assertEqual(sorted(os.listdir(os.path.join(self.build, "reports"))),
                         [f"{program}.declared.xml", f"{program}.seed-4242.xml"])


class SanitizedPrograms(unittest.TestCase):
    """sanitized-tests.sh --run-only over a build folder laid out as the
    sanitizer build's: the fixture in tests/, its ctest file beside."""

    def setUp(self):
        self.build = tempfile.mkdtemp(prefix="brevsanitized.")
        self.addCleanup(shutil.rmtree, self.build)
        os.makedirs(os.path.join(self.build, "tests"))
        shutil.copy(FIXTURE, os.path.join(self.build, "tests", "fixture_test"))
        write(os.path.join(self.build, "scripts", "CTestTestfile.cmake"),
              f'include("{self.build}/scripts/fixture_test[1]_include.cmake")\n')

    def sanitized(self, program, *options, **more):
        return run(["bash", os.path.join(SCRIPTS, "sanitized-tests.sh"), "--run-only", *options, self.build,
                    "the fixture", program, "--"], self.build, without_ci(**more))

    def test_a_hung_program_is_stopped_at_its_cap_and_named(self):
        started = time.monotonic()
        status, output = self.sanitized("fixture_test", "--cap", "2", BREV_FIXTURE_HANG="1")
        self.assertEqual(status, 1, output)
        self.assertLess(time.monotonic() - started, 20)
        self.assertIn("== fixture_test HUNG: stopped after 2 s (the fixture)", output)

    def test_a_program_in_pieces_runs_each_case_once_and_keeps_each_report(self):
        reports = os.path.join(self.build, "reports")
        status, output = self.sanitized("fixture_test:3", "--reports", reports)
        self.assertEqual(status, 0, output)
        for piece in (1, 2, 3):
            self.assertIn(f"== fixture_test (piece {piece} of 3) (the fixture)", output)
        status, listed = run(["python3", os.path.join(SCRIPTS, "test-skips.py"), reports], self.build)
        self.assertIn("1 test run(s) skipped", listed)
        ran = 0
        for report in os.listdir(reports):
            with open(os.path.join(reports, report)) as text:
                ran += text.read().count("<testcase ")
        self.assertEqual(ran, 4, "each of the fixture's four cases in one piece")

    def test_a_failing_program_fails_the_step(self):
        status, output = self.sanitized("fixture_test", BREV_FIXTURE_LEAK="1")
        self.assertEqual(status, 1, output)
        self.assertIn("== fixture_test FAILED (the fixture)", output)


def psql_command(database, *arguments):
    return ["psql", "-X", "-q", "-h", os.environ["BREVWIN_PG_HOST"], "-p", os.environ["BREVWIN_PG_PORT"],
            "-U", os.environ["BREVWIN_PG_USER"], "-d", database, "-v", "ON_ERROR_STOP=1", *arguments]


def psql(database, *arguments):
    return run(psql_command(database, *arguments), "/")


class StaffRole(unittest.TestCase):
    """scripts/pg-staff-role.sql run by several administrators at once, on one
    records database and on two, on the test command's server (BREVWIN_PG_*),
    under group role names of this run's own, so that no other test's group
    role is touched."""

    def setUp(self):
        if not os.environ.get("BREVWIN_PG_HOST"):
            reason = "no PostgreSQL server named (BREVWIN_PG_HOST unset)"
            if os.environ.get("BREV_REQUIRE_SERVICES") == "1":
                self.fail(reason + " (this run provides it: BREV_REQUIRE_SERVICES=1)")
            self.skipTest(reason)
        # The roles go last: the databases' rights name them.
        self.roles = []
        self.addCleanup(lambda: [self.administer(f"DROP ROLE IF EXISTS {role}") for role in self.roles])
        self.databases = [f"brevstaff_{os.getpid()}_{n}" for n in (1, 2)]
        for database in self.databases:
            self.addCleanup(self.administer, f"DROP DATABASE IF EXISTS {database}")
            status, output = self.administer(f"CREATE DATABASE {database}")
            self.assertEqual(status, 0, output)

    @staticmethod
    def administer(statement):
        return psql(os.environ["BREVWIN_PG_DATABASE"], "-At", "-c", statement)

    def run_at_once(self, script, databases):
        """The script given at one moment to a session on each database, once
        all of them are connected; each run's exit status and output."""
        application = f"brevstaffrace_{os.getpid()}"
        runs = [subprocess.Popen(psql_command(database, "-f", "-"), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, text=True, env=dict(os.environ, PGAPPNAME=application))
                for database in databases]
        connected = f"SELECT count(*) FROM pg_stat_activity WHERE application_name = '{application}'"
        deadline = time.monotonic() + 30
        while self.administer(connected)[1].strip() != str(len(runs)) and time.monotonic() < deadline:
            time.sleep(0.02)
        for session in runs:
            session.stdin.write(script)
            session.stdin.close()
        return [(session.wait(timeout=60), session.stdout.read()) for session in runs]

    def test_runs_at_once_on_one_database_and_on_two_all_succeed(self):
        with open(os.path.join(SCRIPTS, "pg-staff-role.sql")) as script:
            text = script.read()
        for round_ in range(6):
            role = f"brevstaff_{os.getpid()}_{round_}"
            self.roles.append(role)
            for status, output in self.run_at_once(text.replace("brevwin_staff", role), self.databases * 3):
                self.assertEqual(status, 0, f"round {round_}:\n{output}")


if __name__ == "__main__":
    unittest.main()

"""The test command's scripts as a failing run meets them: stub tools on PATH
in place of ctest and the servers, and a small test program whose cases leak,
hang or skip when told to (order_fixture.cpp, BREV_ORDER_FIXTURE). Each group
is a ctest test of its own (CMakeLists.txt beside this file)."""
import importlib.util
import json
import os
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest

SOURCE = os.environ.get("BREV_SOURCE_ROOT", os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
SCRIPTS = os.path.join(SOURCE, "scripts")
FIXTURE = os.environ.get("BREV_ORDER_FIXTURE", "")
RUNNER = os.environ.get("BREV_CASE_RUNNER", "")
sys.path.insert(0, SCRIPTS)
import declared_tests  # noqa: E402 (the scripts' own folder first)

# case_runner's exit status for a case that skipped: ctest's SKIP_RETURN_CODE.
CASE_SKIPPED = declared_tests.CASE_SKIPPED_STATUS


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


def gone(pid, seconds=20):
    """Whether the process ended (or only its exit status is left) within
    the seconds given."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            with open(f"/proc/{pid}/stat") as stat_file:
                if stat_file.read().rsplit(")", 1)[1].split()[0] in ("Z", "X"):
                    return True
        except FileNotFoundError:
            return True
        time.sleep(0.05)
    return False


def pid_in(path, seconds=20):
    """The process id a fixture wrote to the file, once it is there."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if os.path.exists(path):
            with open(path) as text:
                written = text.read()
            if written.endswith("\n"):
                return int(written)
        time.sleep(0.05)
    raise AssertionError(f"no process id in {path}")


def processes_in(folder):
    """The processes whose working folder is the one given (the stub steps
    of a copied tree run there)."""
    found = []
    for name in os.listdir("/proc"):
        try:
            if name.isdigit() and os.readlink(f"/proc/{name}/cwd") == folder:
                found.append(int(name))
        except OSError:
            pass
    return found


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


# GoogleTest's report of a program with a skipped case and a disabled one.
GTEST_REPORT = """<?xml version="1.0" encoding="UTF-8"?>
<testsuites tests="3" failures="0" disabled="1" errors="0" name="AllTests">
  <testsuite name="Reader" tests="3" failures="0" disabled="1" skipped="1" errors="0">
    <testcase name="Reads" status="run" result="completed" classname="Reader" />
    <testcase name="NeedsASanitizer" status="run" result="skipped" classname="Reader">
      <skipped message="reader_test.cpp:9&#x0A;built without the address sanitizer"><![CDATA[...]]></skipped>
    </testcase>
    <testcase name="DISABLED_FailsToday" status="notrun" result="suppressed" classname="Reader" />
  </testsuite>
</testsuites>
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

    def test_a_folder_stands_for_the_reports_in_the_folders_below_it_too(self):
        # The test command hands over its reports' folder, each step's in a folder of its own.
        write(os.path.join(self.folder, "reports", "whole", "reader_test.declared.xml"), GTEST_REPORT)
        write(os.path.join(self.folder, "reports", "sanitized", "reader_test.0.xml"), GTEST_REPORT)
        status, output = self.skips("--fail", "reports")
        self.assertEqual(status, 1, output)
        for step in ("whole/reader_test.declared.xml", "sanitized/reader_test.0.xml"):
            self.assertIn(f"Reader.NeedsASanitizer: built without the address sanitizer ({step})", output)

    def test_a_disabled_case_fails_as_a_skip_does_named_by_what_disabled_it(self):
        # ctest's report says "disabled" alone, and the discovery drops a
        # DISABLED_ from the test's name: ctest's list of the build tells a
        # case disabled by its name from a test disabled by ctest's property.
        disabled = CTEST_JUNIT.replace('status="notrun"', 'status="disabled"').replace(
            '<skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>', "").replace("[  SKIPPED ]", "Disabled")
        write(os.path.join(self.folder, "ctest.xml"), disabled.replace("Road.Passes", "Road.SwitchedOff").replace(
            'status="run"', 'status="disabled"'))
        write(os.path.join(self.folder, "whole", "reader_test.declared.xml"),
              GTEST_REPORT.replace('result="skipped"', 'result="completed"'))
        stubs = stub_ctest(self.folder, [("Road.NeedsAServer", ["road_test", "--gtest_filter=Road.DISABLED_NeedsAServer"]),
                                         ("Road.SwitchedOff", ["road_test", "--gtest_filter=Road.SwitchedOff"])])
        for fail, wanted in (([], 0), (["--fail"], 1)):
            status, output = run(["python3", os.path.join(SCRIPTS, "test-skips.py"), *fail, "--build", self.folder,
                                  "ctest.xml", "whole"], self.folder,
                                 without_ci(PATH=stubs + os.pathsep + os.environ["PATH"]))
            self.assertEqual(status, wanted, output)
            self.assertIn("Road.NeedsAServer: disabled (DISABLED_ in its name) (ctest.xml)", output)
            self.assertIn("Road.SwitchedOff: disabled (ctest's DISABLED property) (ctest.xml)", output)
            self.assertIn("Reader.DISABLED_FailsToday: disabled (DISABLED_ in its name) (reader_test.declared.xml)",
                          output)
            self.assertNotIn("NeedsASanitizer", output)

    def test_no_skip_passes_even_when_told_to_fail(self):
        write(os.path.join(self.folder, "ctest.xml"), CTEST_JUNIT.replace('status="notrun"', 'status="run"')
              .replace('<skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>', ""))
        status, output = self.skips("--fail", "ctest.xml")
        self.assertEqual(status, 0, output)
        self.assertIn("no test skipped", output)


STUB = "#!/usr/bin/env bash\n"


def command_tree(root, real_scripts):
    """A scratch tree whose .ci/run, scripts/test.sh and the scripts named
    are the real ones, with stubs that install nothing and start no
    PostgreSQL server (its folder goes at delete, as the real script's
    does); the build and the sanitizer step's script are the caller's."""
    os.makedirs(os.path.join(root, "scripts"))
    for name in ("test.sh", *real_scripts):
        shutil.copy(os.path.join(SCRIPTS, name), os.path.join(root, "scripts", name))
    shutil.copytree(os.path.join(SOURCE, ".ci"), os.path.join(root, ".ci"))
    write(os.path.join(root, "scripts", "install-deps.sh"), STUB)
    write(os.path.join(root, "scripts", "pg-cluster.sh"),
          STUB + '[ "$1" != start ] || echo "export BREVWIN_PG_HOST=127.0.0.1"\n[ "$1" != delete ] || rmdir -- "$2"\n')


class StubbedTree(unittest.TestCase):
    """A copy of the tree in which scripts/test.sh and .ci/run are real and
    the other scripts and ctest are stubs: ctest reports one skipped test,
    and each step fails when its stub is told to."""

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="brevtestsh.")
        self.addCleanup(shutil.rmtree, self.root)
        command_tree(self.root, ["test-skips.py"])
        write(os.path.join(self.root, "scripts", "build.sh"), STUB + "mkdir -p build\n")
        # A stub step fails when the variable of its name is set (the
        # sanitizer step in its run, after its build); with STUB_STEP_SKIPS
        # the later steps report a skip each, in their own report folders.
        # The sanitizer build hangs, or waits until it runs at the normal
        # scheduling class, when STUB_SANITIZE_BUILD says so.
        self.gtest_report = os.path.join(self.root, "stub-gtest-report.xml")
        write(self.gtest_report, GTEST_REPORT)
        self.build_class = os.path.join(self.root, "sanitize-build.class")
        write(os.path.join(self.root, "scripts", "test-sanitizers.sh"), STUB + f"""
case "$1" in
  --build-only)
    case "${{STUB_SANITIZE_BUILD:-}}" in
      hang) while :; do sleep 1; done ;;
      raised) until chrt -p $$ | grep -q SCHED_OTHER; do sleep 0.1; done; chrt -p $$ >"{self.build_class}" ;;
    esac ;;
  --run-only)
    [ -z "${{STUB_STEP_SKIPS:-}}" ] || {{ mkdir -p "$5" && cp "{self.gtest_report}" "$5/reader_test.0.xml"; }}
    [ -z "${{STUB_SANITIZERS_FAIL:-}}" ] ;;
esac
""")
        write(os.path.join(self.root, "scripts", "test-programs-whole.py"), f"""import os, shutil, sys
if os.environ.get("STUB_STEP_SKIPS"):
    os.makedirs(sys.argv[4], exist_ok=True)
    shutil.copy("{self.gtest_report}", os.path.join(sys.argv[4], "reader_test.declared.xml"))
sys.exit(1 if os.environ.get("STUB_WHOLE_FAIL") else 0)
""")
        write(os.path.join(self.root, "scripts", "declared_tests.py"),
              "import os, sys\ndef listed_cases(build):\n    return []\nif __name__ == '__main__':\n"
              "    sys.exit(1 if os.environ.get('STUB_DECLARED_FAIL') else 0)\n")
        # ctest writes its report, or, as the real one does, finds no test
        # (STUB_CTEST_NONE) and fails for it only when told to.
        self.clean_report = os.path.join(self.root, "stub-ctest-clean.xml")
        write(self.clean_report, CTEST_JUNIT.replace('status="notrun"', 'status="run"')
              .replace('<skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>', ""))
        self.bin = os.path.join(self.root, "stub-bin")
        write(os.path.join(self.bin, "ctest"), STUB + """
no_tests=ignore
while [ $# -gt 0 ]; do
  case "$1" in --output-junit) junit=$2 ;; --no-tests=*) no_tests=${1#*=} ;; esac
  shift
done
if [ -n "${STUB_CTEST_NONE:-}" ]; then
  echo '<testsuite tests="0"></testsuite>' >"$junit"
  echo "No tests were found!!!"
  [ "$no_tests" != error ] || exit 8
  exit 0
fi
if [ -n "${STUB_CTEST_REPORT:-}" ]; then cp "$STUB_CTEST_REPORT" "$junit"; exit 0; fi
cat > "$junit" <<'REPORT'
""" + CTEST_JUNIT + "REPORT\n", executable=True)

    def environment(self, **more):
        return without_ci(PATH=self.bin + os.pathsep + os.environ["PATH"], **more)



class TestCommand(StubbedTree):
    """scripts/test.sh and .ci/run: what each step's outcome makes of the run."""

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
                             self.environment(STUB_SANITIZERS_FAIL="1", STUB_WHOLE_FAIL="1", STUB_DECLARED_FAIL="1"))
        self.assertEqual(status, 1, output)
        self.assertEqual(output.splitlines()[-1],
                         "test.sh: FAILED: ctest's run of every declared case; test programs run whole; find, browse "
                         "and the readers under ASan and UBSan; tests that skipped")

    def test_the_skips_of_every_step_fail_ci(self):
        status, output = run([".ci/run"], self.root,
                             self.environment(STUB_CTEST_REPORT=self.clean_report, STUB_STEP_SKIPS="1"))
        self.assertEqual(status, 1, output)
        for report in ("whole/reader_test.declared.xml", "sanitized/reader_test.0.xml"):
            self.assertIn(f"Reader.NeedsASanitizer: built without the address sanitizer ({report})", output)
            self.assertIn(f"Reader.DISABLED_FailsToday: disabled (DISABLED_ in its name) ({report})", output)
        self.assertEqual(output.splitlines()[-1], "test.sh: FAILED: tests that skipped")

    def test_a_ctest_run_that_finds_no_test_fails(self):
        status, output = run([".ci/run"], self.root, self.environment(STUB_CTEST_NONE="1"))
        self.assertEqual(status, 1, output)
        self.assertEqual(output.splitlines()[-1], "test.sh: FAILED: ctest")

    def test_googletests_own_settings_in_the_environment_are_refused_by_hand_and_in_ci(self):
        for command in (["bash", "scripts/test.sh"], [".ci/run"]):
            with self.subTest(command[-1]):
                status, output = run(command, self.root, self.environment(GTEST_FILTER="Road.*"))
                self.assertEqual(status, 2, output)
                self.assertIn("test.sh: GoogleTest's settings are in the environment (GTEST_FILTER)", output)

    def test_an_unknown_option_is_refused(self):
        status, output = run(["bash", "scripts/test.sh", "--fast"], self.root, self.environment())
        self.assertEqual(status, 2, output)
        self.assertIn("usage: test.sh [--ci]", output)


class SanitizerBuild(StubbedTree):
    """scripts/test.sh's bound on the sanitizer build that runs beside the
    other steps."""

    def test_a_sanitizer_build_still_running_long_after_the_other_steps_is_ended_and_named(self):
        started = time.monotonic()
        status, output = run([".ci/run"], self.root, self.environment(
            STUB_CTEST_REPORT=self.clean_report, STUB_SANITIZE_BUILD="hang", BREV_SANITIZE_BUILD_LIMIT="2"))
        self.assertEqual(status, 1, output)
        self.assertLess(time.monotonic() - started, 40)
        self.assertEqual(output.splitlines()[-1],
                         "test.sh: FAILED: the sanitizer build (not done 2 s after the other steps)")
        self.assertTrue(all(gone(pid) for pid in processes_in(self.root)), "the sanitizer build was left running")

    def test_the_sanitizer_build_runs_at_the_normal_class_once_the_other_steps_end(self):
        # Leaving the idle class takes the right to raise a priority (root's,
        # CAP_SYS_NICE): asked of the machine here. Without it the limit
        # alone bounds the build.
        may_raise = subprocess.run(["chrt", "--idle", "0", "sh", "-c", "chrt --other -p 0 $$"],
                                   capture_output=True).returncode == 0
        status, output = run([".ci/run"], self.root, self.environment(
            STUB_CTEST_REPORT=self.clean_report, STUB_SANITIZE_BUILD="raised", BREV_SANITIZE_BUILD_LIMIT="20"))
        if may_raise:
            self.assertEqual(status, 0, output)
            with open(self.build_class) as scheduling_class:
                self.assertIn("SCHED_OTHER", scheduling_class.read())
        else:
            self.assertEqual(output.splitlines()[-1],
                             "test.sh: FAILED: the sanitizer build (not done 20 s after the other steps)")


FIXTURE_CASES = ["Fixture.LeavesStateWhenAsked", "Fixture.FindsNoStateLeftBehind", "Fixture.PassesAlone",
                 "Fixture.SkipsForAMissingNeed"]


def stub_ctest(build, tests):
    """A stub ctest, in the build's stub-bin (returned), whose list
    (--show-only=json-v1) holds the tests given: (name, command,
    properties) or (name, command)."""
    listing = {"tests": [{"name": name, "command": command, "properties": rest[0] if rest else []}
                         for name, command, *rest in tests]}
    write(os.path.join(build, "listing.json"), json.dumps(listing))
    stubs = os.path.join(build, "stub-bin")
    write(os.path.join(stubs, "ctest"), f"#!/bin/sh\ncat '{build}/listing.json'\n", executable=True)
    return stubs


def stub_build(build, cases=None, limits=None, declared=None, launcher=(), properties=None, plain=()):
    """Lays out a build folder whose ctest files declare the programs named
    (the fixture's by default) and whose stub ctest lists the fixture's
    cases given, each run through `launcher` with its limit (30 s unless
    named in `limits`) and the further properties `properties` names for
    it, then the plain tests `plain` (as stub_ctest takes them). Returns the
    stub's folder."""
    cases = FIXTURE_CASES if cases is None else cases
    limits = limits or {}
    properties = properties or {}
    declared = [os.path.basename(FIXTURE)] if declared is None else declared
    write(os.path.join(build, "scripts", "CTestTestfile.cmake"),
          "".join(f'include("{build}/scripts/{name}[1]_include.cmake")\n' for name in declared))
    return stub_ctest(build, [(case, [*launcher, FIXTURE, f"--gtest_filter={case}"],
                               [{"name": "WORKING_DIRECTORY", "value": build},
                                {"name": "TIMEOUT", "value": limits.get(case, 30)},
                                {"name": "SKIP_RETURN_CODE", "value": CASE_SKIPPED},
                                *properties.get(case, [])]) for case in cases] + list(plain))


class WholePrograms(unittest.TestCase):
    """test-programs-whole.py over the fixture, named by a stub ctest's list."""

    def setUp(self):
        self.build = tempfile.mkdtemp(prefix="brevwhole.")
        self.addCleanup(shutil.rmtree, self.build)
        self.bin = stub_build(self.build)

    def whole(self, seed, **more):
        environment = without_ci(PATH=self.bin + os.pathsep + os.environ["PATH"], BREV_WHOLE_SEED=str(seed), **more)
        return run(["python3", os.path.join(SCRIPTS, "test-programs-whole.py"), self.build, "2", "--reports",
                    os.path.join(self.build, "reports")], self.build, environment)

    def test_a_hung_case_is_named_at_its_own_limit_and_all_its_program_started_ended(self):
        # Through case_runner, as ctest's list runs it: the server that the
        # case started in a session of its own goes too.
        stub_build(self.build, limits={"Fixture.LeavesStateWhenAsked": 2}, launcher=[RUNNER])
        child_file, daemon_file = (os.path.join(self.build, name) for name in ("child.pid", "daemon.pid"))
        started = time.monotonic()
        status, output = self.whole(7, BREV_FIXTURE_HANG=child_file, BREV_FIXTURE_DAEMON=daemon_file)
        self.assertEqual(status, 1, output)
        self.assertLess(time.monotonic() - started, 60, "each run ended at the hung case's 2 s, not at 4 cases' 92 s")
        self.assertIn("[ RUN      ] Fixture.LeavesStateWhenAsked\n"
                      "(hung in Fixture.LeavesStateWhenAsked: ended after 2 s, its limit)", output)
        self.assertTrue(gone(pid_in(child_file)), "the hung program's child was left running")
        self.assertTrue(gone(pid_in(daemon_file)), "the hung case's server was left running")

    def test_a_step_that_runs_less_than_the_build_declares_fails(self):
        cases = [
            ("an empty list", {"cases": [], "declared": []}, {}, "nothing ran whole"),
            ("a declared program without cases", {"declared": [os.path.basename(FIXTURE), "reader_test"]}, {},
             "reader_test: declared, and no case of it is in ctest's list"),
            ("a case that ends the process", {}, {"BREV_FIXTURE_EXIT": "LeavesStateWhenAsked"},
             "(the program ended with status 0 in Fixture.LeavesStateWhenAsked, which never finished: 0 of its 4 "
             "cases ended)"),
            # Run last in declared order: every case started.
            ("the last case ends the process", {}, {"BREV_FIXTURE_EXIT": "SkipsForAMissingNeed"},
             "(the program ended with status 0 in Fixture.SkipsForAMissingNeed, which never finished: 3 of its 4 "
             "cases ended)"),
            ("the program ends before it writes its report", {}, {"BREV_FIXTURE_EXIT": "TearDown"},
             "(no readable XML report "),
            ("GoogleTest's filter in the environment", {}, {"GTEST_FILTER": "Fixture.PassesAlone"},
             "GoogleTest's settings are in the environment (GTEST_FILTER=Fixture.PassesAlone)"),
        ]
        for what, build, more, wanted in cases:
            with self.subTest(what):
                stub_build(self.build, **build)
                status, output = self.whole(5, **more)
                self.assertEqual(status, 1, output)
                self.assertIn(wanted, output)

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
        shutil.copy(RUNNER, os.path.join(self.build, "tests", "case_runner"))
        write(os.path.join(self.build, "scripts", "CTestTestfile.cmake"),
              f'include("{self.build}/scripts/fixture_test[1]_include.cmake")\n')

    def sanitized(self, program, *options, **more):
        return run(["bash", os.path.join(SCRIPTS, "sanitized-tests.sh"), "--run-only", *options, self.build,
                    "the fixture", program, "--"], self.build, without_ci(**more))

    def test_a_hung_program_is_stopped_at_its_cap_and_named_with_its_case(self):
        child_file, daemon_file = (os.path.join(self.build, name) for name in ("child.pid", "daemon.pid"))
        started = time.monotonic()
        status, output = self.sanitized("fixture_test", "--cap", "2", BREV_FIXTURE_HANG=child_file,
                                        BREV_FIXTURE_DAEMON=daemon_file)
        self.assertEqual(status, 1, output)
        self.assertLess(time.monotonic() - started, 40)
        self.assertIn("== fixture_test HUNG in Fixture.LeavesStateWhenAsked: stopped after 2 s (the fixture)", output)
        self.assertTrue(gone(pid_in(child_file)), "the hung program's child was left running")
        self.assertTrue(gone(pid_in(daemon_file)), "the hung case's server was left running")

    def test_a_program_fewer_of_whose_cases_end_than_it_has_fails(self):
        reports = os.path.join(self.build, "reports")
        cases = [
            ("a case that ends its piece", "fixture_test:2", {"BREV_FIXTURE_EXIT": "LeavesStateWhenAsked"},
             "== fixture_test FAILED: 2 of its 4 enabled cases ended (it ended in Fixture.LeavesStateWhenAsked) "
             "(the fixture)"),
            ("the last case ends the process", "fixture_test", {"BREV_FIXTURE_EXIT": "SkipsForAMissingNeed"},
             "== fixture_test FAILED: 3 of its 4 enabled cases ended (it ended in Fixture.SkipsForAMissingNeed) "
             "(the fixture)"),
            ("the program ends before it writes its report", "fixture_test", {"BREV_FIXTURE_EXIT": "TearDown"},
             f"(no readable XML report {reports}/fixture_test.0.xml"),
        ]
        for what, program, more, wanted in cases:
            with self.subTest(what):
                status, output = self.sanitized(program, "--reports", reports, **more)
                self.assertEqual(status, 1, output)
                self.assertIn(wanted, output)
        status, output = self.sanitized("fixture_test", GTEST_FILTER="Fixture.PassesAlone")
        self.assertEqual(status, 2, output)
        self.assertIn("sanitized-tests.sh: GoogleTest's settings are in the environment (GTEST_FILTER)", output)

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


class CaseRunner(unittest.TestCase):
    """case_runner (BREV_CASE_RUNNER), which runs every discovered case, over
    the fixture: the case that a command names must run, and nothing that the
    program started outlives it."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="brevrunner.")
        self.addCleanup(shutil.rmtree, self.folder)

    def runner(self, *arguments, **more):
        return run([RUNNER, FIXTURE, *arguments], self.folder, without_ci(**more))

    def test_the_case_a_command_names_must_have_run(self):
        named = "--gtest_filter=Fixture.PassesAlone"
        cases = [
            ("it passed", [named], {}, 0, "[       OK ] Fixture.PassesAlone ("),
            ("it skipped, naming its need", ["--gtest_filter=Fixture.SkipsForAMissingNeed"], {}, CASE_SKIPPED,
             "[  skipped ] Fixture.SkipsForAMissingNeed ("),
            ("it skipped, and the program failed after", ["--gtest_filter=Fixture.SkipsForAMissingNeed"],
             {"BREV_FIXTURE_EXIT": "TearDown=1"}, 1, "[  skipped ] Fixture.SkipsForAMissingNeed ("),
            ("the program ended with the runner's skip status itself", [named],
             {"BREV_FIXTURE_EXIT": f"PassesAlone={CASE_SKIPPED}"}, 1,
             f"case_runner: the program ended with status {CASE_SKIPPED}, which ctest would take for a skip"),
            ("a later filter removed it", [named, "--gtest_filter=-Fixture.PassesAlone"], {}, 1,
             "case_runner: the program ended well without running Fixture.PassesAlone"),
            ("a later filter ran another case", [named, "--gtest_filter=Fixture.FindsNoStateLeftBehind"], {}, 1,
             "without running Fixture.PassesAlone"),
            ("the case ended the process", ["--gtest_filter=Fixture.LeavesStateWhenAsked"],
             {"BREV_FIXTURE_EXIT": "LeavesStateWhenAsked"}, 1, "without running Fixture.LeavesStateWhenAsked"),
            ("a failing run keeps its status", ["--gtest_filter=Fixture.LeavesStateWhenAsked:Fixture.FindsNoState*"],
             {"BREV_FIXTURE_LEAK": "1"}, 1, "[  FAILED  ] Fixture.FindsNoStateLeftBehind"),
            ("a listing names no case", ["--gtest_list_tests"], {}, 0, "  SkipsForAMissingNeed"),
        ]
        for what, arguments, more, wanted_status, wanted in cases:
            with self.subTest(what):
                status, output = self.runner(*arguments, **more)
                self.assertEqual(status, wanted_status, output)
                self.assertIn(wanted, output)

    def test_what_the_program_left_running_is_ended(self):
        daemon_file = os.path.join(self.folder, "daemon.pid")
        status, output = self.runner("--gtest_filter=Fixture.LeavesStateWhenAsked", BREV_FIXTURE_DAEMON=daemon_file)
        self.assertEqual(status, 0, output)
        self.assertIn("case_runner: ending 1 process(es) that the program left running", output)
        self.assertTrue(gone(pid_in(daemon_file)), "the server the case started in a session of its own is running")

    def test_a_runner_told_to_end_ends_the_program_and_all_it_started(self):
        child_file, daemon_file = (os.path.join(self.folder, name) for name in ("child.pid", "daemon.pid"))
        runner = subprocess.Popen([RUNNER, FIXTURE, "--gtest_filter=Fixture.LeavesStateWhenAsked"], cwd=self.folder,
                                  env=without_ci(BREV_FIXTURE_HANG=child_file, BREV_FIXTURE_DAEMON=daemon_file),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(runner.kill)
        left = [pid_in(child_file), pid_in(daemon_file)]
        runner.terminate()
        self.assertEqual(runner.wait(timeout=60), -signal.SIGTERM)
        self.assertTrue(all(gone(pid) for pid in left), "the hung program or its server was left running")


class TestPrograms(unittest.TestCase):
    """cmake/BrevTesting.cmake's rules for a test program, on a small tree of
    programs made with it (test_program_tree): each discovered case runs
    through case_runner, and a program whose listing could hide a case is
    refused by the build."""

    def setUp(self):
        self.build = tempfile.mkdtemp(prefix="brevprograms.")
        self.addCleanup(shutil.rmtree, self.build)

    def configure(self, *options):
        return run(["cmake", "-S", os.path.join(SOURCE, "scripts", "tests", "test_program_tree"), "-B", self.build,
                    f"-DBREV_CMAKE_DIR={os.path.join(SOURCE, 'cmake')}", *options], self.build, timeout=240)

    def build_target(self, target):
        return run(["cmake", "--build", self.build, "--target", target], self.build, timeout=240)

    def test_each_discovered_case_runs_through_the_case_runner(self):
        status, output = self.configure()
        self.assertEqual(status, 0, output)
        status, output = self.build_target("fixture_test")
        self.assertEqual(status, 0, output)
        status, listing = run(["ctest", "--show-only=json-v1"], self.build)
        self.assertEqual(status, 0, listing)
        commands = {test["name"]: test.get("command") for test in json.loads(listing)["tests"]}
        for case in FIXTURE_CASES:
            self.assertEqual(os.path.basename(commands[case][0]), "case_runner", commands[case])
            self.assertEqual(commands[case][2], f"--gtest_filter={case}")
        status, output = run(["ctest", "-R", "^Fixture\\.", "--output-on-failure"], self.build, timeout=120)
        self.assertEqual(status, 0, output)
        self.assertIn("0 tests failed out of 4", output)

    def test_a_main_or_a_filter_of_the_programs_own_is_refused(self):
        status, output = self.configure()
        self.assertEqual(status, 0, output)
        cases = [("own_main_test", "multiple definition of `main'"),
                 ("own_filter_test", "hides 1 case(s) from its own listing (a filter of its own), which would then "
                                     "run nowhere; a test program's listing is GoogleTest's alone: "
                                     "Fixture.PassesAlone")]
        for target, wanted in cases:
            with self.subTest(target):
                status, output = self.build_target(target)
                self.assertNotEqual(status, 0, output)
                self.assertIn(wanted, " ".join(output.split()))  # cmake wraps its messages

    def test_a_program_whose_cases_reach_ctest_another_way_is_refused(self):
        status, output = self.configure("-DBYPASS=ON")
        self.assertNotEqual(status, 0, output)
        self.assertIn("Test programs whose cases reach ctest without brev_discover_tests", output)
        self.assertIn("bypass_test", output)


# What declared_tests.py names in test_program_tree built with -DPASSING=ON,
# and what ctest says of its group of Python tests that ran none.
PLANTED_PASSES = ["flagged.Fixture.PassesAlone: its ctest property WILL_FAIL",
                  "flagged.Fixture.FindsNoStateLeftBehind: its ctest property PASS_REGULAR_EXPRESSION",
                  "inverted_gate: its ctest property WILL_FAIL",
                  "matched_gate: its ctest property PASS_REGULAR_EXPRESSION",
                  "filtered.Fixture.PassesAlone: its ctest property ENVIRONMENT GTEST_FILTER=Fixture.PassesAlone",
                  "added.Fixture.PassesAlone: ctest runs it without case_runner",
                  "added.Fixture.PassesAlone: a later filter (--gtest_filter=-*) takes the place of its own",
                  "plain_test: ctest runs the GoogleTest program ",
                  "plain_test.through_shell: ctest runs the GoogleTest program "]
RENAMED_GROUP = "unittest_group.py: renamed_group.Renamed ran no test"


class TreeRuns(unittest.TestCase):
    """The test command's steps as they run a small tree of test programs
    (test_program_tree, with -DPASSING=ON): the real ctest, case_runner and
    scripts, each fault of a run put in and named."""

    @classmethod
    def setUpClass(cls):
        cls.build = tempfile.mkdtemp(prefix="brevtreeruns.")
        status, output = run(["cmake", "-S", os.path.join(SOURCE, "scripts", "tests", "test_program_tree"), "-B",
                              cls.build, f"-DBREV_CMAKE_DIR={os.path.join(SOURCE, 'cmake')}", "-DPASSING=ON"],
                             cls.build, timeout=240)
        if status == 0:
            status, output = run(["cmake", "--build", cls.build], cls.build, timeout=240)
        cls.made = (status, output)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.build)

    def setUp(self):
        self.assertEqual(self.made[0], 0, self.made[1])

    def ctest(self, *arguments, **more):
        return run(["ctest", "--output-on-failure", *arguments], self.build, without_ci(**more), timeout=120)

    def test_a_case_that_did_not_run_fails_and_a_skip_is_the_runners_word(self):
        status, listing = run(["ctest", "--show-only=json-v1"], self.build)
        self.assertEqual(status, 0, listing)
        for test in json.loads(listing)["tests"]:
            if test["name"].startswith("Fixture."):
                properties = {p["name"]: p["value"] for p in test.get("properties", [])}
                self.assertEqual(properties.get("SKIP_RETURN_CODE"), CASE_SKIPPED, test)
        cases = [
            ("a case that ended the process", "^Fixture\\.LeavesStateWhenAsked$",
             {"BREV_FIXTURE_EXIT": "LeavesStateWhenAsked"}, 8,
             "case_runner: the program ended well without running Fixture.LeavesStateWhenAsked"),
            ("a case that skipped, and a program that failed after", "^Fixture\\.SkipsForAMissingNeed$",
             {"BREV_FIXTURE_EXIT": "TearDown=1"}, 8, "[  skipped ] Fixture.SkipsForAMissingNeed"),
            ("a case that skipped", "^Fixture\\.SkipsForAMissingNeed$", {}, 0, "***Skipped"),
        ]
        for what, pattern, more, wanted_status, wanted in cases:
            with self.subTest(what):
                status, output = self.ctest("-R", pattern, **more)
                self.assertEqual(status, wanted_status, output)
                self.assertIn(wanted, output)
                if wanted_status:
                    self.assertIn("tests failed out of 1", output)
                    self.assertNotIn("***Skipped", output)

    def test_a_case_that_ends_the_process_fails_the_whole_run_even_last(self):
        status, output = run(["python3", os.path.join(SCRIPTS, "test-programs-whole.py"), self.build, "2"],
                             self.build, without_ci(BREV_FIXTURE_EXIT="SkipsForAMissingNeed",
                                                    BREV_WHOLE_SEED="1"))
        self.assertEqual(status, 1, output)
        self.assertIn("== fixture_test failed when run whole, its cases in declared order", output)
        self.assertIn("(the program ended with status 0 in Fixture.SkipsForAMissingNeed, which never finished: 3 of "
                      "its 4 cases ended)", output)

    def test_what_lets_a_case_or_a_check_pass_without_running_fails_ctests_step(self):
        status, output = self.ctest("--output-junit", "junit.xml")
        self.assertNotEqual(status, 0, output)
        self.assertIn(RENAMED_GROUP, output)
        status, output = run(["python3", os.path.join(SCRIPTS, "declared_tests.py"), self.build, "junit.xml"],
                             self.build, without_ci())
        self.assertEqual(status, 1, output)
        for wanted in PLANTED_PASSES:
            self.assertIn(wanted, output)
        self.assertNotIn("flagged.Fixture.LeavesStateWhenAsked", output)


class TreeCommand(unittest.TestCase):
    """.ci/run and scripts/test.sh over a scratch tree that carries the real
    scripts of every step and builds test_program_tree (-DPASSING= from
    STUB_PASSING) as its build; its sanitizer step runs the real
    sanitized-tests.sh over the tree's fixture_test. Each way a case could
    pass, skip or go uncounted without running, planted, fails the run by
    hand and in CI, naming the step and the case or program."""

    SANITIZED = "find, browse and the readers under ASan and UBSan"

    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="brevtreecommand.")
        command_tree(cls.root, ["test-skips.py", "declared_tests.py", "test-programs-whole.py", "gtest_runner.py",
                                "sanitized-tests.sh"])
        tree = os.path.join(SOURCE, "scripts", "tests", "test_program_tree")
        # Configured again only when STUB_PASSING changes.
        write(os.path.join(cls.root, "scripts", "build.sh"), STUB + f"""
passing=${{STUB_PASSING:-OFF}}
{{ grep -qx "PASSING:UNINITIALIZED=$passing" build/CMakeCache.txt 2>/dev/null ||
    cmake -S "{tree}" -B build -DBREV_CMAKE_DIR="{os.path.join(SOURCE, 'cmake')}" -DONLY_SOUND=ON -DPASSING=$passing
  cmake --build build; }} >build.log 2>&1 || {{ cat build.log; exit 1; }}
""")
        write(os.path.join(cls.root, "scripts", "test-sanitizers.sh"), STUB + """
[ "$1" = --run-only ] || exit 0
shift
exec bash "$(dirname "$0")/sanitized-tests.sh" --run-only "$@" build "the tree" fixture_test --
""")
        cls.made = run(["bash", "scripts/build.sh"], cls.root, timeout=240)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root)

    def setUp(self):
        self.assertEqual(self.made[0], 0, self.made[1])

    def command(self, ci, **more):
        return run([".ci/run"] if ci else ["bash", "scripts/test.sh"], self.root, without_ci(**more), timeout=240)

    def test_the_tree_passes_by_hand_its_skip_listed_with_its_reason(self):
        status, output = self.command(False)
        self.assertEqual(status, 0, output)
        for report in ("ctest-junit.xml", "whole/fixture_test.declared.xml", "sanitized/fixture_test.0.xml"):
            self.assertIn(f"Fixture.SkipsForAMissingNeed: the fixture's outside need is missing ({report})", output)
        self.assertEqual(output.splitlines()[-1], "test.sh: every step passed")

    def test_each_planted_fault_fails_the_run_naming_its_step_and_what_did_not_run(self):
        # Each fault in one of the two runs, by hand or CI's (they differ
        # only in what a skip makes of the run), to keep the group quick; the
        # steps that fail, the skips' step in CI's run where a case skipped.
        cases = [
            ("a case that did not run", False, {"BREV_FIXTURE_EXIT": "FindsNoStateLeftBehind"},
             ["ctest", "test programs run whole", self.SANITIZED],
             ["case_runner: the program ended well without running Fixture.FindsNoStateLeftBehind",
              "in Fixture.FindsNoStateLeftBehind, which never finished: 1 of its 4 cases ended",
              "== fixture_test FAILED: 1 of its 4 enabled cases ended (it ended in Fixture.FindsNoStateLeftBehind)"]),
            ("the last case ends the process", True, {"BREV_FIXTURE_EXIT": "SkipsForAMissingNeed"},
             ["ctest", "test programs run whole", self.SANITIZED],  # the case that skips never ended
             ["in Fixture.SkipsForAMissingNeed, which never finished: 3 of its 4 cases ended",
              "(it ended in Fixture.SkipsForAMissingNeed)"]),
            ("a program that ends before its report", False, {"BREV_FIXTURE_EXIT": "TearDown"},
             ["test programs run whole", self.SANITIZED],
             ["== fixture_test failed when run whole", "no readable XML report", "fixture_test.declared.xml",
              "== fixture_test FAILED (the tree)", "fixture_test.0.xml"]),
            # The program with GoogleTest's filter in its environment runs 1 of its cases whole.
            ("what passes a case or a check without running it", True, {"STUB_PASSING": "ON"},
             ["ctest", "ctest's run of every declared case", "test programs run whole", "tests that skipped"],
             [RENAMED_GROUP, *PLANTED_PASSES, "(1 of its 4 cases ended, and so did it)"]),
        ]
        for what, ci, more, steps, wanted in cases:
            with self.subTest(what, ci=ci):
                status, output = self.command(ci, **more)
                self.assertEqual(status, 1, output)
                self.assertEqual(output.splitlines()[-1], f"test.sh: FAILED: {'; '.join(steps)}", output)
                for line in wanted:
                    self.assertIn(line, output)
        for ci in (False, True):
            with self.subTest("GoogleTest's filter in the environment", ci=ci):
                status, output = self.command(ci, GTEST_FILTER="Fixture.PassesAlone")
                self.assertEqual(status, 2, output)
                self.assertIn("test.sh: GoogleTest's settings are in the environment (GTEST_FILTER)", output)


class DeclaredTests(unittest.TestCase):
    """declared_tests.py over a build whose stub ctest lists the fixture's
    cases, and ctest's report of them."""

    def setUp(self):
        self.build = tempfile.mkdtemp(prefix="brevdeclared.")
        self.addCleanup(shutil.rmtree, self.build)

    def check(self, report_cases=FIXTURE_CASES, environment=None, **build):
        build.setdefault("launcher", [RUNNER])
        stubs = stub_build(self.build, **build)
        reported = [*report_cases, *(test[0] for test in build.get("plain", ()))]
        write(os.path.join(self.build, "junit.xml"), "<testsuite>" + "".join(
            f'<testcase name="{case}" status="run"/>' for case in reported) + "</testsuite>")
        return run(["python3", os.path.join(SCRIPTS, "declared_tests.py"), self.build, "junit.xml"], self.build,
                   without_ci(PATH=stubs + os.pathsep + os.environ["PATH"], **(environment or {})))

    def test_a_run_of_every_declared_case_passes(self):
        # A declared program whose every case is left out of this build lists none.
        empty = os.path.join(self.build, "tests", "empty_test")
        write(empty, "#!/bin/sh\necho 'Running main()'\n", executable=True)
        write(os.path.join(self.build, "scripts", "empty_test[1]_include.cmake"),
              f"    gtest_discover_tests_impl(\n      TEST_EXECUTABLE [==[{empty}]==]\n"
              f"      TEST_WORKING_DIR [==[{self.build}]==]\n")
        # A gate with case_runner's skip status, and a check of a refusal
        # that reads the message of the build's own cmake.
        cmake = shutil.which("cmake")
        write(os.path.join(self.build, "CMakeCache.txt"), f"CMAKE_COMMAND:INTERNAL={cmake}\n")
        plain = [("gate", ["python3", "-c", "pass"], [{"name": "SKIP_RETURN_CODE", "value": CASE_SKIPPED}]),
                 ("refusal", [cmake, "-E", "false"], [{"name": "PASS_REGULAR_EXPRESSION", "value": ["refused"]}])]
        status, output = self.check(declared=[os.path.basename(FIXTURE), "empty_test"], plain=plain)
        self.assertEqual(status, 0, output)
        self.assertIn("ran every case the build declares (4 cases of 1 programs)", output)

    def test_a_run_of_less_than_the_build_declares_fails_naming_what_is_missing(self):
        cases = [
            ("no program declared", {"declared": [], "cases": []}, "no test program is declared to ctest"),
            ("a declared program without cases", {"declared": [os.path.basename(FIXTURE), "reader_test"]},
             "reader_test: declared, and no case of it is in ctest's list"),
            ("a case the discovery lost", {"cases": FIXTURE_CASES[1:]},
             f"{os.path.basename(FIXTURE)}: lists 4 cases itself, and ctest's list holds 3"),
            ("a listed case ctest did not run", {"report_cases": FIXTURE_CASES[:3]},
             "Fixture.SkipsForAMissingNeed: listed, and not in ctest's report"),
            ("GoogleTest's filter in the environment", {"environment": {"GTEST_FILTER": "Fixture.PassesAlone"}},
             "GoogleTest's settings are in the environment (GTEST_FILTER=Fixture.PassesAlone)"),
        ]
        for what, arguments, wanted in cases:
            with self.subTest(what):
                status, output = self.check(**arguments)
                self.assertEqual(status, 1, output)
                self.assertIn(wanted, output)

    def test_what_lets_a_case_or_a_plain_test_pass_or_skip_without_running_is_named(self):
        def case(*properties):
            return {"properties": {"Fixture.PassesAlone": list(properties)}}

        def gate(command, *properties):
            return {"plain": [("gate", command, list(properties))]}

        fails = ["sh", "-c", "echo refused; exit 1"]
        cases = [
            ("a failure that passes", case({"name": "WILL_FAIL", "value": True}),
             "Fixture.PassesAlone: its ctest property WILL_FAIL"),
            ("an output that passes", case({"name": "PASS_REGULAR_EXPRESSION", "value": ["OK"]}),
             "Fixture.PassesAlone: its ctest property PASS_REGULAR_EXPRESSION"),
            ("an output that skips",
             case({"name": "SKIP_REGULAR_EXPRESSION", "value": [declared_tests.DISCOVERY_SKIP_PATTERN, "SKIPPED"]}),
             "Fixture.PassesAlone: its ctest property SKIP_REGULAR_EXPRESSION SKIPPED ("),
            ("a failure's status that skips", case({"name": "SKIP_RETURN_CODE", "value": 1}),
             f"Fixture.PassesAlone: its ctest property SKIP_RETURN_CODE 1 (case_runner's skip is {CASE_SKIPPED})"),
            ("GoogleTest's filter in a case's environment",
             case({"name": "ENVIRONMENT", "value": ["GTEST_FILTER=Fixture.FindsNoStateLeftBehind"]}),
             "Fixture.PassesAlone: its ctest property ENVIRONMENT GTEST_FILTER=Fixture.FindsNoStateLeftBehind ("),
            ("a case run without case_runner", {"launcher": []},
             "Fixture.PassesAlone: ctest runs it without case_runner, which alone fails a command that did not run"),
            # One more case of the fixture, whose command ends in another filter.
            ("a later filter", {"plain": [("late.Fixture.PassesAlone",
                                           [RUNNER, FIXTURE, "--gtest_filter=Fixture.PassesAlone", "--gtest_filter=-*"],
                                           [{"name": "SKIP_RETURN_CODE", "value": CASE_SKIPPED}])]},
             "late.Fixture.PassesAlone: a later filter (--gtest_filter=-*) takes the place of its own"),
            ("a gate whose failure passes", gate(fails, {"name": "WILL_FAIL", "value": True}),
             "gate: its ctest property WILL_FAIL"),
            ("a gate whose output passes", gate(fails, {"name": "PASS_REGULAR_EXPRESSION", "value": ["refused"]}),
             "gate: its ctest property PASS_REGULAR_EXPRESSION"),
            ("a gate whose output skips", gate(fails, {"name": "SKIP_REGULAR_EXPRESSION", "value": ["refused"]}),
             "gate: its ctest property SKIP_REGULAR_EXPRESSION refused"),
            ("a gate whose failure's status skips", gate(fails, {"name": "SKIP_RETURN_CODE", "value": 1}),
             "gate: its ctest property SKIP_RETURN_CODE 1"),
            ("GoogleTest's settings in a plain test's environment",
             gate(["true"], {"name": "ENVIRONMENT_MODIFICATION", "value": ["GTEST_FILTER=set:-*"]}),
             "gate: its ctest property ENVIRONMENT_MODIFICATION GTEST_FILTER=set:-* ("),
            ("a GoogleTest program whole", gate([FIXTURE, "--gtest_brief=1"]),
             f"gate: ctest runs the GoogleTest program {FIXTURE} whole through a plain add_test"),
            ("a GoogleTest program through a shell",
             gate(["sh", "-c", f"cd '{os.path.dirname(FIXTURE)}' && ./{os.path.basename(FIXTURE)}"]),
             f"gate: ctest runs the GoogleTest program {os.path.realpath(FIXTURE)} whole through a plain add_test"),
        ]
        for what, build, wanted in cases:
            with self.subTest(what):
                status, output = self.check(**build)
                self.assertEqual(status, 1, output)
                self.assertIn("ctest's step lets a case pass or skip without running it:", output)
                self.assertIn(wanted, output)


# The forms of sleep_forms/, each a file that sleeps two seconds.
SLEEP_FORMS = ["namespace_alias", "macro", "using_declaration", "loop_once", "do_while_false", "arrow_msleep",
               "poll_nothing", "select_timeout", "while_true_break", "using_namespace_std", "sleeping_helper",
               "event_loop_timer", "wait_for_no_predicate", "system_sleep", "qtest_wait", "sleep_until",
               "pace_on_purpose", "appended_shell_sleep", "syscall_nanosleep", "wait_condition_timeout",
               "semaphore_timeout", "sleep_program", "busy_clock_loop"]


class FixedSleeps(unittest.TestCase):
    """fixed-sleeps.py over the build's test objects (BREV_BUILD_ROOT), and
    over the objects of sleep_forms/ built at -O0, -O2 and -O3."""

    def check(self, *arguments):
        return run(["python3", os.path.join(SCRIPTS, "fixed-sleeps.py"), *arguments], SOURCE, timeout=300)

    def test_the_tree_sleeps_a_fixed_time_only_in_its_wait_helpers_and_where_it_paces_on_purpose(self):
        status, output = self.check(os.environ["BREV_BUILD_ROOT"])
        self.assertEqual(status, 0, output)

    def test_each_form_of_a_fixed_sleep_is_found_and_a_poll_through_the_helper_is_not(self):
        for level in ("O0", "O2", "O3"):
            status, output = self.check(SOURCE, "--objects", *os.environ[f"BREV_SLEEP_FORMS_{level}"].split(":"))
            self.assertEqual(status, 1, output)
            lines = output.splitlines()
            for form in SLEEP_FORMS:
                with self.subTest(form, level=level):
                    self.assertTrue(any(f"sleep_forms/{form}." in line for line in lines), output)
            self.assertNotIn("poll_through_helper", output)


# The forms of path_call_forms/, each a file that makes a file operation
# that takes a name, and the files a line that finds it may name (a helper's
# call is told in its header once inlined, in the source that holds the
# helper's own copy otherwise).
PATH_CALL_FORMS = {"ofstream_into_index_folder": ("ofstream_into_index_folder.",),
                   "rename_by_path": ("rename_by_path.",), "namespace_alias": ("namespace_alias.",),
                   "macro": ("macro.",), "header_helper": ("header_helper.", "writing_helper."),
                   "chmod_by_path": ("chmod_by_path.",), "syscall_openat": ("syscall_openat.",),
                   "lock_file": ("lock_file.",), "settings_over_a_file": ("settings_over_a_file.",),
                   "dir_iterator": ("dir_iterator.",), "scandir": ("scandir.",), "tree_walk": ("tree_walk.",),
                   "new_function_in_allowed_file": ("new_function_in_allowed_file.",),
                   "layer_verbs_by_path": ("layer_verbs_by_path.",)}
# The by-name verbs of the file layer and the settings files that
# layer_verbs_by_path.cpp calls: each is a call that takes a name, found in
# the platform libraries' objects of the build.
LAYER_VERBS = (r"brev::files::Kill\(", r"brev::files::FileCopy\(", r"WritePrivateProfileString\b")


class PathCalls(unittest.TestCase):
    """path-calls.py over the build's objects of the engine, the index
    command, the tools and the programs (BREV_BUILD_ROOT), and over the
    objects of path_call_forms/ built at -O0 and -O2 with line tables and at
    -O3 without them."""

    def check(self, *arguments):
        return run(["python3", os.path.join(SCRIPTS, "path-calls.py"), *arguments], SOURCE, timeout=300)

    def test_the_tree_takes_a_name_only_in_the_descriptor_layer_and_where_its_folder_is_private(self):
        status, output = self.check(os.environ["BREV_BUILD_ROOT"])
        self.assertEqual(status, 0, output)

    def test_each_form_of_a_call_that_takes_a_name_is_found_and_one_through_a_descriptor_is_not(self):
        # Each is told at the line that makes it, where the object has no
        # line tables too.
        for level in ("O0", "O2", "O3"):
            status, output = self.check(os.environ["BREV_BUILD_ROOT"], "--objects",
                                        *os.environ[f"BREV_PATH_CALL_FORMS_{level}"].split(":"))
            self.assertEqual(status, 1, output)
            lines = output.splitlines()
            for form, files in PATH_CALL_FORMS.items():
                with self.subTest(form, level=level):
                    self.assertTrue(any(re.search(rf"path_call_forms/{re.escape(file)}\w*:\d+: ", line)
                                        for line in lines for file in files), output)
            for verb in LAYER_VERBS:
                with self.subTest(verb, level=level):
                    self.assertRegex(output, rf"path_call_forms/layer_verbs_by_path\.cpp:\d+: .* calls {verb}")
            self.assertNotIn("by_descriptor", output)

    @staticmethod
    def gate():
        """path-calls.py as a module, for a fixture to stand as the tree."""
        spec = importlib.util.spec_from_file_location("path_calls", os.path.join(SCRIPTS, "path-calls.py"))
        gate = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(gate)
        return gate

    @staticmethod
    def form_object(level, form):
        return next(os.path.abspath(obj) for obj in os.environ[f"BREV_PATH_CALL_FORMS_{level}"].split(":")
                    if obj.endswith(f"/{form}.cpp.o"))

    def test_a_helper_inlined_from_a_lower_layers_header_counts_as_its_callers(self):
        gate = self.gate()
        gate.INLINED_FOLDERS = ("scripts/tests/path_call_forms/writing_helper.h",)
        gate.TEST_FOLDERS = set()
        gate.checked_source = lambda path: path.endswith("/header_helper.cpp")
        for level in ("O0", "O2", "O3"):
            with self.subTest(level=level):
                obj = self.form_object(level, "header_helper")
                faults, _ = gate.check({obj: [obj]}, os.environ["BREV_BUILD_ROOT"], False)
                self.assertEqual(len(faults), 1, faults)
                # Told in the helper's header once inlined (as PATH_CALL_FORMS
                # says), where a check of the checked sources' own lines
                # would pass it.
                self.assertRegex(faults[0], r"^scripts/tests/path_call_forms/(?:writing_helper\.h|header_helper\.cpp):"
                                            r"\d+: .* calls fopen: ")

    def test_a_helper_is_known_by_the_work_of_a_function_its_object_calls_in_place(self):
        gate = self.gate()
        gate.library_of = lambda obj, build: "platform/forms"
        for level in ("O0", "O2", "O3"):
            with self.subTest(level=level):
                obj = self.form_object(level, "helper_through_its_own_function")
                gate.helper_facts = lambda build: {obj: gate.helper_facts_of(obj)}
                helpers = {gate.object_calls.function_name(function) for function in
                           gate.by_name_helpers(os.environ["BREV_BUILD_ROOT"], set())}
                self.assertIn("RemovesThroughItsOwnFunction", helpers)

    def test_a_new_function_of_an_allowed_source_is_refused(self):
        gate = self.gate()
        source = "scripts/tests/path_call_forms/new_function_in_allowed_file.cpp"
        gate.ALLOWED = {source: ({"RemovesWhereAllowed"}, "the fixture's allowed function")}
        gate.checked_source = lambda path: True
        for level in ("O0", "O2", "O3"):
            with self.subTest(level=level):
                obj = self.form_object(level, "new_function_in_allowed_file")
                faults, used = gate.check({obj: [obj]}, os.environ["BREV_BUILD_ROOT"], False)
                self.assertEqual(len(faults), 1, faults)
                self.assertRegex(faults[0], rf"^{source}:7: RemovesInANewFunction\(.* calls unlink: ")
                self.assertEqual(used, {(source, "RemovesWhereAllowed")})


class HandlerGate(unittest.TestCase):
    """handler-gate.py over the tree, and over planted sources: each way of
    Qt into the programs' code that runs outside the forms runtime's gate is
    named, one that runs inside it or only looks like one is not."""

    def check(self, root, *folders):
        return run(["python3", os.path.join(SCRIPTS, "handler-gate.py"), root, *folders], root)

    def test_every_way_in_of_the_tree_runs_through_the_gate_or_is_listed_with_its_reason(self):
        status, output = self.check(SOURCE)
        self.assertEqual(status, 0, output)
        self.assertIn("stand outside it:", output)

    # Each runs its code outside the gate in a form a reading of its usual
    # spelling let pass: scope, spacing, an alias, a macro, a literal that
    # hides it, a gate that never runs or is not forms'.
    OUTSIDE_FORMS = {
        "this_connect.cpp": "void W::Wire() { this->connect(button, &QPushButton::clicked, [this] { OnClick(); }); }\n",
        "spaced_connect.cpp": "void W::Wire() { connect (button, &QPushButton::clicked, [this] { OnClick(); }); }\n",
        "class_connect.cpp": "void W::Wire() { QWidget::connect(button, &QPushButton::clicked, [this] { OnClick(); }); }\n",
        "named_slot.cpp": "void W::Wire() { connect(button, &QPushButton::clicked, this, &W::OnClick); }\n",
        "timer_alias.cpp": "using Clock = QTimer;\nvoid W::Later() { Clock::singleShot(0, this, [this] { Go(); }); }\n",
        "spaced_timer.cpp": "void W::Later() { QTimer :: singleShot (0, this, [this] { Go(); }); }\n",
        "spaced_queued.cpp": "void W::Later() { QMetaObject::invokeMethod (view, [this] { Navigate(); }); }\n",
        "native_event.h": "class W : public QWidget {\n  bool nativeEvent(const QByteArray& type, void* message, qintptr* result) override {\n"
                          "    return Handle(message);\n  }\n};\n",
        "const_filter.h": "class F : public QObject {\n  bool eventFilter(QObject* watched, const QEvent* event) {\n"
                          "    return Go(event);\n  }\n};\n",
        "const_event.h": "class W : public QWidget {\n  void keyPressEvent(QKeyEvent* const event) final { Form_KeyDown(event); }\n};\n",
        "dead_branch.cpp": "void W::Wire() {\n  connect(button, &QPushButton::clicked, [this] {\n"
                           "    if (false) forms::RunHandler(this, \"x_Click\", [] {});\n    OnClick();\n  });\n}\n",
        "dead_block.cpp": "void W::Wire() {\n  connect(button, &QPushButton::clicked, [this] {\n#if 0\n"
                          "    forms::RunHandler(this, \"x_Click\", [this] { OnClick(); });\n#else\n    OnClick();\n#endif\n  });\n}\n",
        "after_return.cpp": "void W::Wire() {\n  connect(button, &QPushButton::clicked, [this] {\n    OnClick();\n    return;\n"
                            "    forms::RunHandler(this, \"x_Click\", [] {});\n  });\n}\n",
        "other_gate.cpp": "void W::Wire() {\n  connect(button, &QPushButton::clicked, [this] { mine::RunHandler(this, [this] { OnClick(); }); });\n}\n",
        "macro.cpp": "#define ON_CLICK(body) connect(button, &QPushButton::clicked, [this] body)\n"
                     "void W::Wire() { ON_CLICK({ OnClick(); }); }\n",
        "quote_literal.cpp": "char W::Quote() { return '\"'; }\nvoid W::Later() { QTimer::singleShot(0, [] { Go(); }); }\n"
                             "const char* kEnd = \"\\\"\";\n",
        "procedure_function.cpp": "void W::Serve() { options.proc = &Procedure; }\n",
        # A header's macro, used where the header is included.
        "header_macro.cpp": {"wiring.h": "#define WIRE_CLICK(body) \\\n  QObject::connect(button, &QPushButton::clicked, body)\n",
                             "header_macro.cpp": "#include \"wiring.h\"\nvoid W::Wire() { WIRE_CLICK([this] { OnClick(); }); }\n"},
    }
    # Each runs its code through the gate, or only looks like a way in.
    INSIDE_FORMS = {
        "gated.cpp": "QObject::connect(button, &QPushButton::clicked,\n"
                     "                 [this] { forms::RunHandler(this, \"x_Click\", [this] { OnClick(); }); });\n",
        "dispatched.cpp": "QObject::connect(grid, &QTableWidget::cellClicked, [this] { Dispatch(*this, \"Click\", Click); });\n",
        "conditional.cpp": "void W::Later() {\n  QTimer::singleShot(0, this, [this, alive] {\n    if (alive.expired()) return;\n"
                           "    forms::RunHandler(this, \"t_Timer\", [this] { Tick(); });\n  });\n}\n",
        "kept_branch.cpp": "void W::Wire() {\n  connect(button, &QPushButton::clicked, [this] {\n#if 1\n"
                           "    RunOwnHandler(\"x_Click\", [this] { OnClick(); });\n#endif\n  });\n}\n",
        "gate_macro.cpp": "#define GATED(name, body) forms::RunHandler(this, name, [this] body)\n"
                          "void W::Wire() { connect(button, &QPushButton::clicked, [this] { GATED(\"x_Click\", { OnClick(); }); }); }\n",
        "commented.cpp": "// QTimer::singleShot(0, [] { Go(); });\nconst char* text = \"connect(a, b, [] { Go(); })\";\n"
                         "const char* raw = R\"(\" QTimer::singleShot(0, [] { Go(); }); \")\";\n",
        "declared.h": "class W : public QWidget {\n  void focusInEvent(QFocusEvent* event) override;\n"
                      "  bool event(QEvent* e) override { return QWidget::event(e) && Dispatch(*this, \"Got\", Got); }\n};\n",
        "other_calls.cpp": "db_io_connect(1, handle);\nbutton->Click.Connect([this] { Go(); });\n"
                           "std::vector<ScanEvent> events = Pending();\nscanner.events = nullptr;\n",
    }

    def test_each_way_in_outside_the_gate_fails_it_by_its_file_and_line(self):
        for name, text in self.OUTSIDE_FORMS.items():
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                for file_name, file_text in (text if isinstance(text, dict) else {name: text}).items():
                    write(os.path.join(root, "windows", "src", file_name), file_text)
                status, output = self.check(root, "windows")
                self.assertEqual(status, 1, output)
                self.assertRegex(output, rf"\n  windows/src/{re.escape(name)}:\d+: .* runs outside the gate")

    def test_ways_in_through_the_gate_and_look_alikes_pass(self):
        with tempfile.TemporaryDirectory() as root:
            for name, text in self.INSIDE_FORMS.items():
                write(os.path.join(root, "windows", "src", name), text)
            # The tests' own sources are not the programs'.
            write(os.path.join(root, "windows", "tests", "ignored.cpp"), self.OUTSIDE_FORMS["this_connect.cpp"])
            status, output = self.check(root, "windows")
        self.assertEqual(status, 0, output)
        self.assertRegex(output, r"^[1-9]\d* ways in run their handlers through the gate")

    def test_a_listed_way_in_that_is_gone_is_named(self):
        with tempfile.TemporaryDirectory() as root:
            source = os.path.join(SOURCE, "platform", "forms", "src")
            shutil.copytree(source, os.path.join(root, "platform", "forms", "src"))
            form = os.path.join(root, "platform", "forms", "src", "form.cpp")
            with open(form) as text:
                kept = text.read().replace("void Form::moveEvent(QMoveEvent* event) {", "void Form::Moved() {")
            write(form, kept)
            status, output = self.check(root, "platform/forms/src")
        self.assertEqual(status, 1, output)
        self.assertIn("not there any more: void Form::moveEvent", output)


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

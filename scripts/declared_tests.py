#!/usr/bin/env python3
"""What a build declares to ctest, and whether ctest's step ran all of it:
the GoogleTest programs whose cases its ctest files discover
(gtest_discover_tests includes a PROGRAM[1]_include.cmake for each), the
cases each program lists itself (--gtest_list_tests), and ctest's own list of
the cases it found (ctest --show-only=json-v1). test-programs-whole.py reads
the same list; run as a script, it checks ctest's step:

    declared_tests.py BUILD-FOLDER CTEST-JUNIT-REPORT

Fails (exit status 1), naming what is missing, when no program is declared,
when a declared program has fewer cases in ctest's list than it lists itself
(a change in how the discovery reads or writes them), or when ctest's report
lacks a listed test. A step that runs nothing never passes for having found
nothing to fail. It fails too, naming each, for what lets a test pass or skip
without running, judged alike for a discovered case and a plain add_test
(every gate and check of the build): a property that makes a failure pass
(WILL_FAIL) or an output pass (PASS_REGULAR_EXPRESSION; a plain test may read
so the refusal of the build's own cmake or compiler, whose message is what it
proves), one that takes something but case_runner's exit status for a skip (a
skip pattern, another skip status), and GoogleTest's settings (GTEST_FILTER
and its kin) in a test's environment; a discovered case that runs without
case_runner (gtest_add_tests), or whose command another filter follows; a
GoogleTest program that a plain add_test runs whole, named or through a
shell's command line, never case by case through case_runner; and GoogleTest's
settings in this step's own environment, under which the discovery lists less
and every count agrees.
"""
import collections
import concurrent.futures
import functools
import json
import os
import re
import shlex
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

DISCOVERY_INCLUDE = re.compile(r'include\("([^"]*/([^/"]+)\[1\]_include\.cmake)"\)')
DISCOVERY_ARGUMENT = re.compile(r"^\s*(TEST_EXECUTABLE|TEST_WORKING_DIR) \[==\[(.*)\]==\]", re.M)

# launcher: what the command runs the program through (case_runner), or none.
Case = collections.namedtuple("Case", "name program gtest_name properties launcher")

# case_runner's exit status for a case that skipped, every discovered case's
# SKIP_RETURN_CODE (BREV_CASE_SKIPPED_STATUS in cmake/BrevTesting.cmake).
CASE_SKIPPED_STATUS = 77
# The skip pattern gtest_discover_tests gives every case, which case_runner's
# output never matches (it passes the tag on in lower case).
DISCOVERY_SKIP_PATTERN = r"\[  SKIPPED \]"
# What a GoogleTest program's file holds: the help text of its flags when it
# links the framework whole, the library's name when it loads it.
GTEST_MARKS = (b"gtest_list_tests", b"libgtest.so")
# The build's cmake and compilers in its CMakeCache.txt.
TOOLCHAIN_ENTRY = re.compile(r"^CMAKE_(?:COMMAND|C_COMPILER|CXX_COMPILER):[A-Z]+=(/.+)$")


def gtest_settings(environment=os.environ):
    """The names of GoogleTest's settings (GTEST_*) in the environment."""
    return sorted(name for name in environment if name.startswith("GTEST_"))


def refusal(settings):
    """Why a step refuses to run under GoogleTest's settings."""
    named = ", ".join(f"{name}={os.environ.get(name, '')}" for name in settings)
    return (f"GoogleTest's settings are in the environment ({named}): they would change which cases every test "
            f"program lists and runs, and every count would agree with it; the test command sets what it needs "
            f"itself: unset them")


def declared_programs(build):
    """The programs whose cases the build's ctest files discover: each one's
    name, with its path and folder as its discovery include names them
    (None where it names none)."""
    declared = {}
    for folder, _, files in os.walk(build):
        if "CTestTestfile.cmake" in files:
            with open(os.path.join(folder, "CTestTestfile.cmake")) as ctest_file:
                for include in DISCOVERY_INCLUDE.finditer(ctest_file.read()):
                    declared[include.group(2)] = discovery_target(include.group(1))
    return declared


def discovery_target(include):
    """(program, folder) that a discovery include runs, or None."""
    try:
        with open(include) as text:
            found = dict(DISCOVERY_ARGUMENT.findall(text.read()))
    except OSError:
        return None
    if "TEST_EXECUTABLE" not in found:
        return None
    return found["TEST_EXECUTABLE"], found.get("TEST_WORKING_DIR") or os.path.dirname(include)


def listed_tests(build):
    """ctest's list of every test, as its JSON gives it."""
    listing = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, check=True, capture_output=True, text=True)
    return json.loads(listing.stdout)["tests"]


def listed_cases(build, tests=None):
    """The discovered GoogleTest cases of ctest's list (a command with
    --gtest_filter=), each with its program (the argument before the first
    filter), what runs the program (the arguments before it) and its
    properties by name. `tests`: ctest's list, when already asked for."""
    cases = []
    for test in listed_tests(build) if tests is None else tests:
        command = test.get("command") or []
        at = next((i for i, arg in enumerate(command) if i > 0 and arg.startswith("--gtest_filter=")), None)
        if at is not None:
            properties = {p["name"]: p["value"] for p in test.get("properties", [])}
            cases.append(Case(test["name"], command[at - 1], command[at].partition("=")[2], properties,
                              command[:at - 1]))
    return cases


def own_case_count(program, folder):
    """How many cases the program lists itself, asked as the discovery asks
    it (in the cases' folder, with ctest's own environment)."""
    listing = subprocess.run([program, "--gtest_list_tests"], cwd=folder, capture_output=True, text=True,
                             errors="replace", timeout=120)
    return sum(1 for line in listing.stdout.splitlines() if line.startswith("  ") and line.strip())


def unlisted_programs(build, cases):
    """What the build declares that ctest's list lacks: a line for each
    declared program without a case there that lists cases itself, or cannot
    be asked (or for none declared)."""
    declared = declared_programs(build)
    if not declared:
        return ["no test program is declared to ctest (no gtest_discover_tests include in the build's ctest files)"]
    listed = {os.path.basename(case.program) for case in cases}
    found = []
    for name in sorted(set(declared) - listed):
        target = declared[name]
        if target is None or not os.path.exists(target[0]) or own_case_count(*target) != 0:
            found.append(f"{name}: declared, and no case of it is in ctest's list")
    return found


def short_listings(build, cases):
    """A line for each program with fewer cases in ctest's list than it
    lists itself."""
    by_program = collections.defaultdict(list)
    for case in cases:
        by_program[case.program].append(case)

    def shortfall(program, its_cases):
        own = own_case_count(program, its_cases[0].properties.get("WORKING_DIRECTORY", build))
        if len(its_cases) < own:
            return f"{os.path.basename(program)}: lists {own} cases itself, and ctest's list holds {len(its_cases)}"
        return None

    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count()) as pool:
        found = pool.map(lambda item: shortfall(*item), sorted(by_program.items()))
        return [line for line in found if line]


def unreported(tests, report):
    """The tests of ctest's list that ctest's report does not hold."""
    try:
        reported = {case.get("name") for case in ElementTree.parse(report).getroot().iter("testcase")}
    except (OSError, ElementTree.ParseError) as error:
        return [f"ctest's report {report} cannot be read: {error}"]
    return [f"{test['name']}: listed, and not in ctest's report" for test in tests if test["name"] not in reported]


def properties_of(test):
    """A test's ctest properties by name."""
    return {p["name"]: p["value"] for p in test.get("properties", [])}


def build_toolchain(build):
    """The real paths of the build's own cmake and compilers (its
    CMakeCache.txt), the commands whose refusal a plain test may read by its
    message."""
    found = set()
    try:
        with open(os.path.join(build, "CMakeCache.txt")) as cache:
            for line in cache:
                match = TOOLCHAIN_ENTRY.match(line)
                if match:
                    found.add(os.path.realpath(match.group(1)))
    except OSError:
        pass
    return found


def property_reasons(properties, is_case, reads_a_refusal):
    """Why a test's properties let it pass or skip without running: a
    failure taken for a pass, an output taken for a pass (on a plain test,
    one that runs no command of the build's toolchain), a skip told by
    anything but case_runner's exit status (or, on a plain test, the same
    status), GoogleTest's settings in its environment."""
    reasons = []
    if properties.get("WILL_FAIL"):
        reasons.append("WILL_FAIL (a failure passes)")
    if properties.get("PASS_REGULAR_EXPRESSION") and (is_case or not reads_a_refusal):
        reasons.append("PASS_REGULAR_EXPRESSION (a matching output passes, whatever the test did)")
    for pattern in properties.get("SKIP_REGULAR_EXPRESSION", []):
        if not is_case or pattern != DISCOVERY_SKIP_PATTERN:
            reasons.append(f"SKIP_REGULAR_EXPRESSION {pattern} (a matching output is a skip, whatever the test did)")
    skip_status = properties.get("SKIP_RETURN_CODE")
    if skip_status != CASE_SKIPPED_STATUS and (is_case or skip_status is not None):
        reasons.append(f"SKIP_RETURN_CODE {'(none)' if skip_status is None else skip_status} (case_runner's skip "
                       f"is {CASE_SKIPPED_STATUS})")
    for kind in ("ENVIRONMENT", "ENVIRONMENT_MODIFICATION"):
        for setting in properties.get(kind, []):
            if setting.startswith("GTEST_"):
                reasons.append(f"{kind} {setting} (GoogleTest's settings change which cases the program lists and "
                               f"runs)")
    return reasons


def case_command_faults(case, command):
    """Why a discovered case's command can pass without running the case:
    it runs without case_runner (which fails a command that did not run its
    case), or another filter follows the case's."""
    found = []
    if len(case.launcher) != 1 or os.path.basename(case.launcher[0]) != "case_runner":
        found.append("ctest runs it without case_runner, which alone fails a command that did not run its case "
                     "(cases reach ctest through brev_add_test or brev_discover_tests, cmake/BrevTesting.cmake)")
    at = command.index(f"--gtest_filter={case.gtest_name}")
    later = [argument for argument in command[at + 1:] if argument.startswith("--gtest_filter=")]
    if later:
        found.append(f"a later filter ({' '.join(later)}) takes the place of its own")
    return found


def passing_properties(tests, cases, build):
    """A line for each test of ctest's list whose properties or command let
    it pass or skip without running: a discovered case's and a plain test's
    alike (property_reasons), and a case's command (case_command_faults)."""
    by_name = {case.name: case for case in cases}
    toolchain = build_toolchain(build)
    found = []
    for test in tests:
        command = test.get("command") or []
        case = by_name.get(test["name"])
        reads_a_refusal = bool(command) and os.path.realpath(command[0]) in toolchain
        found += [f"{test['name']}: its ctest property {reason}"
                  for reason in property_reasons(properties_of(test), case is not None, reads_a_refusal)]
        if case is not None:
            found += [f"{test['name']}: {fault}" for fault in case_command_faults(case, command)]
    return found


@functools.lru_cache(maxsize=None)
def is_gtest_program(path):
    try:
        with open(path, "rb") as program:
            if program.read(4) != b"\x7fELF":
                return False
            data = program.read()
    except OSError:
        return False
    return any(mark in data for mark in GTEST_MARKS)


def command_words(command):
    """Each argument of a command, and each word of an argument that is a
    shell's command line (sh -c "..."), as the shell splits it."""
    words = []
    for argument in command:
        words.append(argument)
        if any(mark in argument for mark in " \t;&|"):
            try:
                words += shlex.split(argument)
            except ValueError:
                words += argument.split()
    return words


def programs_run(test):
    """The GoogleTest programs a test's command names, as an argument or a
    word of a shell's command line, a relative one in the test's working
    folder or in a folder the command names."""
    words = command_words(test.get("command") or [])
    folders = [properties_of(test).get("WORKING_DIRECTORY") or ""] + [word for word in words if os.path.isdir(word)]
    found = []
    for word in words:
        for path in [word] if os.path.isabs(word) else [os.path.join(folder, word) for folder in folders if folder]:
            if os.path.isfile(path) and is_gtest_program(path) and os.path.realpath(path) not in found:
                found.append(os.path.realpath(path))
    return found


def plain_gtest_tests(tests, cases):
    """A line for each test of ctest's list, other than a discovered case,
    whose command runs a GoogleTest program, named or through a shell: a
    plain add_test, which runs the program whole, its cases neither listed
    nor run through case_runner."""
    case_names = {case.name for case in cases}
    found = []
    for test in tests:
        if test["name"] not in case_names:
            found += [f"{test['name']}: ctest runs the GoogleTest program {program} whole through a plain add_test; "
                      f"its cases reach ctest through brev_add_test or brev_discover_tests (cmake/BrevTesting.cmake)"
                      for program in programs_run(test)]
    return found


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: declared_tests.py BUILD-FOLDER CTEST-JUNIT-REPORT")
    build, report = os.path.abspath(sys.argv[1]), sys.argv[2]
    if settings := gtest_settings():
        sys.exit(f"declared_tests.py: {refusal(settings)}")
    tests = listed_tests(build)
    cases = listed_cases(build, tests)
    missing = unlisted_programs(build, cases) + short_listings(build, cases) + unreported(tests, report)
    passing = passing_properties(tests, cases, build) + plain_gtest_tests(tests, cases)
    if missing:
        print("ctest's step ran less than the build declares:")
        for line in missing:
            print(f"  {line}")
    if passing:
        print("ctest's step lets a case pass or skip without running it:")
        for line in passing:
            print(f"  {line}")
    if missing or passing:
        return 1
    print(f"ctest's step ran every case the build declares ({len(cases)} cases of"
          f" {len({case.program for case in cases})} programs)")
    return 0


if __name__ == "__main__":
    sys.exit(main())

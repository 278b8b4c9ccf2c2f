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
nothing to fail.
"""
import collections
import concurrent.futures
import json
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

DISCOVERY_INCLUDE = re.compile(r'include\("([^"]*/([^/"]+)\[1\]_include\.cmake)"\)')
DISCOVERY_ARGUMENT = re.compile(r"^\s*(TEST_EXECUTABLE|TEST_WORKING_DIR) \[==\[(.*)\]==\]", re.M)

# launcher: what the command runs the program through (case_runner), or none.
Case = collections.namedtuple("Case", "name program gtest_name properties launcher")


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


def listed_cases(build):
    """The discovered GoogleTest cases of ctest's list (a command with
    --gtest_filter=), each with its program (the argument before the first
    filter), what runs the program (the arguments before it) and its
    properties by name."""
    cases = []
    for test in listed_tests(build):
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


def unreported(build, report):
    """The tests of ctest's list that ctest's report does not hold."""
    try:
        reported = {case.get("name") for case in ElementTree.parse(report).getroot().iter("testcase")}
    except (OSError, ElementTree.ParseError) as error:
        return [f"ctest's report {report} cannot be read: {error}"]
    return [f"{test['name']}: listed, and not in ctest's report" for test in listed_tests(build)
            if test["name"] not in reported]


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: declared_tests.py BUILD-FOLDER CTEST-JUNIT-REPORT")
    build, report = os.path.abspath(sys.argv[1]), sys.argv[2]
    cases = listed_cases(build)
    missing = unlisted_programs(build, cases) + short_listings(build, cases) + unreported(build, report)
    if missing:
        print("ctest's step ran less than the build declares:")
        for line in missing:
            print(f"  {line}")
        return 1
    print(f"ctest's step ran every case the build declares ({len(cases)} cases of"
          f" {len({case.program for case in cases})} programs)")
    return 0


if __name__ == "__main__":
    sys.exit(main())

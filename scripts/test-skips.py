#!/usr/bin/env python3
"""Lists every test that skipped or was disabled in the test command's steps,
with the reason the test gave: ctest's JUnit report (ctest --output-junit
FILE) and the GoogleTest XML reports (--gtest_output=xml:FILE) of the programs
the later steps ran whole. A folder stands for every report in it and in the
folders below it (each step keeps its reports in a folder of its own). A
disabled case counts as a skip: it runs nowhere. GoogleTest disables a case
with DISABLED_ in its name; ctest disables a test by its DISABLED property,
which the discovery also sets for such a name: with --build, ctest's list of
that build tells which of the two disabled a test of ctest's report.

    test-skips.py [--fail] [--build FOLDER] REPORT-OR-FOLDER...

With --fail a skip or a disabled case fails (exit status 1): the test command
provides every tool, server and right the tests use, so a test that skips
there hides what it should prove. Without it they are listed and the status
is 0.
"""
import argparse
import os
import re
import xml.etree.ElementTree as ElementTree

import declared_tests

# In ctest's report the test's own output: GoogleTest's "<file>:<line>:
# Skipped", the reason, then the "[  SKIPPED ]" line (as case_runner passes
# it on, "[  skipped ]"); or unittest's "... skipped 'reason'" (the scripts'
# own tests).
CTEST_SKIP_REASONS = (re.compile(r": Skipped\n(.*?)\n*\[  (?:SKIPPED|skipped) \]", re.S),
                      re.compile(r"\.\.\. skipped '(.*)'$", re.M))
# In GoogleTest's report the message is "<file>:<line>", a line break, the reason.
PLACE_LINE = re.compile(r"^[^\n]*:\d+\n")
DISABLED = "disabled (DISABLED_ in its name)"
DISABLED_BY_PROPERTY = "disabled (ctest's DISABLED property)"
# GoogleTest's own rule for a disabled case: its suite or its name begins so.
DISABLED_NAME = re.compile(r"(^|[./])DISABLED_")


def one_line(text):
    return " ".join(text.split())


def tests_disabled_by_name(build):
    """The names of ctest's tests (of the build's list) whose GoogleTest case
    is disabled by its name."""
    return {case.name for case in declared_tests.listed_cases(build) if DISABLED_NAME.search(case.gtest_name)}


def skip_of(case, disabled_by_name):
    """(name, reason) of a skipped case of either report, else None."""
    skipped = case.find("skipped")
    if case.get("result") is not None:  # GoogleTest's report
        if case.get("result") == "suppressed":
            return f"{case.get('classname')}.{case.get('name')}", DISABLED
        if case.get("result") != "skipped":
            return None
        message = skipped.get("message", "") if skipped is not None else ""
        return f"{case.get('classname')}.{case.get('name')}", one_line(PLACE_LINE.sub("", message))
    if case.get("status") == "disabled":  # ctest's ("Not Run (Disabled)")
        return case.get("name"), DISABLED if case.get("name") in disabled_by_name else DISABLED_BY_PROPERTY
    if case.get("status") == "notrun" or skipped is not None:  # ctest's
        output = case.findtext("system-out") or ""
        found = next((match for match in (pattern.search(output) for pattern in CTEST_SKIP_REASONS) if match), None)
        reason = found.group(1) if found else (skipped.get("message") if skipped is not None else "")
        return case.get("name"), one_line(reason or "")
    return None


def report_files(paths):
    """Each report's path and its name in the list: its place in the folder
    given (whole/x.xml), or its file name."""
    for path in paths:
        if os.path.isdir(path):
            found = (os.path.join(folder, name) for folder, _, names in os.walk(path)
                     for name in names if name.endswith(".xml"))
            yield from ((report, os.path.relpath(report, path)) for report in sorted(found))
        else:
            yield path, os.path.basename(path)


def skipped_tests(paths, disabled_by_name=frozenset()):
    """(name, reason, report) of every skip; a report that cannot be read
    (a program that crashed before writing it) names none: its failure is
    its step's."""
    for report, name in report_files(paths):
        try:
            root = ElementTree.parse(report).getroot()
        except (OSError, ElementTree.ParseError):
            continue
        for case in root.iter("testcase"):
            found = skip_of(case, disabled_by_name)
            if found:
                yield found[0], found[1] or "no reason given", name


def main():
    parser = argparse.ArgumentParser(description="Lists the tests that skipped in the test command's reports.")
    parser.add_argument("--fail", action="store_true", help="exit status 1 when any test skipped")
    parser.add_argument("--build", metavar="FOLDER", help="the build whose ctest list tells why a test is disabled")
    parser.add_argument("reports", nargs="+", metavar="REPORT-OR-FOLDER")
    arguments = parser.parse_args()
    by_name = tests_disabled_by_name(os.path.abspath(arguments.build)) if arguments.build else frozenset()
    skips = sorted(skipped_tests(arguments.reports, by_name))
    if not skips:
        print("no test skipped.")
        return 0
    print(f"{len(skips)} test run(s) skipped:")
    for name, reason, report in skips:
        print(f"  {name}: {reason} ({report})")
    if arguments.fail:
        print("a skip hides a test that this run must prove (the run provides every tool, server and right)")
        return 1
    return 0


if __name__ == "__main__":
    raise SystemExit(main())

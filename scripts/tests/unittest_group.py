#!/usr/bin/env python3
"""Runs one group of Python tests (a unittest TestCase, MODULE.CLASS, its
module found in the working folder) as ctest runs it, a discovered case's
way: it fails when the group ran no test (its methods lost their test_
prefix, or the class is empty), and ends with case_runner's skip status,
ctest's SKIP_RETURN_CODE, when a test skipped and none failed (unittest's
"... skipped 'reason'" line names the reason for the skips' list).

    unittest_group.py MODULE.CLASS
"""
import os
import sys
import unittest

# No byte code beside the group's module: the source tree stays as it was.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from declared_tests import CASE_SKIPPED_STATUS  # noqa: E402 (the scripts' own folder first)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: unittest_group.py MODULE.CLASS")
    group = sys.argv[1]
    sys.path.insert(0, os.getcwd())
    result = unittest.TextTestRunner(verbosity=2).run(unittest.defaultTestLoader.loadTestsFromName(group))
    if not result.wasSuccessful():
        return 1
    if result.skipped:
        return CASE_SKIPPED_STATUS
    if result.testsRun == 0:
        print(f"unittest_group.py: {group} ran no test (a test's method name begins test_)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

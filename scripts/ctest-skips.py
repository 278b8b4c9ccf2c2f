#!/usr/bin/env python3
"""Lists every test that ctest's JUnit report (ctest --output-junit FILE) shows
skipped, with the reason the test gave.

    ctest-skips.py FILE

Under CI (the CI variable set, and not "false") a skip fails: CI runs as root
with every tool installed and every server started, so a test that skips there
hides what it should prove. Exit status 1 then, else 0.
"""
import os
import re
import sys
import xml.etree.ElementTree as ElementTree

# GoogleTest writes "<file>:<line>: Skipped", then the reason, then the
# "[  SKIPPED ]" line.
SKIP_REASON = re.compile(r": Skipped\n(.*?)\n*\[  SKIPPED \]", re.S)


def skipped_tests(report):
    for case in ElementTree.parse(report).getroot().iter("testcase"):
        if case.get("status") != "notrun" and case.find("skipped") is None:
            continue
        output = case.findtext("system-out") or ""
        found = SKIP_REASON.search(output)
        if found:
            reason = " ".join(found.group(1).split())
        else:
            skipped = case.find("skipped")
            reason = (skipped.get("message") if skipped is not None else "") or "no reason given"
        yield case.get("name"), reason


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: ctest-skips.py JUNIT-REPORT")
    skips = sorted(skipped_tests(sys.argv[1]))
    if not skips:
        print("ctest skipped no test.")
        return 0
    print(f"ctest skipped {len(skips)} test(s):")
    for name, reason in skips:
        print(f"  {name}: {reason}")
    if os.environ.get("CI", "") not in ("", "false"):
        print("a skip under CI hides a test that this run must prove (CI provides every tool, server and right)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

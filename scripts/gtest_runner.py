#!/usr/bin/env python3
"""Runs one GoogleTest program as the test command's later steps run it:
its output read as it comes, so that a case that runs past its limit is
named, and the program's whole process group ended then (its own children
with it). test-programs-whole.py imports it; sanitized-tests.sh runs it:

    gtest_runner.py [--cap SECONDS] [--summary FILE] -- PROGRAM [OPTION...]

--cap ends the program after that many seconds in all; --summary writes the
number of cases that ended (their "[ RUN      ]" line followed by their own
"[       OK ]", "[  FAILED  ]" or "[  SKIPPED ]" line: a case that ended the
process counts for none), on a second line the case that hung (or nothing)
and on a third the case under way when the program ended (or nothing), which
the output names too. The output is printed as --gtest_brief=1 would print it, with the
whole block of each case that failed, skipped or hung. A program told to
write GoogleTest's XML report (--gtest_output=xml:FILE) that ended well
without a readable one fails, naming the report (one left there before the
run is removed first). Exit status: the program's,
1 for a missing report or a program that ended well in a case, or 124 when
the program was ended.
"""
import argparse
import collections
import os
import queue
import re
import signal
import subprocess
import sys
import threading
import time
import xml.etree.ElementTree as ElementTree

CASE_START = re.compile(r"^\[ RUN      \] (\S+)")
CASE_END = re.compile(r"^\[ {2}(?:     OK|FAILED |SKIPPED) \] (\S+)")
CASE_PASSED = re.compile(r"^\[       OK \] ")
REPORT_OPTION = "--gtest_output=xml:"
# Seconds a program ended by TERM gets to go before KILL ends it.
GRACE = 10

# ended: the cases that ended; unfinished: the case under way when the
# program ended (None between cases); report_fault: why the XML report the
# command asks for cannot be read (None when it can, or none is asked for).
Result = collections.namedtuple("Result", "status ended unfinished hung limit output report_fault")


def end_group(process, grace):
    """Ends every process of the program's group: TERM, and KILL for
    whatever is left after `grace` seconds (at once when 0)."""
    for signal_sent in ((signal.SIGTERM, signal.SIGKILL) if grace else (signal.SIGKILL,)):
        try:
            os.killpg(process.pid, signal_sent)
        except ProcessLookupError:
            return
        try:
            process.wait(timeout=grace or None)
        except subprocess.TimeoutExpired:
            pass


class BriefOutput:
    """The output as --gtest_brief=1 shows it: each passing case's block
    dropped, the blocks of the others kept whole."""

    def __init__(self):
        self.kept = []
        self.block = None

    def add(self, line):
        if CASE_START.match(line):
            self.block = [line]
        elif self.block is not None:
            self.block.append(line)
            if CASE_END.match(line):
                if not CASE_PASSED.match(line):
                    self.kept.extend(self.block)
                self.block = None
        elif not line.startswith("[----------]"):
            self.kept.append(line)

    def text(self):
        return "".join(self.kept + (self.block or []))


def lines_of(stream, lines):
    for line in stream:
        lines.put(line)
    lines.put(None)


def report_of(command):
    """The XML report the command asks GoogleTest for, or None."""
    return next((arg[len(REPORT_OPTION):] for arg in command if arg.startswith(REPORT_OPTION)), None)


def report_fault(command):
    """Why the XML report that the command asks GoogleTest for cannot be
    read, or None (also when it asks for none)."""
    report = report_of(command)
    if report is None:
        return None
    try:
        ElementTree.parse(report)
    except (OSError, ElementTree.ParseError) as error:
        return f"no readable XML report {report} ({error}): the program ended before GoogleTest wrote it"
    return None


def run_program(command, folder=None, environment=None, case_limits=None, idle_limit=600, cap=None):
    """Runs the program until it ends, a case outlasts its limit
    (`case_limits`, by GoogleTest name; `idle_limit` for a case not named
    there and for the time between cases) or `cap` seconds pass in all."""
    case_limits = case_limits or {}
    # A report left by an earlier run must not stand in for this run's.
    if report_of(command) and os.path.lexists(report_of(command)):
        os.remove(report_of(command))
    started = time.monotonic()
    process = subprocess.Popen(command, cwd=folder, env=environment, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, text=True, errors="replace",
                               start_new_session=True)
    lines = queue.Queue()
    threading.Thread(target=lines_of, args=(process.stdout, lines), daemon=True).start()
    output = BriefOutput()
    case, since, ended = None, started, 0
    ended_at = None
    while True:
        limit = case_limits.get(case, idle_limit)
        deadline = since + limit
        if cap is not None and started + cap < deadline:
            deadline, limit = started + cap, cap
        now = time.monotonic()
        if now >= deadline:
            end_group(process, GRACE)
            return Result(124, ended, None, case or "(between cases)", limit, output.text(), None)
        if ended_at is None and process.poll() is not None:
            # What the program left running in its group would keep the
            # output open: it goes with the program.
            ended_at = now
            end_group(process, 0)
        try:
            line = lines.get(timeout=min(deadline - now, 1.0))
        except queue.Empty:
            if ended_at is not None and now - ended_at > GRACE:
                break  # a process outside the group holds the output
            continue
        if line is None:
            break
        output.add(line)
        if CASE_START.match(line):
            case, since = CASE_START.match(line).group(1), time.monotonic()
        elif CASE_END.match(line) and CASE_END.match(line).group(1) == case:
            # The closing list repeats the failed and skipped cases' lines,
            # outside any case: only the line of the case under way counts.
            case, since, ended = None, time.monotonic(), ended + 1
    status = process.wait()
    end_group(process, 0)
    return Result(status, ended, case, None, None, output.text(), report_fault(command) if status == 0 else None)


def unfinished_line(result):
    """What the output says of a program that ended in a case."""
    how = f"by signal {-result.status}" if result.status < 0 else f"with status {result.status}"
    return f"the program ended {how} in {result.unfinished}, which never finished"


def main():
    parser = argparse.ArgumentParser(description="Runs one GoogleTest program, naming the case that hangs.")
    parser.add_argument("--cap", type=float, help="seconds the program may take in all")
    parser.add_argument("--summary", help="file for the number of cases started and the hung case")
    parser.add_argument("command", nargs="+")
    arguments = parser.parse_args()
    cap = arguments.cap
    result = run_program(arguments.command, case_limits={}, idle_limit=cap or float("inf"), cap=cap)
    sys.stdout.write(result.output)
    if result.hung:
        print(f"(hung in {result.hung}: ended after {result.limit:.0f} s)")
    elif result.unfinished:
        print(f"({unfinished_line(result)})")
    if result.report_fault:
        print(f"({result.report_fault})")
    if arguments.summary:
        with open(arguments.summary, "w") as summary:
            summary.write(f"{result.ended}\n{result.hung or ''}\n{result.unfinished or ''}\n")
    if result.hung:
        return 124
    if result.report_fault or (result.unfinished and result.status == 0):
        return 1
    return result.status if result.status >= 0 else 128 - result.status


if __name__ == "__main__":
    sys.exit(main())

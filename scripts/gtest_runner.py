#!/usr/bin/env python3
"""Runs one GoogleTest program as the test command's later steps run it:
its output read as it comes, so that a case that runs past its limit is
named, and the program's whole process group ended then (its own children
with it). test-programs-whole.py imports it; sanitized-tests.sh runs it:

    gtest_runner.py [--cap SECONDS] [--summary FILE] -- PROGRAM [OPTION...]

--cap ends the program after that many seconds in all; --summary writes the
number of cases that started and, on a second line, the case that hung (or
nothing). The output is printed as --gtest_brief=1 would print it, with the
whole block of each case that failed, skipped or hung. Exit status: the
program's, or 124 when it was ended.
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

CASE_START = re.compile(r"^\[ RUN      \] (\S+)")
CASE_END = re.compile(r"^\[ {2}(?:     OK|FAILED |SKIPPED) \] (\S+)")
CASE_PASSED = re.compile(r"^\[       OK \] ")
# Seconds a program ended by TERM gets to go before KILL ends it.
GRACE = 10

Result = collections.namedtuple("Result", "status ran hung limit output")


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


def run_program(command, folder=None, environment=None, case_limits=None, idle_limit=600, cap=None):
    """Runs the program until it ends, a case outlasts its limit
    (`case_limits`, by GoogleTest name; `idle_limit` for a case not named
    there and for the time between cases) or `cap` seconds pass in all."""
    case_limits = case_limits or {}
    started = time.monotonic()
    process = subprocess.Popen(command, cwd=folder, env=environment, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, text=True, errors="replace",
                               start_new_session=True)
    lines = queue.Queue()
    threading.Thread(target=lines_of, args=(process.stdout, lines), daemon=True).start()
    output = BriefOutput()
    case, since, ran = None, started, 0
    ended_at = None
    while True:
        limit = case_limits.get(case, idle_limit)
        deadline = since + limit
        if cap is not None and started + cap < deadline:
            deadline, limit = started + cap, cap
        now = time.monotonic()
        if now >= deadline:
            end_group(process, GRACE)
            return Result(124, ran, case or "(between cases)", limit, output.text())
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
            case, since, ran = CASE_START.match(line).group(1), time.monotonic(), ran + 1
        elif CASE_END.match(line):
            case, since = None, time.monotonic()
    status = process.wait()
    end_group(process, 0)
    return Result(status, ran, None, None, output.text())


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
    if arguments.summary:
        with open(arguments.summary, "w") as summary:
            summary.write(f"{result.ran}\n{result.hung or ''}\n")
    return 124 if result.hung else (result.status if result.status >= 0 else 128 - result.status)


if __name__ == "__main__":
    sys.exit(main())

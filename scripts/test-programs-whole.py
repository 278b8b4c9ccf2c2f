#!/usr/bin/env python3
"""Runs every test program of a build whole, twice: its cases in their
declared order, then shuffled; each run as ctest would run each case alone:
from the same folder, with the same environment. A case that passes alone but
fails beside the others leaks state into the next one (or takes it from the
one before); the declared order catches a leak into a later case at every
run, the shuffled one, in time, the others.

    test-programs-whole.py BUILD-FOLDER [JOBS] [--reports FOLDER]

ctest's own list (ctest --show-only=json-v1) names the programs, what runs
them (case_runner, which ends whatever a program leaves running), their
folders, environments, time limits and resource locks. Programs that share a
resource lock run one after another; a program's two runs follow each other
(ctest never runs one case twice at once, and some cases name fixed files).
Each case keeps its time limit of ctest's list (600 s where it sets none, and
as long between cases): the program's output is read as it comes, and a case
that outlasts its limit is named and its program's whole process group ended
(gtest_runner.py). Every program shuffles its cases with one seed, printed
first; BREV_WHOLE_SEED=N repeats the order of that seed. A program of a
single case is left out: run whole, it would do just what ctest's run of that
case did. The programs whose cases took longest in ctest's last run start
first, so that the short ones fill the other jobs meanwhile. With --reports
each run writes GoogleTest's XML report there (PROGRAM.ORDER.xml), whose
skips test-skips.py lists; a run that ended well without it fails. Prints
each failing run's output and a closing line "N passed, N failed"; exit
status 1 when any failed, when fewer of a run's cases ended than its program
has enabled (a case that ended the process, even the last, is named), when a
program the build declares has no case in ctest's list, when nothing ran, or
when GoogleTest's own settings (GTEST_FILTER and its kin) are in the
environment, which would narrow every run.
"""
import argparse
import collections
import concurrent.futures
import os
import random
import sys
import threading

import declared_tests
import gtest_runner

# ctest's limit in the test command for a case that sets none; also the
# longest a program may go between its cases.
CASE_LIMIT = 600


def case_times(build):
    """Each case's seconds in ctest's recent runs (ctest keeps them to order its
    own runs); none before ctest has run."""
    times = {}
    try:
        with open(os.path.join(build, "Testing", "Temporary", "CTestCostData.txt")) as costs:
            for line in costs:
                fields = line.split()
                if fields == ["---"]:
                    break
                if len(fields) == 3:
                    times[fields[0]] = float(fields[2])
    except OSError:
        pass
    return times


def program_runs(build, cases):
    times = case_times(build)
    runs = collections.OrderedDict()
    for case in cases:
        properties = case.properties
        run = runs.setdefault(case.program, {"program": case.program, "launcher": case.launcher,
                                             "folder": properties.get("WORKING_DIRECTORY", build),
                                             "environment": {}, "limits": {}, "locks": set(), "cases": 0,
                                             "enabled": 0, "seconds": 0.0})
        run["cases"] += 1
        run["seconds"] += times.get(case.name, 0.0)
        for entry in properties.get("ENVIRONMENT", []):
            name, _, value = entry.partition("=")
            run["environment"][name] = value
        run["limits"][case.gtest_name] = float(properties.get("TIMEOUT", CASE_LIMIT))
        run["locks"].update(properties.get("RESOURCE_LOCK", []))
        run["enabled"] += 0 if properties.get("DISABLED") else 1
    whole = [run for run in runs.values() if run["cases"] > 1]
    return sorted(whole, key=lambda run: run["seconds"], reverse=True)


def shuffle_seed():
    """BREV_WHOLE_SEED when set, else a fresh one; GoogleTest takes 1..99999
    (0 would make it pick its own from the clock, which could not be repeated)."""
    chosen = os.environ.get("BREV_WHOLE_SEED")
    if chosen is None:
        return random.randint(1, 99999)
    if not chosen.isdigit() or not 1 <= int(chosen) <= 99999:
        sys.exit(f"test-programs-whole.py: BREV_WHOLE_SEED must be a number from 1 to 99999, not {chosen!r}")
    return int(chosen)


Order = collections.namedtuple("Order", "name description options")


def orders(seed):
    """The orders each program runs in: its name in report files, its
    description in messages and GoogleTest's options for it."""
    return [Order("declared", "in declared order", []),
            Order(f"seed-{seed}", f"shuffled with seed {seed}", ["--gtest_shuffle", f"--gtest_random_seed={seed}"])]


def run_whole(run, order, reports):
    """One run of the program, its cases in the order given: whether it
    passed and what it printed. Each case has its limit in ctest's list; the
    one that outlasts it is named and the program's process group ended. A
    run that ended in a case (named), in which fewer cases ended than the
    program has enabled, or that ended well without its report, fails."""
    environment = dict(os.environ, **run["environment"])
    options = order.options
    if reports:
        report = os.path.join(reports, f"{os.path.basename(run['program'])}.{order.name}.xml")
        options = [*options, f"--gtest_output=xml:{report}"]
    result = gtest_runner.run_program([*run["launcher"], run["program"], *options], run["folder"], environment,
                                      run["limits"], CASE_LIMIT)
    if result.hung:
        ended = f"(hung in {result.hung}: ended after {result.limit:.0f} s, its limit)"
        return False, f"{result.output.rstrip()}\n{ended}"
    if result.unfinished:
        return False, (f"{result.output.rstrip()}\n({gtest_runner.unfinished_line(result)}: {result.ended} of its "
                       f"{run['enabled']} cases ended)")
    if result.status == 0 and result.ended < run["enabled"]:
        return False, f"{result.output.rstrip()}\n({result.ended} of its {run['enabled']} cases ended, and so did it)"
    if result.report_fault:
        return False, f"{result.output.rstrip()}\n({result.report_fault})"
    return result.status == 0, result.output


def run_in_every_order(run, seed, lock_guards, reports):
    """The program's runs, one after another, while it holds its resource
    locks: (run, order, passed, output) of each."""
    guards = [lock_guards[name] for name in sorted(run["locks"])]
    for guard in guards:
        guard.acquire()
    try:
        return [(run, order, *run_whole(run, order, reports)) for order in orders(seed)]
    finally:
        for guard in reversed(guards):
            guard.release()


def main():
    parser = argparse.ArgumentParser(description="Runs every test program of a build whole, in two orders.")
    parser.add_argument("build", metavar="BUILD-FOLDER")
    parser.add_argument("jobs", metavar="JOBS", type=int, nargs="?", default=os.cpu_count())
    parser.add_argument("--reports", metavar="FOLDER", help="where each run writes GoogleTest's XML report")
    arguments = parser.parse_args()
    if settings := declared_tests.gtest_settings():
        sys.exit(f"test-programs-whole.py: {declared_tests.refusal(settings)}")
    build = os.path.abspath(arguments.build)
    if arguments.reports:
        os.makedirs(arguments.reports, exist_ok=True)
    seed = shuffle_seed()
    print(f"whole test programs: cases in declared order, then shuffled with seed {seed}"
          f" (BREV_WHOLE_SEED={seed} repeats this order)", flush=True)
    cases = declared_tests.listed_cases(build)
    runs = program_runs(build, cases)
    missing = declared_tests.unlisted_programs(build, cases)
    if not runs:
        missing.append("ctest's list holds no GoogleTest program of more than one case: nothing ran whole")
    lock_guards = collections.defaultdict(threading.Lock)
    for run in runs:
        for name in run["locks"]:
            lock_guards[name]  # made before the workers share the table
    passed = failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=arguments.jobs) as pool:
        futures = [pool.submit(run_in_every_order, run, seed, lock_guards, arguments.reports) for run in runs]
        for future in concurrent.futures.as_completed(futures):
            for run, order, ok, output in future.result():
                if ok:
                    passed += 1
                    continue
                failed += 1
                print(f"== {os.path.basename(run['program'])} failed when run whole, its cases {order.description}:\n"
                      f"{output.rstrip()}\n", flush=True)
    for line in missing:
        print(f"whole test programs: {line}")
    print(f"whole test programs: {passed} passed, {failed} failed (declared order and seed {seed})")
    return 1 if failed or missing else 0


if __name__ == "__main__":
    sys.exit(main())

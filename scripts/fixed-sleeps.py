#!/usr/bin/env python3
"""Finds fixed sleeps in the tests, in what the compiler made of them rather
than in how they are spelt: a test waits for what it needs, and never sleeps
a fixed time in the hope that it happened meanwhile.

    fixed-sleeps.py BUILD-FOLDER [--objects OBJECT...]

It reads the object files of every source of a tests/, testing/ or
testsupport/ folder (the build's compile_commands.json names each object and
its source, the sources of a unity batch included) and, in each, the calls
that let time pass: the sleeps (sleep, usleep, nanosleep, clock_nanosleep,
std::this_thread's, QThread's and QTest's, and syscall() with a sleeping
call's number or one it cannot tell), the timed waits (of a condition
variable, a future, a semaphore, a mutex, a thread's end, a signal,
QWaitCondition's and QSemaphore's), a loop that spins on the clock and calls
nothing else, a poll or select of descriptors, an event loop of a test's own
(QEventLoop::exec, an application's exec) and a shell command that sleeps or
the sleep program run by its name (in the read-only data, or stored by the
code from immediates, as an optimised build writes a short string). A
namespace alias, a macro, a using-declaration, a helper in a header or a loop
around the call all end as the same call in the object.
Such a call is allowed only in the wait helpers of testsupport/wait.h, which
look at what they wait for between short pauses and give up at a limit. The one helper that pauses a fixed time
on purpose, PaceOnPurpose, is allowed only in the programs named in PACING,
each with its reason, a shell command that sleeps only where
SHELL_SLEEPS names it and a loop that spins on the clock only where
BUSY_WORK does.

--objects checks the object files given instead, each as a test's.

Exit status 1 when a test makes a sleeping call elsewhere, or when an entry
of PACING, SHELL_SLEEPS or BUSY_WORK no longer names one.
"""
import argparse
import bisect
import concurrent.futures
import os
import re
import sys

import object_calls

SOURCE_ROOT = object_calls.SOURCE_ROOT
TEST_FOLDERS = {"tests", "testing", "testsupport"}
# The forms of sleeping that the scripts' own tests plant, each in a file of
# its own: checked there with --objects, not as the tree's.
OWN_FIXTURES = os.path.join(SOURCE_ROOT, "scripts", "tests", "sleep_forms") + os.sep

# The calls that let time pass, by their demangled names (a template's
# instantiation begins with its return type: the name may follow a blank).
SLEEPING = re.compile(
    r"(?:^|\s)(?:"
    r"(?:sleep|usleep|nanosleep|clock_nanosleep|poll|ppoll|__poll_chk|__ppoll_chk|select|pselect|"
    r"epoll_wait|epoll_pwait|epoll_pwait2|sigtimedwait|pthread_cond_timedwait|pthread_cond_clockwait|"
    r"sem_timedwait|sem_clockwait|pthread_mutex_timedlock|pthread_mutex_clocklock|pthread_timedjoin_np|"
    r"pthread_clockjoin_np)$"
    r"|std::this_thread::(?:__)?sleep_(?:for|until)\b"
    r"|std::(?:[\w:]|<[^()]*>)*::(?:wait_for|wait_until|__wait_until_impl|try_lock_for|try_lock_until)\b"
    r"|std::__atomic_futex_unsigned_base::_M_futex_wait_until"
    r"|syscall$"
    r"|QWaitCondition::wait\("
    r"|QSemaphore::tryAcquire\(int, (?:int|QDeadlineTimer)"
    r"|QThread::(?:sleep|msleep|usleep)\("
    r"|QTest::(?:qSleep|qWait|qWaitFor)\b"
    r"|QEventLoop::exec\("
    r"|Q(?:Core|Gui)?Application::exec\("
    r")")
# A function of a library's own that an object holds (an inline function of
# QTest's that sleeps when its caller asks for a delay, say): not the tests'
# place unless its name holds the tests' own code (a lambda of a test that a
# std::thread runs, say).
LIBRARY_FUNCTION = re.compile(r"^(?:[^(]*\s)?(?:std|__gnu_cxx|testing|QTest|Q[A-Z]\w*)::")
TESTS_OWN_CODE = re.compile(r"brev::|\(anonymous namespace\)|_Test::|\{lambda")
# A shell command that sleeps, in a run of printable characters the object
# holds (a string's bytes, as strings(1) finds them).
PRINTABLE_RUN = re.compile(rb"[\x20-\x7e\t]{7,}")
PRINTABLE_RUN_TEXT = re.compile(r"[\x20-\x7e\t]{7,}")
SHELL_SLEEP = re.compile(r"(?:^|[;&|(`\s'\"])sleep(?:\s+[0-9.]+[smhd]?(?=[;&|)`\s'\"]|$)| \(the program)")

# The wait helpers (testsupport/wait.h) and the event loops of tests and
# peers (testsupport/event_loops.h): the places of every sleeping call.
WAIT_HELPERS = re.compile(r"(?:^|\s)brev::testsupport::(?:WaitUntil|WaitReadable|PaceOnPurpose|ForgetPendingQuit|"
                          r"RunUntilQuit)\(")
PACE_ON_PURPOSE = re.compile(r"(?:^|\s)brev::testsupport::PaceOnPurpose\(")

# The programs that pause a fixed time on purpose (PaceOnPurpose), by their
# build target, and why.
PACING = {
    "winmsg_test_peer":
        "the peer answers slowly on purpose: the caller's own time limit is what is tested",
    "process_test_child":
        "the child stays busy for a moment, so that a wait for its idle state has something to wait for",
    "winmsg_test":
        "the peer pulses a moment late, so that the pulse mostly ends a wait under way (an earlier one counts too)",
    "recordio_test": "a writer is killed at a random moment of its transactions, inside one among them",
    "recordio_pg_test": "a writer is killed at a random moment of its transactions, inside one among them",
}
# (build target, a shell command's words): why that program runs a command
# that sleeps.
SHELL_SLEEPS = {
    ("brevhtmlexport_test", "(sleep 30) &"): "a converter's child that would outlive it: its end is what is tested",
    ("brevhtmlexport_test", "; sleep 5"): "a converter that outlasts its cap: the cap that ends it is what is tested",
    ("brevhtmlexport_test", "exec sleep 30"): "a converter that outlasts its cap: the answer for it is what is tested",
    ("process_test", "sleep 1; i=0"): "an opener slow between its steps, as on a slow display server, is tested",
    ("process_test", "exec sleep 30"): "an opener that runs the program it chose until it ends is tested",
    ("ombrel_real_drag_test", " sleep 0.05"): "the pointer goes over at a hand's pace, as a user's drag does",
}

# (build target, source): why that source of the program keeps busy
# reading the clock for a fixed time.
BUSY_WORK = {
    ("indexlib_helper_threads_test", "indexlib/tests/helper_threads_test.cpp"):
        "busy_for: a job that works long enough for a helper thread to wake before the caller has done them all: "
        "the helpers' share of the work is what is tested",
    ("paths_test", "platform/paths/tests/paths_test.cpp"):
        "StampsOlderThan, the condition a WaitUntil polls: the look-up keeps a folder's listing only once the "
        "folder's stamps lie a tenth of a second past, so the age of the stamps on the clock is what the test waits for",
}


def in_test_folder(path):
    relative = os.path.relpath(path, SOURCE_ROOT)
    return not relative.startswith("..") and bool(TEST_FOLDERS & set(relative.split(os.sep)[:-1]))


def test_objects(build):
    """{object: [its test sources]} of the build, from compile_commands.json."""
    return object_calls.compiled_objects(
        build, lambda path: in_test_folder(path) and not path.startswith(OWN_FIXTURES))


# What the symbol names of an object that makes a sleeping call hold: a C
# function's whole name, or a word of a C++ function's mangled one.
MANGLED_WORDS = re.compile(
    rb"\x00(?:sleep|usleep|nanosleep|clock_nanosleep|poll|ppoll|__poll_chk|__ppoll_chk|select|pselect|epoll_wait|"
    rb"epoll_pwait2?|sigtimedwait|pthread_cond_timedwait|pthread_cond_clockwait|sem_timedwait|sem_clockwait|"
    rb"pthread_mutex_timedlock|pthread_mutex_clocklock|pthread_timedjoin_np|pthread_clockjoin_np)\x00"
    rb"|sleep_for|sleep_until|wait_for|wait_until|futex_wait|try_lock_for|try_lock_until|5sleep|6usleep|6msleep|"
    rb"qSleep|qWait|QEventLoop4exec|Application4exec|PaceOnPurpose|\x00syscall\x00|QWaitCondition|10tryAcquire")
# The system's calls that let time pass by the names of their numbers, which
# a call made through syscall() names alone.
SLEEPING_SYSCALLS = {"nanosleep", "clock_nanosleep", "select", "pselect6", "poll", "ppoll", "epoll_wait", "epoll_pwait",
                     "epoll_pwait2", "rt_sigtimedwait", "pause"}
# The clock reads a busy loop spins on, and the library's arithmetic of
# times it may call between them.
CLOCK_READ = re.compile(r"(?:^|\s)(?:std::chrono::(?:_V2::)?\w+_clock::now\(|clock_gettime$|gettimeofday$|time$|"
                        r"QElapsedTimer::|QDeadlineTimer::|QDateTime::currentM?Secs|QTime::currentTime\()")
TIME_ARITHMETIC = re.compile(r"(?:^|\s)std::(?:chrono|common_type|__cmp_cat)::")
# What the symbol names of an object that reads a clock hold.
CLOCK_WORDS = re.compile(rb"steady_clock|system_clock|\x00clock_gettime\x00|\x00gettimeofday\x00|\x00time\x00|"
                         rb"QElapsedTimer|QDeadlineTimer|currentMSecs|currentSecs|11currentTime")
# The sleep program run without a shell: its name alone as a string, in
# bytes or in UTF-16.
SLEEP_PROGRAM = re.compile(rb"(?:^|\x00|/)sleep\x00|(?:^|\x00\x00|/\x00)s\x00l\x00e\x00e\x00p\x00\x00\x00")


def names_sleeps(obj):
    """Whether the object's symbol names may name a sleeping call or a wait
    helper: its calls are read then."""
    return object_calls.names_any(obj, MANGLED_WORDS)


def sleeping_calls(obj):
    """(function, sleeping call, section, offset) of each call in the object
    from a function that is not itself one of the sleeping calls (the
    standard library's instantiation of sleep_for, say, which the object may
    hold: the call to it is what counts)."""
    found = []
    for function, call, section, offset in object_calls.relocated_calls(
            obj, lambda name: SLEEPING.search(name) or PACE_ON_PURPOSE.search(name)):
        library = SLEEPING.search(function) or (LIBRARY_FUNCTION.search(function) and
                                                not TESTS_OWN_CODE.search(function))
        if not library:
            found.append((function, call, section, offset))
    return object_calls.judged_syscalls(obj, found, SLEEPING_SYSCALLS)


def busy_clock_loops(obj):
    """(function, clock read, section, offset) of each loop that reads a
    clock and calls nothing else but the library's arithmetic of times (no
    call through a pointer either): a fixed wait spent spinning."""
    if not object_calls.names_any(obj, CLOCK_WORDS):
        return []
    calls = {}
    for function, call, section, offset in object_calls.relocated_calls(obj, lambda name: not name.startswith(".")):
        calls.setdefault(section, []).append((offset, function, call))
    sections = {section for section, found in calls.items() if any(CLOCK_READ.search(call) for _, _, call in found)}
    if not sections:
        return []
    loops = []
    for section, listing in object_calls.instructions(obj).items():
        if section not in sections:
            continue
        named = sorted(calls[section])
        named_at = [offset for offset, _, _ in named]
        made_at = [address for address, mnemonic, _, _ in listing if mnemonic.startswith("call")]
        for address, mnemonic, operands, _ in listing:
            if not (mnemonic.startswith("j") and operands and re.match(r"^[0-9a-f]+$", operands[0])):
                continue
            target = int(operands[0], 16)
            if target >= address:
                continue
            called = named[bisect.bisect_left(named_at, target):bisect.bisect_left(named_at, address)]
            made = bisect.bisect_left(made_at, address) - bisect.bisect_left(made_at, target)
            reads = [entry for entry in called if CLOCK_READ.search(entry[2])]
            if (reads and made == len(called) and
                    all(CLOCK_READ.search(call) or TIME_ARITHMETIC.search(call) for _, _, call in called)):
                loops.append((reads[0][1], reads[0][2], section, reads[0][0]))
    return loops

# Registers by the name of each of their parts (rax, eax, ax, al: rax).
REGISTER_OF = {}
for _name in ("a", "b", "c", "d"):
    REGISTER_OF.update(dict.fromkeys((f"r{_name}x", f"e{_name}x", f"{_name}x", f"{_name}l"), f"r{_name}x"))
for _name in ("si", "di", "bp", "sp"):
    REGISTER_OF.update(dict.fromkeys((f"r{_name}", f"e{_name}", _name, f"{_name}l"), f"r{_name}"))
for _number in range(8, 16):
    REGISTER_OF.update(dict.fromkeys((f"r{_number}", f"r{_number}d", f"r{_number}w", f"r{_number}b"), f"r{_number}"))
# What a call may change.
CALL_CLOBBERED = ("rax", "rcx", "rdx", "rsi", "rdi", "r8", "r9", "r10", "r11")
INSTRUCTION = re.compile(r"^\s*[0-9a-f]+:\s+(\S+)\s*([^#<]*)")
FUNCTION_START = re.compile(r"^[0-9a-f]+ <.+>:$")
STORE = re.compile(r"^(BYTE|WORD|DWORD|QWORD) PTR (?:\w+:)?\[([^\]]+?)(?:([+-])(0x[0-9a-f]+))?\]$")
STORE_SIZES = {"BYTE": 1, "WORD": 2, "DWORD": 4, "QWORD": 8}
IMMEDIATE = re.compile(r"^0x[0-9a-f]+$|^[0-9]+$")
# What may be part of the word "sleep" in an immediate of the code: split
# between two immediates, one of them holds three of its letters.
SLEEP_PART = re.compile(rb"sle|eep")


def stored_strings(obj):
    """The strings the object's code stores from immediates, rather than
    copying them from its read-only data (at -O3 a short literal appended to
    a std::string is written as two or three moves of immediates, eight
    bytes at a time): in each function, the bytes its moves store at each
    place, straight from an immediate or through a register just given one,
    put together by place until the register that holds the place changes."""
    strings = set()
    values, images = {}, {}

    def close(base):
        """Takes the printable runs of the bytes stored at one place, each
        run of neighbouring bytes in turn."""
        image = images.pop(base)
        offsets = sorted(image)
        start = 0
        for end in range(1, len(offsets) + 1):
            if end == len(offsets) or offsets[end] != offsets[end - 1] + 1:
                text = bytes(image[offset] for offset in offsets[start:end]).decode("latin-1")
                strings.update(run.strip() for run in PRINTABLE_RUN_TEXT.findall(text))
                start = end

    def forget(register):
        values.pop(register, None)
        for base in [base for base in images if register in {REGISTER_OF.get(part) for part in re.split(r"[+*]", base)}]:
            close(base)

    listing = object_calls.run_tool(["objdump", "-d", "-M", "intel", "--no-show-raw-insn", obj], check=False)
    for line in listing.splitlines():
        if FUNCTION_START.match(line):
            for base in list(images):
                close(base)
            values.clear()
            continue
        instruction = INSTRUCTION.match(line)
        if not instruction:
            continue
        mnemonic, operands = instruction.group(1), [part.strip() for part in instruction.group(2).split(",")]
        target = operands[0]
        if mnemonic in ("mov", "movabs") and len(operands) == 2:
            source = operands[1]
            value = int(source, 0) if IMMEDIATE.match(source) else values.get(REGISTER_OF.get(source))
            store = STORE.match(target)
            if store:
                size = STORE_SIZES[store.group(1)]
                offset = int(store.group(4), 16) * (-1 if store.group(3) == "-" else 1) if store.group(4) else 0
                if value is not None:
                    image = images.setdefault(store.group(2), {})
                    for at, byte in enumerate((value & ((1 << (8 * size)) - 1)).to_bytes(size, "little")):
                        image[offset + at] = byte
                continue
            if target in REGISTER_OF:
                forget(REGISTER_OF[target])
                if value is not None:
                    values[REGISTER_OF[target]] = value
                continue
        if mnemonic.startswith("call"):
            for register in CALL_CLOBBERED:
                forget(register)
        elif target in REGISTER_OF:
            forget(REGISTER_OF[target])
    for base in list(images):
        close(base)
    return strings


def shell_sleeps(obj):
    """The strings of the object (its read-only data, and what its code
    stores from immediates where a part of "sleep" lies among them) that
    hold a shell command that sleeps."""
    data = object_calls.elf_sections(obj, (".rodata",)).values()
    runs = {run.decode() for text in data for run in PRINTABLE_RUN.findall(text)}
    if any(SLEEP_PROGRAM.search(text) for text in data):
        runs.add("sleep (the program, run by its name)")
    if any(SLEEP_PART.search(text) for text in object_calls.elf_sections(obj, (".text",)).values()):
        runs |= stored_strings(obj)
    return {run.strip() for run in runs if SHELL_SLEEP.search(run)}


def faults_of(obj, sources, names_sleeps, used_pacing, used_shell, used_busy):
    """The lines of the object's faults (its calls are read only when its
    symbols name a sleeping call); the allow-lists' entries it uses are
    added to the sets given."""
    lines = []
    target = object_calls.target_of(obj)
    for function, call, section, offset in sleeping_calls(obj) if names_sleeps else []:
        if PACE_ON_PURPOSE.search(call):
            if target in PACING:
                used_pacing.add(target)
                continue
            why = "a fixed pause, which only the programs named in fixed-sleeps.py, each with its reason, may make"
        elif WAIT_HELPERS.search(function):
            continue
        else:
            why = ("a sleeping call outside the wait helpers: wait for what the test needs with "
                   "testsupport::WaitUntil or WaitReadable (testsupport/wait.h)")
        place = (object_calls.written_at(obj, section, offset) or
                 "; ".join(os.path.relpath(s, SOURCE_ROOT) for s in sources))
        lines.append(f"{place}: {function} calls {call}: {why}")
    lines_held = object_calls.has_line_tables(obj)
    for function, call, section, offset in busy_clock_loops(obj):
        # A loop of the library's own (a spin before an atomic wait) is
        # written in its headers; one in a wait helper is its own business.
        # Without line tables (a build with no debug information) the loop is
        # placed by the object's sources, where the library's own is told by
        # the function it sits in.
        if WAIT_HELPERS.search(function):
            continue
        if lines_held:
            place = object_calls.written_at(obj, section, offset)
            if place is None:
                continue
            written = [place.rsplit(":", 1)[0]]
        elif LIBRARY_FUNCTION.search(function) and not TESTS_OWN_CODE.search(function):
            continue
        else:
            written = [os.path.relpath(source, SOURCE_ROOT) for source in sources]
            place = "; ".join(written)
        # Placed by its source, as the loop is inlined into its callers.
        allowed = next(((target, source) for source in written if (target, source) in BUSY_WORK), None)
        if allowed:
            used_busy.add(allowed)
            continue
        lines.append(f"{place}: {function} spins on {call}: a fixed wait spent reading the clock: wait for what "
                     f"the test needs with testsupport::WaitUntil (testsupport/wait.h)")
    for command in sorted(shell_sleeps(obj)):
        allowed = next((key for key in SHELL_SLEEPS if key[0] == target and key[1] in command), None)
        if allowed:
            used_shell.add(allowed)
            continue
        lines.append(f"{'; '.join(os.path.relpath(s, SOURCE_ROOT) for s in sources)}: runs a shell command that "
                     f"sleeps ({command!r}): wait for what the test needs instead")
    return sorted(set(lines))


def check(objects):
    """The lines of every fault of the objects ({object: its sources}), and
    the allow-lists' entries in use."""
    used_pacing, used_shell, used_busy = set(), set(), set()
    faults = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count()) as pool:
        found = pool.map(lambda obj: faults_of(obj, objects[obj], names_sleeps(obj), used_pacing, used_shell,
                                               used_busy), sorted(objects))
        for lines in found:
            faults.extend(lines)
    return faults, used_pacing, used_shell, used_busy


def main():
    parser = argparse.ArgumentParser(description="Finds the tests' fixed sleeps in their object files.")
    parser.add_argument("build", metavar="BUILD-FOLDER")
    parser.add_argument("--objects", nargs="+", metavar="OBJECT", help="object files to check as a test's")
    arguments = parser.parse_args()
    if arguments.objects:
        objects = {os.path.abspath(obj): [os.path.abspath(obj)] for obj in arguments.objects}
    else:
        objects = test_objects(os.path.abspath(arguments.build))
        if not objects:
            print(f"fixed-sleeps.py: no object file of a test in {arguments.build}'s compile_commands.json")
            return 1
    faults, used_pacing, used_shell, used_busy = check(objects)
    if not arguments.objects:
        faults += [f"{target}: may pace on purpose in fixed-sleeps.py, and calls no PaceOnPurpose"
                   for target in sorted(set(PACING) - used_pacing)]
        faults += [f"{target}: may run {command!r} in fixed-sleeps.py, and holds no such command"
                   for target, command in sorted(set(SHELL_SLEEPS) - used_shell)]
        unoptimised = object_calls.unoptimised_sources(os.path.abspath(arguments.build), objects)
        faults += [f"{target}: may spin on the clock in {source} in fixed-sleeps.py, and no longer does"
                   for target, source in sorted(set(BUSY_WORK) - used_busy) if source not in unoptimised]
    for line in faults:
        print(line)
    if not faults:
        print(f"no fixed sleep in the tests' {len(objects)} object files ({len(used_pacing)} programs pace on "
              f"purpose)")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

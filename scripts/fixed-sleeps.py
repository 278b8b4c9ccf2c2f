#!/usr/bin/env python3
"""Finds fixed sleeps in the C and C++ sources of the tests (every tests/
folder, and the test support library): a test waits for what it needs, and
never sleeps a fixed time in the hope that it happened meanwhile.

    fixed-sleeps.py [SOURCE-ROOT]

A sleep is a poll, and allowed, when it sits in a loop (`for`, `while` or
`do`, as the loop's body or anywhere inside it): the loop ends once what it
waits for holds. Anywhere else it is a fixed sleep, allowed only where a test
paces a device or a peer on purpose: each such place is named in ALLOWED
below, with its reason. Exit status 1 when a fixed sleep is not allowed, or
when an entry of ALLOWED no longer names one.
"""
import os
import re
import sys

# (file, the sleep's call as written): why that sleep paces on purpose.
ALLOWED = {
    ("platform/winmsg/tests/test_peer.cpp", "usleep(1'500'000)"):
        "the peer answers slowly on purpose: the caller's own time limit is what is tested",
    ("platform/process/tests/test_child.cpp", "std::this_thread::sleep_for(std::chrono::milliseconds(300))"):
        "the child stays busy for a moment, so that a wait for its idle state has something to wait for",
    ("platform/winmsg/tests/named_objects_test.cpp", "std::this_thread::sleep_for(std::chrono::milliseconds(50))"):
        "the peer pulses a moment late, so that the pulse mostly ends a wait under way (an earlier one counts too)",
    ("platform/paths/tests/paths_test.cpp", "std::this_thread::sleep_for(std::chrono::milliseconds(200))"):
        "a folder's listing is kept once its stamps lie 0.1 s in the past: the test waits for the clock itself",
}

SLEEP = re.compile(r"(?<![\w.])(?:std::this_thread::sleep_for|std::this_thread::sleep_until|QThread::[mu]?sleep|"
                   r"QTest::qSleep|QTest::qWait|clock_nanosleep|nanosleep|usleep|sleep)\s*\(")
LOOP_WORDS = {"for", "while", "do"}
SOURCE_ENDINGS = (".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp")


def without_comments_and_literals(text):
    """The text with comments and the insides of string and character
    literals blanked out, each character's place (and every line break) kept."""
    pattern = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)

    def blank(match):
        found = match.group(0)
        kept = found[0] if found[0] in "\"'" else ""
        inner = re.sub(r"[^\n]", " ", found[len(kept):len(found) - len(kept)])
        return kept + inner + kept

    # A digit separator (1'500'000) is no character literal.
    return pattern.sub(blank, re.sub(r"(?<=\d)'(?=\d)", "_", text))


def matching_open(text, close):
    """The place of the parenthesis that the one at `close` ends."""
    depth = 0
    for at in range(close, -1, -1):
        if text[at] == ")":
            depth += 1
        elif text[at] == "(":
            depth -= 1
            if depth == 0:
                return at
    return 0


def word_before(text, at):
    match = re.search(r"(\w+)\s*$", text[:at])
    return match.group(1) if match else ""


def header_is_loop(text, at):
    """Whether the statement that holds place `at` is the body of a loop
    header, directly or through `if`/`else` headers: reads back to the
    statement's start."""
    at -= 1
    while at >= 0 and text[at] not in ";{}":
        if text[at] == ")":
            opening = matching_open(text, at)
            if word_before(text, opening) in LOOP_WORDS:
                return True
            at = opening - 1
        elif text[at].isalnum() or text[at] == "_":
            word = re.search(r"\w+$", text[:at + 1]).group(0)
            if word == "do":
                return True
            at -= len(word)
        else:
            at -= 1
    return False


def enclosing_brace(text, at):
    depth = 0
    for place in range(at - 1, -1, -1):
        if text[place] == "}":
            depth += 1
        elif text[place] == "{":
            if depth == 0:
                return place
            depth -= 1
    return None


def in_loop(text, at):
    """Whether place `at` lies in a loop's body (through any blocks)."""
    while at is not None:
        if header_is_loop(text, at):
            return True
        at = enclosing_brace(text, at)
    return False


def call_text(text, start):
    """The call from its name to its closing parenthesis."""
    opening = text.index("(", start)
    depth = 0
    for at in range(opening, len(text)):
        depth += {"(": 1, ")": -1}.get(text[at], 0)
        if depth == 0:
            return " ".join(text[start:at + 1].split())
    return text[start:opening]


def fixed_sleeps(root):
    """(file, line, call) of every sleep outside a loop in the tests' sources."""
    for folder, folders, files in os.walk(root):
        folders[:] = sorted(name for name in folders if not name.startswith(".") and not name.startswith("build"))
        relative = os.path.relpath(folder, root)
        parts = relative.split(os.sep)
        if "tests" not in parts and "testsupport" not in parts:
            continue
        for name in sorted(files):
            if not name.endswith(SOURCE_ENDINGS):
                continue
            path = os.path.join(folder, name)
            with open(path, errors="replace") as source:
                original = source.read()
            code = without_comments_and_literals(original)
            for match in SLEEP.finditer(code):
                if not in_loop(code, match.start()):
                    line = code.count("\n", 0, match.start()) + 1
                    yield os.path.normpath(os.path.join(relative, name)), line, call_text(original, match.start())


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    found = list(fixed_sleeps(root))
    used = {(path, call) for path, _, call in found}
    wrong = [f"{path}:{line}: {call} sleeps a fixed time: wait for what it needs in a loop with a deadline"
             for path, line, call in found if (path, call) not in ALLOWED]
    wrong += [f"{path}: {call} is allowed in fixed-sleeps.py and no longer there"
              for path, call in ALLOWED if (path, call) not in used and os.path.exists(os.path.join(root, path))]
    for line in wrong:
        print(line)
    if not wrong:
        print(f"no fixed sleep in the tests' sources ({len(used)} allowed ones pace on purpose)")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())

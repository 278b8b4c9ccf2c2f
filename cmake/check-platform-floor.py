#!/usr/bin/env python3
"""Refuses a target under platform/ whose compiles were given an include
folder of the tree outside platform/, or that shows one to those that link
it: platform is the floor of everything, and a header is found through the
include folders. The folders are read as the build uses them (the compile
commands; the targets' facts for what a target shows, another target's
folders taken through its property included) and normalised, so that
"platform/x/../../programcore/include" is programcore's.

    check-platform-floor.py FACTS COMPILE_COMMANDS SOURCE_ROOT BUILD_ROOT
"""
import sys

import target_facts


def outside_platform(folder, source_root, build_root):
    """Whether the folder lies in the tree outside its platform/ folder: the
    build folder may lie inside the sources, and is judged alone then."""
    for root in (build_root, source_root):
        if target_facts.lies_in(folder, root):
            return not target_facts.lies_in(folder, f"{root}/platform")
    return False


def main(facts, compile_commands, source_root, build_root):
    source_root, build_root = target_facts.normal(source_root), target_facts.normal(build_root)
    targets = target_facts.load_facts(facts)
    compiled = target_facts.compile_folders(compile_commands, targets)
    steps_up = set()
    for name, target in targets.items():
        if not target_facts.lies_in(target.source_dir, f"{source_root}/platform"):
            continue
        for folder in compiled.get(name, set()) | set(target.shows) | set(target.reshows):
            if outside_platform(folder, source_root, build_root):
                steps_up.add(f"{name} includes from {folder}")
    if steps_up:
        print("platform stands on nothing above it, but:\n  " + "\n  ".join(sorted(steps_up)), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:5]))

#!/usr/bin/env python3
"""Refuses a target that was compiled with, or shows to those that link it,
an include folder reaching a floor that its own does not stand on
(cmake/floors.txt): the floor the folder lies in, that of a floor folder or
of a target's generated folder inside it, or that of a link inside it. A
header is found through the include folders, so such a folder lets the
target include the headers of code above it. A folder of the tree that
reaches no floor at all is refused too: what it holds is no floor's to show.

The folders are read as the build uses them (the compile commands; the
targets' facts for what a target shows, another target's folders taken
through its property included), normalised and their links resolved, so that
"platform/x/../../programcore/include" is programcore's. Test code of a floor
that is not sealed may include from anything.

    check-include-folders.py TABLE FACTS COMPILE_COMMANDS SOURCE_ROOT BUILD_ROOT
"""
import os
import sys

import floors
import target_facts


def main(table, facts, compile_commands, source_root, build_root):
    targets = target_facts.load_facts(facts)
    tree = floors.Tree(table, source_root, build_root, targets)
    compiled = target_facts.compile_folders(compile_commands, targets)
    held = {}
    faults = set()
    for name, target in targets.items():
        if not target.floor or (target.test and not tree.floors[target.floor].sealed):
            continue
        allowed = tree.allowed(target.floor)
        for folder in compiled.get(name, set()) | set(target.shows) | set(target.reshows):
            real = os.path.realpath(folder)
            if real not in held:
                held[real] = tree.floors_held(real)
            for above in sorted(held[real] - allowed):
                faults.add(f"{name} ({target.floor}) includes from {folder}, of {above}")
            if not held[real] and target_facts.in_tree(real, [tree.source_root, tree.build_root]):
                faults.add(f"{name} ({target.floor}) includes from {folder}, of no floor")
    if faults:
        print(f"A target includes from a floor its own does not stand on ({table}):\n  "
              + "\n  ".join(sorted(faults)), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:6]))

#!/usr/bin/env python3
"""Refuses a library of the search program that reaches the headers of one
of its neighbours that it does not stand on: an include folder its compiles
were given, or one it shows to those that link it, is, holds or lies inside
a folder that the other library shows as its own. Where one folder builds a
lower library and the windows above it, a shared include folder would let
the lower include the upper's headers unseen. The folders are read as the
build uses them (the compile commands; the targets' facts for what a library
shows, another target's folders taken through its property included) and
normalised.

    check-own-include-folders.py FACTS COMPILE_COMMANDS FOLDER...
"""
import sys

import target_facts


def overlap(folder, other):
    return target_facts.lies_in(folder, other) or target_facts.lies_in(other, folder)


def main(facts, compile_commands, folders):
    folders = [target_facts.normal(folder) for folder in folders]
    targets = target_facts.load_facts(facts)
    libraries = {name: target for name, target in targets.items() if target.is_library()
                 and any(target_facts.lies_in(target.source_dir, folder) for folder in folders)}
    compiled = target_facts.compile_folders(compile_commands, libraries)
    shared = set()
    for name, library in libraries.items():
        reaches = compiled.get(name, set()) | set(library.shows) | set(library.reshows)
        for other_name, other in libraries.items():
            if other_name == name or other_name in library.stands_on:
                continue
            for reached in reaches:
                for own in other.shows:
                    if overlap(reached, own):
                        shared.add(f"{name} includes from {reached}, which holds the headers of {other_name}")
    if shared:
        print("Each library's include folder holds its own headers alone, but:\n  " + "\n  ".join(sorted(shared)),
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3:]))

#!/usr/bin/env python3
"""Refuses a link that does not run down the floors (cmake/floors.txt), read
from the links the build was generated from with every generator expression
evaluated: a library's name composed by one ("program_$<1:core>"), taken
from a target's property or changed in case is a link to that library,
which the configuration, reading the names as written, cannot see.

A target's floor is the one its facts give (cmake/target_facts.py). It may
link the libraries of the floors its floor stands on and those listed below
it on its own floor. Test code of a floor that is not sealed links what it
tests; what product code reaches through test code it links counts as its
own link. Targets outside the tree (outside packages) are no concern.

    check-floor-links.py TABLE FACTS
"""
import sys

import floors
import target_facts


def main(table, facts):
    floor_table = floors.read_table(table)
    rank = {library: at for at, library in
            enumerate(library for floor in floor_table.values() for library in floor.libraries)}
    targets = target_facts.load_facts(facts)
    faults = []
    for name, target in sorted(targets.items()):
        if not target.floor or (target.test and not floor_table[target.floor].sealed):
            continue
        for link, via in _links_through_test_code(target, targets):
            linked = targets[link]
            below = linked.floor
            if not linked.is_library() or not below or below in floor_table[target.floor].reach:
                continue
            through = f" through test code {via}" if via else ""
            if below != target.floor:
                faults.append(f"{name} ({target.floor}) links {link} ({below}){through}, "
                              f"which {target.floor} does not stand on")
            elif name in rank and link in rank and rank[link] <= rank[name]:
                faults.append(f"{name} links {link}{through}, listed above it on {below}")
    if faults:
        print("Links run only down the floors, but:\n  " + "\n  ".join(dict.fromkeys(faults)) +
              f"\nThe floors: {table}", file=sys.stderr)
        return 1
    return 0


def _links_through_test_code(target, targets):
    """(link, test code it came through or None) for each target of the tree
    that the target links directly and, for product code, that the test code
    it links links in turn, however deep."""
    queue = [(link, None) for link in dict.fromkeys(target.links) if link in targets and link != target.name]
    if target.test:
        return queue
    found, seen = [], {link for link, _ in queue}
    while queue:
        link, via = queue.pop(0)
        found.append((link, via))
        if not targets[link].test:
            continue
        for further in targets[link].links:
            if further in targets and further not in seen and further != target.name:
                seen.add(further)
                queue.append((further, via or link))
    return found


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))

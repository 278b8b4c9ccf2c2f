"""The floors table (cmake/floors.txt, whose head says what it holds), as the
build's checks read it: each floor's folders, what it stands on, its
libraries; the floor a file of the tree belongs to; and, run as a program,
HACKING.md's tables of floors made from it.

    floors.py TABLE --hacking HACKING.md [--check]

rewrites (or, with --check, compares) each table of HACKING.md that lies
between "<!-- floors: PATTERN... -->" and "<!-- end of floors -->": the floors
whose names match a PATTERN (fnmatch; "-PATTERN" leaves those out), top-down.
"""
import argparse
import fnmatch
import os
import sys
from dataclasses import dataclass, field

import target_facts


@dataclass
class Floor:
    name: str
    folders: list
    on: list
    sealed: bool = False
    libraries: list = field(default_factory=list)
    holds: str = ""
    reach: set = field(default_factory=set)  # every floor below it that it stands on


def read_table(path):
    """The floors of the table, top-down, by name."""
    floors = {}
    floor = None
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            words = [] if line.lstrip().startswith("#") else line.split()
            if not words:
                continue
            where = f"{path}:{number}"
            if words[0] == "floor" and not line[0].isspace():
                floor = _floor_line(words[1:], where, floors)
                floors[floor.name] = floor
            elif floor and words[0] == "libraries":
                floor.libraries += words[1:]
            elif floor and words[0] == "holds":
                floor.holds = (floor.holds + " " + line.split("holds", 1)[1].strip()).strip()
            else:
                raise SystemExit(f"{where}: not a line of the floors table: {line.strip()}")
    for floor in reversed(list(floors.values())):
        for below in floor.on:
            floor.reach |= {below} | floors[below].reach
    return floors


def _floor_line(words, where, floors):
    name, words = words[0], words[1:]
    if name in floors:
        raise SystemExit(f"{where}: floor {name} is listed twice")
    parts = {"in": [], "on": []}
    sealed, part = False, None
    for word in words:
        if word in parts:
            part = word
        elif word == "sealed":
            sealed = True
        elif part:
            parts[part].append(word)
        else:
            raise SystemExit(f"{where}: {word} is neither a folder (in), a floor below (on) nor sealed")
    for below in parts["on"]:
        if below in floors or below == name:
            raise SystemExit(f"{where}: {name} stands on {below}, which is not further down the table")
    return Floor(name, parts["in"] or [name], parts["on"], sealed)


class Tree:
    """The floors of one tree: which floor a file or folder of it belongs to."""

    def __init__(self, table, source_root, build_root, targets):
        self.floors = read_table(table)
        for floor in self.floors.values():
            for below in floor.on:
                if below not in self.floors:
                    raise SystemExit(f"{table}: {floor.name} stands on {below}, which is no floor")
        self.source_root = target_facts.normal(source_root)
        self.build_root = target_facts.normal(build_root)
        self.folder_floor = {target_facts.normal(folder, self.source_root): floor.name
                             for floor in self.floors.values() for folder in floor.folders}
        # What CMake generates for a target (its moc output, its unity batches)
        # is the target's, wherever its folder lies.
        self.generated_floor = {}
        for target in targets.values():
            if target.floor and target.binary_dir:
                self.generated_floor[f"{target.binary_dir}/{target.name}_autogen"] = target.floor
                self.generated_floor[f"{target.binary_dir}/CMakeFiles/{target.name}.dir"] = target.floor
        self._copies = None

    def allowed(self, floor):
        """The floors a target of the floor may reach: its own and those it stands on."""
        return {floor} | self.floors[floor].reach if floor else set()

    def floor_of(self, path):
        """The floor of a file or folder, given by its real path: that of the
        deepest floor folder holding it. The build mirrors the sources, but
        for what CMake generates for a target."""
        if target_facts.lies_in(path, self.build_root):
            for folder in _ancestors(path, self.build_root):
                if folder in self.generated_floor:
                    return self.generated_floor[folder]
            path = os.path.join(self.source_root, os.path.relpath(path, self.build_root))
        if not target_facts.lies_in(path, self.source_root):
            return None
        for folder in _ancestors(path, self.source_root):
            if folder in self.folder_floor:
                return self.folder_floor[folder]
        return None

    def floors_held(self, folder):
        """The floors whose files an include folder (a real path) reaches: its
        own, those of the floor folders and generated folders inside it, and
        those of the links inside it, resolved."""
        held = {self.floor_of(folder)}
        mirrored = folder
        if target_facts.lies_in(folder, self.build_root):
            mirrored = os.path.join(self.source_root, os.path.relpath(folder, self.build_root))
            held |= {floor for inside, floor in self.generated_floor.items() if target_facts.lies_in(inside, folder)}
        held |= {floor for inside, floor in self.folder_floor.items() if target_facts.lies_in(inside, mirrored)}
        if target_facts.lies_in(folder, self.source_root) or target_facts.lies_in(folder, self.build_root):
            for root, folders, files in os.walk(folder):
                for name in folders + files:
                    if os.path.islink(os.path.join(root, name)):
                        held.add(self.floor_of(os.path.realpath(os.path.join(root, name))))
        held.discard(None)
        return held

    def copied_from(self, path):
        """The file of a floor folder that a file the build wrote (a real path)
        copies byte for byte, or the path itself."""
        if not target_facts.lies_in(path, self.build_root) or not os.path.isfile(path):
            return path
        size = os.path.getsize(path)
        if not size:
            return path
        if self._copies is None:
            self._copies = {}
            for folder in self.folder_floor:
                for root, folders, files in os.walk(folder):
                    folders[:] = [name for name in folders
                                  if not target_facts.lies_in(os.path.join(root, name), self.build_root)
                                  and not name.startswith(".")]
                    for name in files:
                        source = os.path.join(root, name)
                        if not os.path.islink(source):
                            self._copies.setdefault(os.path.getsize(source), []).append(source)
        with open(path, "rb") as made:
            content = made.read()
        for source in self._copies.get(size, []):
            with open(source, "rb") as original:
                if original.read() == content:
                    return source
        return path


def _ancestors(path, root):
    """The path and each folder above it, up to root."""
    while True:
        yield path
        if path == root or path == "/":
            return
        path = os.path.dirname(path)


def hacking_table(floors, patterns):
    """HACKING.md's table of the floors matching the patterns, top-down."""
    def chosen(name):
        taken = False
        for pattern in patterns:
            if pattern.startswith("-"):
                taken = taken and not fnmatch.fnmatchcase(name, pattern[1:])
            elif fnmatch.fnmatchcase(name, pattern):
                taken = True
        return taken

    def names(items):
        return ", ".join(f"`{item}`" for item in items)

    lines = ["| floor | libraries, top-down | stands on | holds |", "|---|---|---|---|"]
    for floor in floors.values():
        if chosen(floor.name):
            folders = " ".join(f"`{folder}/`" for folder in floor.folders)
            sealed = " (sealed)" if floor.sealed else ""
            lines.append(f"| {folders}{sealed} | {names(floor.libraries)} | {names(floor.on)} | {floor.holds} |")
    return lines


def rewrite_hacking(floors, text):
    """HACKING.md's text with each table of floors made anew."""
    lines, out, at = text.split("\n"), [], 0
    while at < len(lines):
        line = lines[at]
        out.append(line)
        at += 1
        if line.strip().startswith("<!-- floors:") and line.strip().endswith("-->"):
            patterns = line.strip()[len("<!-- floors:"):-len("-->")].split()
            indent = line[:len(line) - len(line.lstrip())]
            end = next((i for i in range(at, len(lines)) if lines[i].strip() == "<!-- end of floors -->"), None)
            if end is None:
                raise SystemExit(f"HACKING.md: the table after line {at} has no '<!-- end of floors -->'")
            out += [indent + row for row in hacking_table(floors, patterns)]
            at = end
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("table")
    parser.add_argument("--hacking", required=True)
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    floors = read_table(args.table)
    with open(args.hacking, encoding="utf-8") as hacking:
        text = hacking.read()
    made = rewrite_hacking(floors, text)
    if made == text:
        return 0
    if args.check:
        print(f"{args.hacking}: its tables of floors differ from {args.table}; make them anew with\n"
              f"  python3 {sys.argv[0]} {args.table} --hacking {args.hacking}", file=sys.stderr)
        return 1
    with open(args.hacking, "w", encoding="utf-8") as hacking:
        hacking.write(made)
    return 0


if __name__ == "__main__":
    sys.exit(main())

"""What the build's structure checks read of the build once CMake has
generated it: the targets' facts (cmake/BrevTargetFacts.cmake says what each
holds) and each compile the compiler was given (compile_commands.json), its
include folders and its object. Paths are compared as the build uses them:
absolute, "." and ".." steps taken out.
"""
import json
import os
import shlex
from dataclasses import dataclass, field

# The compiler's options that name an include folder, the folder in the same
# word ("-Ifolder") or in the next.
INCLUDE_OPTIONS = ("-I", "-isystem", "-iquote", "-idirafter")


def normal(path, base="/"):
    """The path made absolute against base, its "." and ".." steps taken out
    (as the words of the path say, not through links)."""
    return os.path.normpath(os.path.join(base, path))


def lies_in(path, folder):
    """Whether path is the folder or lies below it."""
    return path == folder or path.startswith(folder.rstrip("/") + "/")


@dataclass
class Target:
    name: str
    kind: str = ""
    source_dir: str = ""
    binary_dir: str = ""
    file: str = ""
    objects: list = field(default_factory=list)
    source_folders: list = field(default_factory=list)
    shows: list = field(default_factory=list)
    reshows: list = field(default_factory=list)
    stands_on: set = field(default_factory=set)
    links: list = field(default_factory=list)  # what it links directly, as the build links it
    floor: str = ""
    test: str = ""  # "program" (a test program) or "code" (other test code)

    def is_library(self):
        return self.kind.endswith("_LIBRARY")


def load_facts(path):
    """The targets of the facts file, by name; every folder and file normalised."""
    targets = {}
    with open(path, encoding="utf-8") as facts:
        for line in facts:
            name, key, *values = line.rstrip("\n").split("\t")
            values = [value for value in values if value]
            target = targets.setdefault(name, Target(name))
            if key in ("kind", "floor", "test"):
                setattr(target, key, values[0])
            elif key in ("source_dir", "binary_dir", "file"):
                setattr(target, key, normal(values[0]))
            elif key == "stands_on":
                target.stands_on = set(values)
            elif key == "links":
                target.links = values
            elif key in ("objects", "source_folders", "shows", "reshows"):
                setattr(target, key, [normal(value) for value in values])
    return targets


@dataclass
class Compile:
    target: Target
    source: str
    object: str
    directory: str
    include_folders: list


def _include_folders(words, directory):
    folders = []
    for at, word in enumerate(words):
        for option in INCLUDE_OPTIONS:
            if word == option and at + 1 < len(words):
                folders.append(normal(words[at + 1], directory))
            elif word.startswith(option) and len(word) > len(option):
                folders.append(normal(word[len(option):], directory))
    return folders


def _words(command):
    """The words of a compile command as the shell splits them; most have no
    quote or escape, and a plain split of those is many times quicker."""
    if any(char in command for char in "\"'\\"):
        return shlex.split(command)
    return command.split()


def compiles(compile_commands, targets):
    """Each compile of the compile commands whose object is one of a target's,
    with the target it builds for."""
    owner = {obj: target for target in targets.values() for obj in target.objects}
    found = []
    with open(compile_commands, encoding="utf-8") as listing:
        entries = json.load(listing)
    for entry in entries:
        directory = entry["directory"]
        words = entry["arguments"] if "arguments" in entry else _words(entry["command"])
        if "-o" not in words:
            continue
        obj = normal(words[words.index("-o") + 1], directory)
        target = owner.get(obj)
        if target:
            found.append(Compile(target, normal(entry["file"], directory), obj, directory,
                                 _include_folders(words, directory)))
    return found


def in_tree(path, roots):
    """Whether the path lies in one of the tree's roots (its sources, its build)."""
    return any(lies_in(path, root) for root in roots)


def compile_folders(compile_commands, targets):
    """{target name: the include folders its compiles were given}."""
    folders = {}
    for compile_ in compiles(compile_commands, targets):
        folders.setdefault(compile_.target.name, set()).update(compile_.include_folders)
    return folders

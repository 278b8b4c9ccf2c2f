#!/usr/bin/env python3
"""Refuses a product compile that read a file of the tree lying in none of
its include folders nor among its own sources: an include that climbs out of
its folder ("../x.h", however it is written: behind a comment, through a
macro, split over lines, in a file the source includes) walks around the
include roots that a library links in, which is how the build keeps each
floor from reaching the one above it.

What a compile read is the compiler's own account of it: the dependency list
it wrote beside the object (a Makefile build keeps it as OBJECT.d), or the
one Ninja took from it into its log (.ninja_deps). A file read lies where it
may when it lies in an include folder of the compile (-I, -isystem, -iquote,
-idirafter), in a folder of its target's own sources (a header beside its
source), in the compiled file's own folder (a batch of sources, the moc
output), in the folder of a source its unity batch compiles (one a linked
library gives it), or outside the tree. Tests (a target with a source in a
folder named tests) may reach their neighbours' fixtures so.

Only the compiles done since the last passing run are read again, unless the
compile commands, the targets' facts or this check changed since.

    check-relative-includes.py --facts FILE --compile-commands FILE
        --roots SOURCE_ROOT BUILD_ROOT --stamp FILE [--ninja-deps FILE] FOLDER...
"""
import argparse
import hashlib
import os
import struct
import sys

import target_facts

SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".cxx")


def read_ninja_deps(path):
    """Ninja's log of what each output read (format 4): output -> files."""
    with open(path, "rb") as log:
        data = log.read()
    if data[:12] != b"# ninjadeps\n" or struct.unpack_from("<i", data, 12)[0] != 4:
        raise SystemExit(f"{path}: not a Ninja dependency log this check can read (format 4)")
    names, deps, at = [], {}, 16
    while at + 4 <= len(data):
        size, = struct.unpack_from("<I", data, at)
        at += 4
        is_deps, size = size >> 31, size & 0x7FFFFFFF
        if at + size > len(data):
            break  # a record Ninja is still writing
        if is_deps:
            output, = struct.unpack_from("<i", data, at)
            # The output's id, its mtime (8 bytes), then the ids of what it read.
            deps[output] = struct.unpack_from(f"<{(size - 12) // 4}i", data, at + 12)
        else:
            checksum, = struct.unpack_from("<I", data, at + size - 4)
            if checksum != ~len(names) & 0xFFFFFFFF:
                break
            names.append(data[at:at + size - 4].rstrip(b"\0").decode("utf-8", "replace"))
        at += size
    return {names[output]: [names[i] for i in ids] for output, ids in deps.items()}


def read_depfile(path):
    """The files a Makefile-style dependency list names for its first target."""
    with open(path, encoding="utf-8", errors="replace") as depfile:
        text = depfile.read().replace("\\\n", " ")
    rule = text.split("\n", 1)[0]
    words, word, escaped = [], "", False
    for char in rule.partition(":")[2] + " ":
        if escaped:
            word, escaped = word + char, False
        elif char == "\\":
            escaped = True
        elif not char.isspace():
            word += char
        elif word:
            words.append(word)
            word = ""
    return words


def is_test(target, source_root):
    return any("tests" in os.path.relpath(folder, source_root).split(os.sep)
               for folder in target.source_folders)


def batch_sources(compiled, build_root):
    """The sources a batch file that CMake wrote for a unity build includes:
    those of its target and those the libraries it links give it to compile
    (a library's INTERFACE_SOURCES), which its own SOURCES do not list. Any
    other compiled file is no batch and names none."""
    if not (target_facts.lies_in(compiled, build_root) and os.path.basename(compiled).startswith("unity_")):
        return []
    with open(compiled, encoding="utf-8", errors="replace") as batch:
        return [target_facts.normal(line[len('#include "'):-1]) for line in batch.read().splitlines()
                if line.startswith('#include "/') and line.endswith('"')]


def misplaced(compile_, read, roots):
    """The files of the tree that the compile read from where it may not,
    each with the source whose reading brought it in (a batch of sources
    reads them one after another, each source before what it includes)."""
    allowed = compile_.include_folders + compile_.target.source_folders + [os.path.dirname(compile_.source)]
    allowed += [os.path.dirname(source) for source in batch_sources(compile_.source, roots[1])]
    source = compile_.source
    for path in read:
        lexical = target_facts.normal(path, compile_.directory)
        if not target_facts.in_tree(lexical, roots):
            continue
        if lexical.endswith(SOURCE_SUFFIXES):
            source = lexical
        if not os.path.exists(lexical):
            # Its words name no file: the compiler went up out of a linked
            # folder (an include root's link) to where the path led it.
            yield source, os.path.join(compile_.directory, path), " (up out of a linked folder)"
        elif not any(target_facts.lies_in(lexical, folder) for folder in allowed):
            yield source, lexical, ""


def digest(inputs):
    """What the rule and the compiles it reads are, as one digest."""
    digest_ = hashlib.sha256()
    for path in inputs:
        with open(path, "rb") as read:
            digest_.update(read.read())
    return digest_.hexdigest()


def last_pass(stamp, inputs_digest):
    """The time after which compiles are read again: the last passing run's,
    or none (read them all) when the rule or the compile commands changed
    since (CMake writes the compile commands anew each time it generates:
    their contents tell)."""
    try:
        with open(stamp + ".inputs", encoding="utf-8") as last:
            if last.read() == inputs_digest:
                return os.path.getmtime(stamp)
    except OSError:
        pass
    return None


def main():
    def shown(path):
        return os.path.relpath(path, roots[0]) if target_facts.lies_in(path, roots[0]) else path

    parser = argparse.ArgumentParser()
    parser.add_argument("--facts", required=True)
    parser.add_argument("--compile-commands", required=True)
    parser.add_argument("--roots", nargs=2, required=True)
    parser.add_argument("--stamp", required=True)
    parser.add_argument("--ninja-deps")
    parser.add_argument("folders", nargs="+")
    args = parser.parse_args()
    roots = [target_facts.normal(root) for root in args.roots]
    folders = [target_facts.normal(folder) for folder in args.folders]
    inputs_digest = digest([args.facts, args.compile_commands, __file__, target_facts.__file__])
    since = last_pass(args.stamp, inputs_digest)
    targets = target_facts.load_facts(args.facts)
    ninja_deps = None
    if args.ninja_deps:
        build_root = os.path.dirname(target_facts.normal(args.ninja_deps))
        ninja_deps = {target_facts.normal(output, build_root): read
                      for output, read in read_ninja_deps(args.ninja_deps).items()}
    checked = {name: target for name, target in targets.items()
               if any(target_facts.lies_in(target.source_dir, folder) for folder in folders)
               and not is_test(target, roots[0])}
    compiles = [compile_ for compile_ in target_facts.compiles(args.compile_commands, targets)
                if compile_.target.name in checked]
    told = {compile_.object for compile_ in compiles}
    faults = [f"{target.name}: no compile command for {obj}" for target in checked.values()
              for obj in target.objects if obj not in told and os.path.exists(obj)]
    for compile_ in compiles:
        target = compile_.target
        if not os.path.exists(compile_.object) or (since is not None and os.path.getmtime(compile_.object) <= since):
            continue
        if ninja_deps is not None:
            read = ninja_deps.get(compile_.object)
        else:
            read = read_depfile(compile_.object + ".d") if os.path.exists(compile_.object + ".d") else None
        if read is None:
            faults.append(f"{target.name}: no record of what {compile_.source} read; build it again")
            continue
        faults += [f"{target.name}: {shown(source)} reads {shown(path)}{note}"
                   for source, path, note in misplaced(compile_, read, roots)]
    if faults:
        print("A compile read a file of the tree outside its include folders and its own sources "
              "(an include that climbs out of its folder):\n  " + "\n  ".join(sorted(set(faults))),
              file=sys.stderr)
        return 1
    with open(args.stamp + ".inputs", "w", encoding="utf-8") as last:
        last.write(inputs_digest)
    return 0


if __name__ == "__main__":
    sys.exit(main())

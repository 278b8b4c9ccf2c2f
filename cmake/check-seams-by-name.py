#!/usr/bin/env python3
"""Refuses a call bound by name between the tree's own libraries: a lookup
in the process's global scope (RTLD_DEFAULT, RTLD_NEXT, a null handle) or
through a handle to the program itself (dlopen of a null name). Such a call
is seen by no link and no floor check, and finds nothing, in silence, when
its library is not loaded: a library calls another by linking it, or is
handed the call.

It judges what the compiler made, not how the sources spell it: in every
object file of the build (compile_commands.json names each and its sources,
a unity batch's included), each call of dlsym, dlvsym, dlopen and dlmopen and
the function it lies in, with the handle or name the call is made with when
the code gives it as a constant (object_calls.argument_value). A handle kept
in a variable, a cast null, a macro or a call through a pointer to dlsym all
end as the same call, or as a lookup whose handle the code does not show.

A lookup whose handle the code does not show is a module's loader taking
entries from the handle its load of the module's file gave: it is allowed in
the sources of LOADERS only, each with the module it loads. ALLOWED names
the sources that may look up in the program itself, each with its reason.
An entry of either that no longer names such a call fails too.

    check-seams-by-name.py BUILD-FOLDER [--objects OBJECT...]

--objects checks the object files given instead, nothing allowed: each call
above is named with what it is (a copy with line tables is made of one the
build's compile_commands.json names).

Each call is placed by the object's line tables; an object the build made
without them (a Release build's) is read in a copy compiled with them
(object_calls.line_tables_of).
"""
import concurrent.futures
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
import object_calls  # noqa: E402 (the scripts' folder first)

SOURCE_ROOT = object_calls.SOURCE_ROOT
# The check's own fixtures, each a lookup it must refuse when given alone.
FIXTURES = "cmake/tests/seam_forms/"

# path (from the tree's root) -> why it may look up by name what it did not load.
ALLOWED = {
    "engine/frame/outside_library.cpp":
        "the engine's handle that an outside module is given when it starts, from which the module takes the "
        "engine's exports by name as the module interface has it; the program itself only where the engine is "
        "linked into a program whole (tests, tools) rather than loaded as libombrel.so",
    "pdfmodule/tests/highlight_xml_test.cpp":
        "the test program is the PDF module's host (fake_engine.h) and hands the module its own handle, as the "
        "engine hands its own",
    "pdfmodule/tests/viewer_test.cpp":
        "the test program is the PDF module's host (fake_engine.h) and hands the module its own handle, as the "
        "engine hands its own",
}

BUILT_LIBRARY_TEST = "a test that loads the library it tests from its built file and takes its entries from that load"
# path (from the tree's root) -> the module whose file it loads and takes entries from.
LOADERS = {
    "engine/frame/outside_library.cpp": "the engine's outside modules, each loaded from its file",
    "pdfmodule/engine_entry_points.cpp": "the engine's exports, from the handle the engine gives the PDF module",
    "pdfmodule/text_library.cpp": "the PDF module's text library, loaded from its file beside the module",
    "platform/pdfviewer/src/plugin_loader.cpp": "the viewer's plug-in, loaded from its file",
    "bench/pdf_module_bench.cpp": "the benchmark's PDF module, loaded from its built file as the engine loads it",
    "engine/api/tests/library_exports_test.cpp": BUILT_LIBRARY_TEST,
    "engine/api/tests/ombrel_library.h": BUILT_LIBRARY_TEST,
    "engine/query/browse/tests/found_document_list_test.cpp": BUILT_LIBRARY_TEST,
    "engine/readers/sources/tests/module_test_support.h": BUILT_LIBRARY_TEST,
    "engine/readers/viewer/tests/document_viewer_test.cpp": BUILT_LIBRARY_TEST,
    "indexlib/tests/end_to_end_test.cpp": BUILT_LIBRARY_TEST,
    "pdfmodule/tests/document_stream_test.cpp": BUILT_LIBRARY_TEST,
    "pdfmodule/tests/pemrick_library.h": BUILT_LIBRARY_TEST,
    "platform/process/tests/module_unload_test.cpp": BUILT_LIBRARY_TEST,
    "platform/winmsg/tests/event_loop_unload_test.cpp": BUILT_LIBRARY_TEST,
    "tools/tests/install_layout_test.cpp": BUILT_LIBRARY_TEST,
}

DYNAMIC_CALLS = re.compile(r"^(?:dlsym|dlvsym|dlopen|dlmopen)$")
MANGLED_WORDS = re.compile(rb"\x00(?:dlsym|dlvsym|dlopen|dlmopen)\x00")
RTLD_NEXT = (1 << 64) - 1

GLOBAL_SCOPE = "a lookup in the global scope (RTLD_DEFAULT, a null handle)"
NEXT_SCOPE = "a lookup in the global scope (RTLD_NEXT)"
PROGRAM_ITSELF = "a handle to the program itself"
UNSHOWN_HANDLE = "a lookup through a handle the code does not show (a module's loader is named in LOADERS)"


def what_call_makes(call, first):
    """What a call of `call` made with first argument `first` (None: not
    known from the code) is, or None when it binds nothing by name."""
    if call in ("dlsym", "dlvsym"):
        return {0: GLOBAL_SCOPE, RTLD_NEXT: NEXT_SCOPE}.get(first, UNSHOWN_HANDLE)
    if call == "dlopen" and first == 0:
        return PROGRAM_ITSELF
    return None  # a library loaded from its file (dlmopen's first argument is a namespace)


def lookups(obj):
    """(function, call, what, section, offset) of each call of the object
    that binds by name. A dlsym whose address is taken (a call through a
    pointer to it) has no first argument to read: its handle is not shown."""
    calls = object_calls.relocated_calls(obj, DYNAMIC_CALLS.search)
    if not calls:
        return []
    code = object_calls.instructions(obj)
    found = []
    for function, call, section, offset in calls:
        what = what_call_makes(call, object_calls.argument_value(code, section, offset))
        if what is not None:
            found.append((function, call, what, section, offset))
    return found


def placed_lookups(obj, command, build):
    """(place, function, call, what) of each lookup by name in the object,
    placed by its line tables, or by those of its copy compiled with them
    (`command`: its entry of compile_commands.json, or None)."""
    found = lookups(obj)
    if found and command is not None and not object_calls.has_line_tables(obj):
        obj = object_calls.line_tables_of(obj, command, build)
        found = lookups(obj)
    return [(object_calls.written_at(obj, section, offset), function, call, what)
            for function, call, what, section, offset in found]


def faults_of(obj, sources, build, command, own_objects, used):
    """The lines of the object's lookups by name that no entry allows; the
    (list, source) of the entries it uses are added to `used`."""
    if not object_calls.names_any(obj, MANGLED_WORDS):
        return []
    try:
        found = placed_lookups(obj, command, build)
    except subprocess.CalledProcessError as error:
        return [f"  {obj}: its lookups cannot be placed: it has no line tables, and compiling it again with them "
                f"failed: {error.stderr.strip()}"]
    lines = []
    for place, function, call, what in found:
        source = place.rsplit(":", 1)[0] if place else None
        listed = LOADERS if what == UNSHOWN_HANDLE else ALLOWED
        if not own_objects and source in listed:
            used.add((id(listed), source))
            continue
        if not own_objects and source is not None and source.startswith(FIXTURES):
            continue
        shown = place or "; ".join(os.path.relpath(s, SOURCE_ROOT) for s in sources)
        lines.append(f"  {shown}: {what}: {function} calls {call}")
    return sorted(set(lines))


def main(argv):
    if len(argv) < 2 or argv[2:3] not in ([], ["--objects"]) or argv[2:] == ["--objects"]:
        raise SystemExit(__doc__)
    build, given = os.path.abspath(argv[1]), [os.path.abspath(obj) for obj in argv[3:]]
    objects = ({obj: [obj] for obj in given} if given else
               object_calls.compiled_objects(build, lambda source: True))
    if not objects:
        print(f"check-seams-by-name.py: no object file in {argv[1]}'s compile_commands.json")
        return 1
    listed = os.path.exists(os.path.join(build, "compile_commands.json"))
    commands = object_calls.compile_commands(build) if listed else {}
    used = set()
    # A Release build's objects are compiled once more with line tables:
    # side by side.
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count()) as pool:
        judged = pool.map(lambda obj: faults_of(obj, objects[obj], build, commands.get(obj), bool(given), used),
                          sorted(objects))
        refused = [line for lines in judged for line in lines]
    stale = []
    if not given:
        # An entry of a source this build did not compile (a benchmark's,
        # without BREV_BUILD_BENCH) is not stale; one of a header always is.
        compiled = {os.path.relpath(source, SOURCE_ROOT) for sources in objects.values() for source in sources}
        for listed, name in ((ALLOWED, "ALLOWED"), (LOADERS, "LOADERS")):
            stale += [f"  {source}: in {name}, but it makes no such lookup" for source in sorted(listed)
                      if (id(listed), source) not in used and (source in compiled or source.endswith(".h"))]
    if refused:
        print("A call is bound by name between libraries of the tree (link the library, or hand the call in):")
        print("\n".join(refused))
    if stale:
        print("An entry of check-seams-by-name.py names no lookup by name:")
        print("\n".join(stale))
    if not refused and not stale:
        print(f"no call is bound by name in {len(objects)} object files but in the loaders ({len(LOADERS)} sources) "
              f"and where the program's own handle is allowed ({len(ALLOWED)} sources)")
    return 1 if refused or stale else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

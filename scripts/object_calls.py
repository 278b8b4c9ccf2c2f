"""The calls an object file makes, as the compiler made them: which objects
the build compiled from which sources (compile_commands.json, the sources of
a unity batch included), the calls their relocations name, the function of
the object each call lies in, and the place in the sources where it was
written (the line tables), and the number a syscall() is made with. The checks that judge calls rather than spellings
(fixed-sleeps.py, path-calls.py) read objects through it.

An object the build made without line tables (a Release build's, at -O3
-DNDEBUG) tells the function a call lies in but not where it was written:
line_tables_of() compiles it once more with the build's own command and line
tables added, which change no instruction the compiler makes, and keeps that
copy in the build folder until the build's object is newer.
"""
import bisect
import json
import os
import re
import shlex
import subprocess
import tempfile

SOURCE_ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))


def batch_sources(unity_file):
    """The sources a unity batch includes."""
    try:
        with open(unity_file) as batch:
            return re.findall(r'^#include "([^"]+)"', batch.read(), re.M)
    except OSError:
        return []


def object_of(command):
    """The object file a compile command writes (its -o)."""
    words = shlex.split(command)
    return next((words[at + 1] for at, word in enumerate(words[:-1]) if word == "-o"), None)


def compile_commands(build):
    """{object: its compile_commands.json entry} of the build."""
    with open(os.path.join(build, "compile_commands.json")) as commands:
        entries = json.load(commands)
    found = {}
    for entry in entries:
        output = entry.get("output") or object_of(entry.get("command", ""))
        if output:
            found[os.path.normpath(os.path.join(entry["directory"], output))] = entry
    return found


def unoptimised_sources(build, objects):
    """The sources (relative to the tree) of the objects ({object: its
    sources}) compiled without optimisation (a Debug build). A helper stays a
    function of its own there, where other builds inline it into its caller:
    such an object says nothing of whether an allow-list's entry that names
    what the inlined form does is still needed."""
    commands = compile_commands(build)
    found = set()
    for obj, sources in objects.items():
        entry = commands.get(obj, {})
        command = entry.get("command") or " ".join(entry.get("arguments", []))
        # The last level given holds; none, or -O0, compiles each function
        # as written.
        levels = [flag for flag in command.split() if flag.startswith("-O")]
        if command and (not levels or levels[-1] == "-O0"):
            found |= {os.path.relpath(source, SOURCE_ROOT) for source in sources}
    return found


def compiled_objects(build, wanted):
    """{object: [its sources that `wanted` takes]} of the build, from
    compile_commands.json; an object none of whose sources is wanted is left
    out, as is one the build has not made (a target left out of it). A build
    of another checkout of the tree names that checkout's sources: the same
    files of this one are judged."""
    objects = {}
    for path, entry in compile_commands(build).items():
        source = os.path.join(entry["directory"], entry["file"])
        sources = batch_sources(source) if "/Unity/unity_" in source else [source]
        sources = [os.path.join(SOURCE_ROOT, in_this_tree(source)) for source in sources]
        taken = [source for source in sources if wanted(source)]
        if taken and os.path.exists(path):
            objects[path] = taken
    return objects


def has_line_tables(obj):
    return bool(elf_sections(obj, (".debug_line",)))


# The words of a compile command that name its output or dependency file,
# each followed by its file, and those that ask for a dependency file.
OUTPUT_WORDS = {"-o", "-MF", "-MT", "-MQ"}
DEPENDENCY_WORDS = {"-MD", "-MMD"}


def compiler_launcher(build):
    """The compiler cache the build runs its compiler through
    (cmake/BrevBuildSpeed.cmake), from its CMakeCache.txt; None when it has
    none."""
    try:
        with open(os.path.join(build, "CMakeCache.txt")) as cache:
            found = re.search(r"^CCACHE_PROGRAM:\w+=(/.+)$", cache.read(), re.M)
    except OSError:
        return None
    return found.group(1).strip() if found else None


def line_tables_of(obj, entry, build):
    """An object of the same code as `obj` that holds line tables: `obj`
    itself when it has them; else the copy compiled by its compile command
    (`entry`) with line tables added, under BUILD/line-tables/, made again
    once the build's object is newer. Raises CalledProcessError with the
    compiler's words when it does not compile."""
    if has_line_tables(obj):
        return obj
    copy = os.path.join(build, "line-tables", os.path.relpath(obj, build))
    if os.path.exists(copy) and os.path.getmtime(copy) >= os.path.getmtime(obj):
        return copy
    words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    command = []
    skip = False
    for word in words:
        if skip or word in DEPENDENCY_WORDS:
            skip = False
            continue
        skip = word in OUTPUT_WORDS
        if not skip:
            command.append(word)
    os.makedirs(os.path.dirname(copy), exist_ok=True)
    # Made under a name of its own and then renamed: two checks at once
    # never read a half-written copy.
    made, made_path = tempfile.mkstemp(suffix=".o", dir=os.path.dirname(copy))
    os.close(made)
    launcher = compiler_launcher(build)
    try:
        subprocess.run(([launcher] if launcher else []) + command + ["-g1", "-o", made_path], check=True,
                       cwd=entry["directory"], capture_output=True, text=True, errors="replace")
        os.replace(made_path, copy)
    finally:
        if os.path.exists(made_path):
            os.unlink(made_path)
    return copy


def target_of(obj):
    """The build target an object file belongs to (its CMakeFiles/T.dir folder)."""
    match = re.search(r"CMakeFiles/([^/]+)\.dir/", obj)
    return match.group(1) if match else os.path.basename(obj)


def run_tool(arguments, check=True):
    return subprocess.run(arguments, check=check, capture_output=True, text=True, errors="replace").stdout


def elf_sections(obj, wanted):
    """{name: bytes} of the object's sections whose names begin with one of
    `wanted` (an ELF64 little-endian relocatable file, as the compiler writes
    it here)."""
    found = {}
    with open(obj, "rb") as data:
        header = data.read(64)
        if header[:4] != b"\x7fELF" or header[4] != 2 or header[5] != 1:
            return found
        table, entry_size, count, names_index = (int.from_bytes(header[at:at + size], "little")
                                                 for at, size in ((0x28, 8), (0x3A, 2), (0x3C, 2), (0x3E, 2)))
        data.seek(table)
        entries = data.read(entry_size * count)

        def section(index):
            entry = entries[index * entry_size:(index + 1) * entry_size]
            name, offset, size = (int.from_bytes(entry[at:at + 8 if at else at + 4], "little")
                                  for at in (0, 0x18, 0x20))
            return name & 0xFFFFFFFF, offset, size

        _, names_offset, names_size = section(names_index)
        data.seek(names_offset)
        names = data.read(names_size)
        for index in range(count):
            name_at, offset, size = section(index)
            name = names[name_at:names.index(b"\x00", name_at)].decode(errors="replace")
            if name.startswith(wanted):
                data.seek(offset)
                found[name] = data.read(size)
    return found


def names_any(obj, words):
    """Whether the object's symbol names hold one of `words` (a bytes
    pattern): its calls are worth reading then."""
    return any(words.search(text) for text in elf_sections(obj, (".strtab",)).values())


def sections_and_functions(listing):
    """{section name: index} and {section index: [(start, size, function)]}
    of the object, from readelf's listing of its sections and symbols."""
    sections, functions = {}, {}
    for line in listing:
        section = re.match(r"^\s*\[\s*(\d+)\]\s+(\S+)", line)
        if section:
            sections[section.group(2)] = section.group(1)
        symbol = re.match(r"^\s*\d+:\s+([0-9a-f]+)\s+(0x[0-9a-f]+|\d+)\s+FUNC\s+\w+\s+\w+\s+(\d+)\s+(.*)$", line)
        if symbol:
            functions.setdefault(symbol.group(3), []).append(
                (int(symbol.group(1), 16), int(symbol.group(2), 0), symbol.group(4)))
    return sections, functions


def function_at(functions, offset, section):
    """The name of the function of `functions` ([(start, size, name)] of one
    section) the offset lies in, or the section's name in brackets."""
    return next((name for start, size, name in functions if start <= offset < start + max(size, 1)), f"({section})")


def relocated_calls(obj, wanted):
    """(function, call, section, offset) of each relocation of the object
    whose demangled symbol `wanted` takes: the function of the object it lies
    in (or the section's name in brackets), what it names, and where."""
    listing = run_tool(["readelf", "-W", "-C", "-S", "-s", "-r", obj]).splitlines()
    sections, functions = sections_and_functions(listing)
    found = []
    section = None
    for line in listing:
        header = re.match(r"^Relocation section '\.rela?(\S+)'", line)
        if header:
            section = header.group(1)
            continue
        match = re.match(r"^([0-9a-f]+)\s+[0-9a-f]+\s+\S+\s+(?:[0-9a-f]+\s+)?(.*?)(?:\s[+-]\s[0-9a-f]+)?$", line)
        if not match or section is None or not wanted(match.group(2)):
            continue
        offset = int(match.group(1), 16)
        found.append((function_at(functions.get(sections.get(section), []), offset, section), match.group(2), section,
                      offset))
    return found


def calls_by_function(obj):
    """{function: [(symbol, section, offset)]} of each function of the
    object: the symbols its code names (what it calls and whose address it
    takes), and where."""
    found, relocated = {}, {}
    for function, call, section, offset in relocated_calls(obj, lambda name: True):
        if section.startswith(".text"):
            found.setdefault(function, []).append((call, section, offset))
            relocated.setdefault(section, set()).add(offset)
    for function, call, section, offset in calls_made_in_place(obj, relocated):
        found.setdefault(function, []).append((call, section, offset))
    return found


def calls_made_in_place(obj, relocated):
    """(function, callee, section, offset) of each call or jump to another
    function of the object that the assembler resolved itself, leaving no
    relocation: one to a function of its own section that only this object
    sees (an unnamed namespace's, a static one), as an unoptimised build
    keeps them. `relocated` holds {section: offsets of its relocations}: an
    instruction with one names what the relocation names, not the address
    the listing shows."""
    listing = run_tool(["readelf", "-W", "-C", "-S", "-s", obj]).splitlines()
    sections, functions = sections_and_functions(listing)
    found = []
    for section, code in instructions(obj).items():
        if not section.startswith(".text"):
            continue
        starts = {start: name for start, _, name in functions.get(sections.get(section), [])}
        offsets = sorted(relocated.get(section, ()))
        for (address, mnemonic, operands, _), following in zip(code, code[1:] + [(None,)]):
            end = following[0] if following[0] is not None else address + 16
            if not (mnemonic.startswith(("call", "jmp")) and re.fullmatch(r"[0-9a-f]+", operands[0])):
                continue
            callee = starts.get(int(operands[0], 16))
            at = bisect.bisect_left(offsets, address)
            if callee is None or (at < len(offsets) and offsets[at] < end):
                continue
            caller = function_at(functions.get(sections.get(section), []), address, section)
            if caller != callee:
                found.append((caller, callee, section, address))
    return found


def mangled_names(obj):
    """{demangled: mangled} names of the functions the object defines."""
    symbol = re.compile(r"^\s*\d+:\s+[0-9a-f]+\s+\S+\s+FUNC\s+\w+\s+\w+\s+\d+\s+(.*)$")
    demangled, mangled = (run_tool(["readelf", "-W", "-s", *demangle, obj]).splitlines()
                          for demangle in (["-C"], []))
    return {plain.group(1): raw.group(1) for plain, raw in ((symbol.match(a), symbol.match(b))
                                                           for a, b in zip(demangled, mangled)) if plain and raw}


def written_at(obj, section, offset):
    """Where in the sources the call was written, when the object holds line
    tables: the innermost place outside the system's headers."""
    try:
        places = run_tool(["addr2line", "-e", obj, "-j", section, "-i", hex(offset)]).splitlines()
    except subprocess.CalledProcessError:
        return None
    places = [re.sub(r" \(discriminator \d+\)$", "", place) for place in places]
    place = next((place for place in places if not place.startswith(("/usr/", "??")) and not place.endswith(":?")),
                 None)
    return in_this_tree(place) if place else None


def function_name(demangled):
    """The bare name of the function a demangled name is of, a lambda's
    being the function it is written in: "Copy" of
    "brev::x::(anonymous namespace)::Copy(int)::{lambda()#1}::operator()() const"
    and of "std::_Function_handler<void (), brev::x::Copy(int)::{lambda()#1}>::_M_invoke(...)"."""
    name = re.sub(r"\[abi:\w+\]", "", demangled.replace("(anonymous namespace)", "{anonymous}"))
    if "::{lambda" in name:
        # The function the lambda is written in, also where the lambda is a
        # template's argument (the std::function that runs it).
        name = name[:name.index("::{lambda")]
        depth, start = 0, len(name)
        while start > 0 and (depth > 0 or name[start - 1] not in "<, "):
            depth += {")": 1, ">": 1, "(": -1, "<": -1}.get(name[start - 1], 0)
            start -= 1
        name = name[start:]
    name = name.split("(", 1)[0]
    while "<" in name:
        plain = re.sub(r"<[^<>]*>", "", name)
        if plain == name:
            break
        name = plain
    return name.split()[-1].rsplit("::", 1)[-1] if name.split() else name


def in_this_tree(path):
    """The path relative to this tree. An object that the compiler cache
    brought from another checkout names that checkout's sources: the same
    file of this one is meant."""
    relative = os.path.relpath(path, SOURCE_ROOT)
    parts = relative.split(os.sep)
    while parts and parts[0] == "..":
        parts.pop(0)
        for start in range(len(parts)):
            if os.path.exists(os.path.join(SOURCE_ROOT, *parts[start:]).split(":")[0]):
                return os.path.join(*parts[start:])
    return relative


def syscall_names():
    """{number: name} of the system's calls on this machine's architecture,
    from the kernel's header (a call made through syscall() names its
    number only)."""
    names = {}
    for header in ("/usr/include/x86_64-linux-gnu/asm/unistd_64.h", "/usr/include/asm/unistd_64.h"):
        if os.path.exists(header):
            with open(header) as text:
                for name, number in re.findall(r"^#define __NR_(\w+)\s+(\d+)\s*$", text.read(), re.M):
                    names[int(number)] = name
            break
    return names


INSTRUCTION = re.compile(r"^\s*([0-9a-f]+):\s+(\S+)\s*([^#<]*)")
SECTION_START = re.compile(r"^Disassembly of section (\S+):$")
# The registers of a call's first three integer arguments, by their widths.
ARGUMENT_REGISTERS = (("rdi", "edi", "di", "dil"), ("rsi", "esi", "si", "sil"), ("rdx", "edx", "dx", "dl"))
FUNCTION_LABEL = re.compile(r"^[0-9a-f]+ <.+>:$")


def instructions(obj):
    """{section: [(address, mnemonic, operands, begins a function)]} of the
    object's code, as objdump reads it."""
    found, section, starts = {}, None, False
    listing = run_tool(["objdump", "-d", "-M", "intel", "--no-show-raw-insn", obj], check=False)
    for line in listing.splitlines():
        header = SECTION_START.match(line)
        if header:
            section = header.group(1)
            continue
        if FUNCTION_LABEL.match(line):
            starts = True
            continue
        instruction = INSTRUCTION.match(line)
        if instruction and section is not None:
            found.setdefault(section, []).append((int(instruction.group(1), 16), instruction.group(2),
                                                  [part.strip() for part in instruction.group(3).split(",")],
                                                  starts))
            starts = False
    return found


def argument_value(code, section, offset, position=0):
    """The constant the argument at `position` (0 the first) holds when the
    call whose relocation lies at `offset` is made (the number of a
    syscall(), an open's flags), read from `code` (instructions()): the last
    instruction of its function before the call that gives the argument's
    register a value, when that value is an immediate; None when the
    relocation is no direct call or jump (the function's address taken) or
    the value is not known there."""
    registers = ARGUMENT_REGISTERS[position]
    listing = code.get(section, [])
    at = max((index for index, (address, *_) in enumerate(listing) if address < offset), default=None)
    if at is None or not listing[at][1].startswith(("call", "jmp")):
        return None
    for address, mnemonic, operands, starts in reversed(listing[:at]):
        if operands and operands[0] in registers and mnemonic not in ("cmp", "test", "push", "bt"):
            if mnemonic == "xor" and operands[1:] == operands[:1]:
                return 0
            if mnemonic in ("mov", "movabs") and len(operands) == 2 and re.match(r"^(?:0x[0-9a-f]+|\d+)$",
                                                                              operands[1]):
                return int(operands[1], 0)
            return None
        if starts or mnemonic.startswith(("call", "ret", "jmp")):
            return None
    return None


def judged_syscalls(obj, calls, counted):
    """`calls` ((function, call, section, offset) of the object) with each
    syscall() kept only when its number names one of `counted` or cannot be
    told from the code, and then shown as syscall(SYS_name)."""
    if not any(call == "syscall" for _, call, _, _ in calls):
        return calls
    code = instructions(obj)
    numbers = syscall_names()
    judged = []
    for function, call, section, offset in calls:
        if call == "syscall":
            number = argument_value(code, section, offset)
            if number is not None and numbers.get(number) not in counted:
                continue
            call = f"syscall(SYS_{numbers[number]})" if number in numbers else "syscall (its number unknown)"
        judged.append((function, call, section, offset))
    return judged

"""The symbols of object files and archive members, as nm lists them, read
from the objects themselves: before a link strips them, and before it turns a
hidden one local.
"""
import re
import subprocess
from dataclasses import dataclass, field

MEMBER = re.compile(r"^(.*)\[([^\[\]]*)\]$")
# nm's letters for a strong global definition (code, data, read-only data,
# BSS, small data): not a weak copy of an inline function or template that
# any user may hold.
STRONG = set("TDRBGS")
# A weak definition (code, object): a link takes a strong one of the same
# name over it.
WEAK = set("WV")
# A definition local to its object (a static function or object, one in an
# unnamed namespace, or one a hidden visibility made local).
LOCAL = set("tdrbgs")
# An undefined symbol, a weak reference ("w", "v") as much as a plain one:
# the code calls it all the same, and it is zero where nothing defines it.
UNDEFINED = set("Uwv")


@dataclass
class Symbols:
    defined: set = field(default_factory=set)  # global definitions, weak ones too
    strong: set = field(default_factory=set)   # strong global definitions
    weak: set = field(default_factory=set)     # weak global definitions
    local: set = field(default_factory=set)    # definitions local to the object
    needed: set = field(default_factory=set)   # undefined, weak references too


def symbol_tables(paths):
    """{(file, member): Symbols} for each object (member None) and each
    member of each archive among the paths."""
    tables = {}
    paths = sorted(set(paths))
    for start in range(0, len(paths), 500):
        out = subprocess.run(["nm", "-A", "--format=posix", *paths[start:start + 500]], check=True,
                             capture_output=True, text=True).stdout
        for line in out.splitlines():
            where, _, listed = line.partition(": ")
            fields = listed.split()
            if len(fields) < 2:
                continue
            member = MEMBER.match(where)
            symbols = tables.setdefault((member[1], member[2]) if member else (where, None), Symbols())
            name, letter = fields[0], fields[1]
            if letter in UNDEFINED:
                symbols.needed.add(name)
            elif letter in LOCAL:
                symbols.local.add(name)
            elif letter.isupper() or letter in "ui":
                symbols.defined.add(name)
                if letter in STRONG:
                    symbols.strong.add(name)
                elif letter in WEAK:
                    symbols.weak.add(name)
    return tables


def demangled(names):
    """The names as C++ spells them, where c++filt is at hand."""
    names = list(names)
    out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True).stdout
    return out.splitlines() if out else names

#!/usr/bin/env python3
"""Refuses a library that needs a symbol which only a library it does not
stand on defines: a call declared by hand into a library above (or beside)
it, which links only because the program links both. A weak reference
(declared __attribute__((weak))) needs its symbol as much as a plain one,
and a weak definition counts as a call too when a library it does not stand
on defines the symbol for good: a program that links both runs that one. A
symbol that only a program defines is a call up into that program, which no
library stands on, weak reference or not, and so is a weak definition that
the program defines for good (but the global allocation functions, which a
program may replace for the system's).

Each library is read from the objects compiled for it (cmake/target_facts.py
reads the targets' facts): a shared library for what it needs as well as what
it defines, since its link leaves a symbol open that the program loading it
would supply, and whatever its link strips or hides. Symbols that no library
of the tree defines (the system's, outside packages') are left alone.

    check-floor-symbols.py FACTS LIBRARY... [--programs PROGRAM...]
"""
import re
import sys

import object_symbols
import target_facts


# operator new and delete, in each form: the system defines them, and a
# program may define its own in their place.
REPLACEABLE = re.compile(r"^_Z(nw|na|dl|da)")


def main(facts, library_names, program_names):
    targets = target_facts.load_facts(facts)
    libraries = {name: targets[name] for name in library_names}
    programs = {name: targets[name] for name in program_names}
    tables = object_symbols.symbol_tables(obj for target in [*libraries.values(), *programs.values()]
                                          for obj in target.objects)

    def own(target):
        return [tables.get((obj, None), object_symbols.Symbols()) for obj in target.objects]

    defined, strong, weak, needed = {}, {}, {}, {}
    for name, library in libraries.items():
        own_symbols = own(library)
        defined[name] = set().union(*(symbols.defined for symbols in own_symbols))
        strong[name] = set().union(*(symbols.strong for symbols in own_symbols))
        weak[name] = set().union(*(symbols.weak for symbols in own_symbols)) - strong[name]
        needed[name] = set().union(*(symbols.needed for symbols in own_symbols)) - defined[name]
    definers, strong_definers = _definers(defined), _definers(strong)
    program_definers = _definers({name: set().union(*(symbols.defined for symbols in own(program)))
                                  for name, program in programs.items()})
    program_strong_definers = _definers({name: set().union(*(symbols.strong for symbols in own(program)))
                                         for name, program in programs.items()})
    faults = []
    for name, library in sorted(libraries.items()):
        for symbol in sorted(needed[name]):
            where = definers.get(symbol)
            if where and not where & library.stands_on:
                faults.append((name, symbol, f"defined only in {', '.join(sorted(where))}, which it does not link"))
            elif not where and symbol in program_definers and not REPLACEABLE.match(symbol):
                faults.append((name, symbol, f"defined only in the program "
                                             f"{', '.join(sorted(program_definers[symbol]))}, which no library links"))
        for symbol in sorted(weak[name]):
            where = strong_definers.get(symbol, set()) - library.stands_on - {name}
            if where:
                faults.append((name, symbol, f"defined weakly, standing in for the one in {', '.join(sorted(where))}, "
                                             "which it does not link"))
            elif symbol in program_strong_definers and not REPLACEABLE.match(symbol):
                faults.append((name, symbol, "defined weakly, standing in for the one in the program "
                                             f"{', '.join(sorted(program_strong_definers[symbol]))}, which no library links"))
    if faults:
        names = object_symbols.demangled(symbol for _, symbol, _ in faults)
        print("A library calls one it does not stand on:\n  " + "\n  ".join(
            f"{name} needs {symbol}, {why}" for (name, _, why), symbol in zip(faults, names)), file=sys.stderr)
        return 1
    return 0


def _definers(definitions):
    """{symbol: the libraries that define it}."""
    definers = {}
    for name, names in definitions.items():
        for symbol in names:
            definers.setdefault(symbol, set()).add(name)
    return definers


if __name__ == "__main__":
    NAMES = sys.argv[2:]
    AT = NAMES.index("--programs") if "--programs" in NAMES else len(NAMES)
    sys.exit(main(sys.argv[1], NAMES[:AT], NAMES[AT + 1:]))

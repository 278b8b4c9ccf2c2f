#!/usr/bin/env python3
"""Refuses a library that needs a symbol which only a library it does not
stand on defines: a call declared by hand into a library above (or beside)
it, which links only because the program links both. A weak reference
(declared __attribute__((weak))) needs its symbol as much as a plain one,
and a weak definition counts as a call too when a library it does not stand
on defines the symbol for good: a program that links both runs that one.

Each library is read from the objects compiled for it (cmake/target_facts.py
reads the targets' facts): a shared library for what it needs as well as what
it defines, since its link leaves a symbol open that the program loading it
would supply, and whatever its link strips or hides. Symbols that no library
of the tree defines (the system's, outside packages') are left alone.

    check-floor-symbols.py FACTS LIBRARY...
"""
import sys

import object_symbols
import target_facts


def main(facts, names):
    targets = target_facts.load_facts(facts)
    libraries = {name: targets[name] for name in names}
    tables = object_symbols.symbol_tables(obj for library in libraries.values() for obj in library.objects)
    defined, strong, weak, needed = {}, {}, {}, {}
    for name, library in libraries.items():
        own = [tables.get((obj, None), object_symbols.Symbols()) for obj in library.objects]
        defined[name] = set().union(*(symbols.defined for symbols in own))
        strong[name] = set().union(*(symbols.strong for symbols in own))
        weak[name] = set().union(*(symbols.weak for symbols in own)) - strong[name]
        needed[name] = set().union(*(symbols.needed for symbols in own)) - defined[name]
    definers, strong_definers = _definers(defined), _definers(strong)
    faults = []
    for name, library in sorted(libraries.items()):
        for symbol in sorted(needed[name]):
            where = definers.get(symbol)
            if where and not where & library.stands_on:
                faults.append((name, symbol, f"defined only in {', '.join(sorted(where))}, which it does not link"))
        for symbol in sorted(weak[name]):
            where = strong_definers.get(symbol, set()) - library.stands_on - {name}
            if where:
                faults.append((name, symbol, f"defined weakly, standing in for the one in {', '.join(sorted(where))}, "
                                             "which it does not link"))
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
    sys.exit(main(sys.argv[1], sys.argv[2:]))

#!/usr/bin/env python3
"""Fails when one class or struct name is defined twice in one namespace of one program.

Two definitions of one name break the one-definition rule without any diagnostic: their
inline members and implicit destructors share mangled names, the linker keeps one copy for
both, and the program misbehaves only in some builds (an unoptimised build once deleted a UI
component through a destructor of an unrelated struct of the same name). The compiler and
linker cannot see it, so this scan does: it reads every source file, tracks namespace and
class scopes, and lists each class name with the files that define it.

Programs: everything below src/ and tools/ plus tests/support is one library that every
program links; each tests/<folder>, bench/*.cpp and fuzz/*.cpp adds its own files to it.
Classes in unnamed namespaces and classes local to a function have no linkage and are skipped.

usage: check_class_names.py [ROOT]     (exit 1 and a list when a name is defined twice)
"""
import re
import sys
from collections import defaultdict
from pathlib import Path

SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}

TOKEN = re.compile(
    r"""//[^\n]*|/\*.*?\*/|R"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|'(?:\\.|[^'\\\n])*'"""
    r"""|^[ \t]*\#(?:\\\n|[^\n])*|[A-Za-z_]\w*|::|[{};:<>()=,]""",
    re.S | re.M)


def tokens(text):
    for m in TOKEN.finditer(text):
        t = m.group(0)
        if t.startswith(("//", "/*", '"', "'", "R\"")) or t.lstrip().startswith("#"):
            continue
        yield t


def definitions(path):
    """(qualified name) for each class/struct/union with a body and external linkage."""
    toks = list(tokens(path.read_text(errors="replace")))
    found = []
    # Scope stack entries: ("ns", name) | ("anon", None) | ("class", name) | ("block", None)
    stack = []
    pending = None  # what the next "{" opens
    i = 0
    n = len(toks)
    while i < n:
        t = toks[i]
        if t == "namespace":
            j = i + 1
            names = []
            while j < n and toks[j] not in ("{", ";", "="):
                if toks[j] not in ("::", "inline"):
                    names.append(toks[j])
                j += 1
            if j < n and toks[j] == "{":
                pending = ("ns", "::".join(names)) if names else ("anon", None)
                i = j
                continue
            i = j
            continue
        if t in ("class", "struct", "union") and not (i > 0 and toks[i - 1] in ("enum", "friend")):
            # class NAME [final] [: bases] {     -- skip forward declarations, elaborated
            # type specifiers, template specialisations (NAME <) and template parameters.
            j = i + 1
            while j < n and toks[j] in ("alignas",):
                j += 1
            if j < n and re.match(r"[A-Za-z_]\w*$", toks[j]):
                name = toks[j]
                k = j + 1
                while k < n and toks[k] == "::":  # class Outer::Inner {
                    name += "::" + toks[k + 1]
                    k += 2
                if k < n and toks[k] == "final":
                    k += 1
                if k < n and toks[k] in ("{", ":"):
                    # find the body's "{" (bases may hold templates but no braces)
                    m = k
                    while m < n and toks[m] not in ("{", ";"):
                        m += 1
                    if m < n and toks[m] == "{":
                        pending = ("class", name)
                        i = m
                        continue
            i += 1
            continue
        if t == "{":
            entry = pending or ("block", None)
            pending = None
            if entry[0] == "class":
                kinds = [k for k, _ in stack]
                if "anon" not in kinds and "block" not in kinds:
                    found.append("::".join(v for k, v in stack + [entry] if k in ("ns", "class")))
            stack.append(entry)
        elif t == "}":
            if stack:
                stack.pop()
            pending = None
        elif t == ";":
            pending = None
        i += 1
    return found


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent)

    def files(*dirs):
        out = []
        for d in dirs:
            p = root / d
            if p.is_file():
                out.append(p)
            elif p.is_dir():
                out += sorted(f for f in p.rglob("*") if f.suffix in SOURCE_SUFFIXES)
        return out

    library = files("src", "tools", "tests/support")
    programs = {"cove": []}
    for d in sorted((root / "tests").iterdir()):
        if d.is_dir() and d.name != "support":
            programs[f"tests/{d.name}"] = files(f"tests/{d.name}")
    for sub in ("bench", "fuzz"):
        for f in files(sub):
            if f.name != "smoke_main.cpp":
                programs[f"{sub}/{f.name}"] = [f] + files("fuzz/smoke_main.cpp") * (sub == "fuzz")

    cache = {}

    def defs(f):
        if f not in cache:
            cache[f] = definitions(f)
        return cache[f]

    problems = set()
    for program, own in programs.items():
        where = defaultdict(set)
        for f in library + own:
            for name in defs(f):
                where[name].add(f.relative_to(root).as_posix())
        for name, paths in where.items():
            if len(paths) > 1:
                problems.add((name, tuple(sorted(paths))))
    for name, paths in sorted(problems):
        print(f"class {name} is defined in more than one file of a program: {', '.join(paths)}")
    scanned = len(cache)
    if problems:
        print(f"{len(problems)} class names defined twice (scanned {scanned} files)")
        return 1
    print(f"no class name defined twice in a namespace (scanned {scanned} files)")
    return 0


if __name__ == "__main__":
    sys.exit(main())

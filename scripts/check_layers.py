#!/usr/bin/env python3
"""Fails when the declared layers drift from the code or from the README.

The build's include check (cmake/CoveLayers.cmake) refuses an include from a layer a
library may not use; it cannot see the other way round, a dependency declared and never
used (richtext once declared ui for nothing, which kept ui from ever using richtext). This
scan reads every cove_library(NAME DIR ... DEPS ...) of the CMake lists and checks that
  - each DEPS entry is used: included by at least one file of the library (or, for the
    shell, named in its list of subsystem binders, which declares them itself);
  - each layer a library includes is one of its DEPS, besides the foundations every layer
    stands on (engine, lua): the include check lets a library reach what its DEPS stand on,
    and a layer used that way would be missing from its line in the table (ui once used
    assets through sound);
  - a library that narrows what it may include (INCLUDES: the app, which links the whole
    shell and speaks only to its front and the tools) uses each folder it names there and
    includes no other, the foundations neither;
  - the README's Architecture table names, for each library with an "on ..." column,
    exactly its DEPS (a note in parentheses after them is free text);
  - the Lua runtime's own headers are included by src/lua/compat.h alone: the shell builds
    on Lua 5.4 or LuaJIT, and every other file reaches the runtime through that one header
    (a file that included <lua.hpp> itself would build on one runtime only).

usage: check_layers.py [ROOT]     (exit 1 and a list of what differs)
"""
import re
import sys
from pathlib import Path

LIBRARY = re.compile(r"cove_library\(\s*(\w+)(.*?)\)\s*$", re.S | re.M)
KEYWORDS = {"DIR", "DEPS", "INCLUDES", "PUBLIC", "PRIVATE", "EXCLUDE"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/', re.M)
BINDER = re.compile(r"^\s*X\((\w+)\)", re.M)  # an entry of the shell's COVE_LUA_BINDERS
FOUNDATIONS = {"engine", "lua"}
ROW = re.compile(r"^(\w+)\s+(\S+/)\s+.*?\s{2,}on (.+)$")
LUA_HEADER = re.compile(r"^\s*#\s*include\s+<(lua\.hpp|lua\.h|lauxlib\.h|lualib\.h|luajit\.h)>", re.M)
RUNTIME_HEADER = Path("src/lua/compat.h")


def libraries(root):
    """name -> (folder, deps, includes) for every cove_library call."""
    found = {}
    for lists in [root / "src" / "CMakeLists.txt", *sorted(root.glob("src/*/CMakeLists.txt")),
                  *sorted(root.glob("tools/*/CMakeLists.txt"))]:
        text = lists.read_text()
        for m in LIBRARY.finditer(text):
            words = m.group(2).split()
            section, folder, deps, includes = None, None, [], []
            for w in words:
                if w in KEYWORDS:
                    section = w
                elif section == "DIR" and folder is None:
                    folder = w
                elif section == "DEPS":
                    deps.append(w)
                elif section == "INCLUDES":
                    includes.append(w)
            folder = folder.replace("${S}", str(root / "src")).replace(
                "${CMAKE_CURRENT_SOURCE_DIR}", str(lists.parent))
            found[m.group(1)] = (Path(folder), deps, includes)
    return found


def used_folders(folder):
    """(folders included, folders whose binder is named) by the files below `folder`."""
    included, bound = set(), set()
    for f in folder.rglob("*"):
        if f.suffix in {".h", ".cpp"}:
            text = f.read_text(errors="replace")
            included.update(INCLUDE.findall(text))
            bound.update(name.lower() for name in BINDER.findall(text))
    return included, bound


def readme_rows(root):
    text = (root / "README.md").read_text()
    section = text.split("## Architecture", 1)[1].split("```", 2)[1]
    rows = {}
    for line in section.splitlines():
        m = ROW.match(line)
        if m:
            named = re.sub(r"\(.*?\)", "", m.group(3))
            rows[m.group(1)] = sorted(d.strip() for d in named.split(",") if d.strip())
    return rows


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    libs = libraries(root)
    problems = []
    for name, (folder, deps, includes) in sorted(libs.items()):
        included, bound = used_folders(folder)
        where = folder.relative_to(root)
        for dep in deps:
            if dep not in included | bound:
                problems.append(f"{name} declares {dep} (DEPS) and no file of {where} includes it")
        for layer in sorted((included & libs.keys()) - set(deps) - FOUNDATIONS - {name}):
            problems.append(f"{name} includes {layer} (files of {where}) without declaring it in its DEPS")
        for narrowed in includes:
            if narrowed not in included:
                problems.append(f"{name} may include {narrowed} (INCLUDES) and no file of {where} does")
        for layer in sorted((included & libs.keys()) - set(includes) - {name}) if includes else []:
            problems.append(f"{name} includes {layer} (files of {where}), which its INCLUDES leave out")
    for name, named in sorted(readme_rows(root).items()):
        if name not in libs:
            problems.append(f"README's Architecture table has {name}, which is no cove_library")
        elif named != sorted(libs[name][1]):
            problems.append(f"README's Architecture table says {name} is on {', '.join(named)}; "
                            f"its DEPS are {', '.join(sorted(libs[name][1]))}")
    for folder in ("src", "tools", "tests", "bench", "fuzz"):
        for f in sorted((root / folder).rglob("*")):
            if f.suffix in {".h", ".cpp"} and f.relative_to(root) != RUNTIME_HEADER:
                for m in LUA_HEADER.finditer(f.read_text(errors="replace")):
                    problems.append(f"{f.relative_to(root)} includes <{m.group(1)}>: include \"lua/compat.h\" instead")
    if problems:
        print("check_layers: the declared layers differ from the code or the README:")
        for p in problems:
            print("  " + p)
        return 1
    print(f"check_layers: {len(libs)} libraries, each dependency used and the README's table in step")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Fails when a co_await, co_yield or co_return expression builds a lambda, a std::function or a
std::string inside itself.

gcc 12's coroutine lowering destroys such temporaries of the awaited expression twice (a lambda
inside a co_await once corrupted the heap at exit). Callers build the callable or string in a
named local first and await that, so the temporary's life ends before the suspension point.

Flagged inside the expression (comments and string literals skipped): a lambda introducer (a
`[` that does not subscript), `std::function`, and `std::string(` or `std::string{`.

usage: check_coawait_temporaries.py [ROOT]   (exit 1 and a list of file:line when one is found)
"""
import re
import sys
from pathlib import Path

SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}
FOLDERS = ("src", "tools", "tests")

# Comments and literals are blanked (newlines kept, so line numbers stay right).
NOISE = re.compile(r"""//[^\n]*|/\*.*?\*/|R"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|'(?:\\.|[^'\\\n])*'""",
                   re.S)
KEYWORD = re.compile(r"\bco_(?:await|yield|return)\b")
CONSTRUCTION = re.compile(r"\bstd::function\b|\bstd::string\s*[({]")


def blank(match):
    return re.sub(r"[^\n]", " ", match.group(0))


def expression(text, start):
    """The text from `start` to the `;` (or unbalanced closer) that ends the statement."""
    depth = 0
    for i in range(start, len(text)):
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                return text[start:i]
            depth -= 1
        elif c == ";" and depth == 0:
            return text[start:i]
    return text[start:]


def has_lambda(expr):
    for m in re.finditer(r"\[", expr):
        before = expr[:m.start()].rstrip()
        if not before or not (before[-1].isalnum() or before[-1] in "_)]"):
            return True
    return False


def findings(root):
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                continue
            text = NOISE.sub(blank, path.read_text(encoding="utf-8", errors="replace"))
            for m in KEYWORD.finditer(text):
                expr = expression(text, m.end())
                if has_lambda(expr) or CONSTRUCTION.search(expr):
                    line = text.count("\n", 0, m.start()) + 1
                    yield f"{path.relative_to(root)}:{line}: {' '.join(expr.split())}"


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    found = list(findings(root))
    for f in found:
        print(f)
    if found:
        print(f"{len(found)} co_await/co_yield/co_return expression(s) build a lambda, std::function or "
              "std::string: gcc 12 destroys such a temporary twice; build it in a named local first")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

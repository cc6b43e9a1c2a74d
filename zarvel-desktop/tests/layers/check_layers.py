#!/usr/bin/env python3
"""Fails when a desktop library includes a header of a layer above its own.

The layers, lowest first: core and ufo; the shell's display-free base; project, compile and
highlight; commands; the application with its compiled-in configuration. The shell's window part
knows nothing of the application.
"""
import pathlib
import re
import sys

DESKTOP = pathlib.Path(__file__).resolve().parents[2]
INCLUDE = re.compile(r'^\s*#\s*include\s+"(zarvel/[a-z_]+)/([^"]+)"', re.MULTILINE)

# The shell headers that need a display; everything else under zarvel/shell is the base.
SHELL_WINDOW = {"shell.hpp"}
BASE = {"zarvel/core", "zarvel/fea", "zarvel/io", "zarvel/ufo"}
LOWER = BASE | {"zarvel/shell"}
PURE = LOWER | {"zarvel/project", "zarvel/compile", "zarvel/highlight"}

# Folder of a library, what it may include, and whether the shell's window part is allowed.
RULES = [
    ("shell", LOWER, True),
    ("config", PURE | {"zarvel/commands", "zarvel/config"}, False),
    ("src/highlight", BASE | {"zarvel/highlight"}, False),
    ("src/project", BASE | {"zarvel/project"}, False),
    ("src/compile", LOWER | {"zarvel/compile"}, False),
    ("src/commands", PURE | {"zarvel/commands"}, False),
    ("src/lib", PURE | {"zarvel/commands", "zarvel/config", "zarvel/app"}, True),
]


def crossings():
    for folder, allowed, window in RULES:
        for path in sorted((DESKTOP / folder).rglob("*")):
            if path.suffix not in {".cpp", ".hpp"} or "fuzz" in path.parts:
                continue
            for library, header in INCLUDE.findall(path.read_text(encoding="utf-8")):
                if library not in allowed or (library == "zarvel/shell" and header in SHELL_WINDOW and not window):
                    yield f"{path.relative_to(DESKTOP)}: includes {library}/{header}"


def main():
    found = list(crossings())
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())

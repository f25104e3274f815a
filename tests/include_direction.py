#!/usr/bin/env python3
"""Fails when a file includes a header of a folder above its own.

The code is two stacks under the three programs: a core (model -> platform -> sampling) and a
UI (ui/kit on model and Qt alone; app on both stacks; fix, ui/pages and ui/tools above app, in
that order); cli and mcp use model alone. Only the program vellicor (app/program) sees every
folder, since it puts the pages together. A lower folder that needs to tell an upper one
something publishes a signal or takes a callback instead.

usage: include_direction.py SOURCE-ROOT
"""

import re
import sys
from pathlib import Path

CORE = {"model", "platform", "sampling"}
APP = CORE | {"ui/kit", "app"}
MAY_INCLUDE = {
    "model": {"model"},
    "platform": {"model", "platform"},
    "sampling": CORE,
    "cli": {"model", "cli"},
    "mcp": {"model", "mcp"},
    "ui/kit": {"model", "ui/kit"},
    "app": APP,
    "fix": APP | {"fix"},
    "ui/pages": APP | {"fix", "ui/pages"},
    "ui/tools": APP | {"fix", "ui/pages", "ui/tools"},
    "app/program": APP | {"fix", "ui/pages", "ui/tools", "app/program"},
}
# Deepest first, so that app/program/x.h belongs to app/program and not to app.
FOLDERS = sorted(MAY_INCLUDE, key=len, reverse=True)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(path):
    for folder in FOLDERS:
        if path == folder or path.startswith(folder + "/"):
            return folder
    return None


def main():
    root = Path(sys.argv[1])
    wrong = []
    for path in sorted(root.glob("**/*")):
        if path.suffix not in (".h", ".cpp") or "build" in path.relative_to(root).parts[:1]:
            continue
        relative = path.relative_to(root).as_posix()
        own = folder_of(relative)
        if own is None:
            continue
        for included in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            target = folder_of(included)
            if target is not None and target not in MAY_INCLUDE[own]:
                wrong.append(f"{relative}: includes {included} ({target} is above {own})")
    for line in wrong:
        print(line)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())

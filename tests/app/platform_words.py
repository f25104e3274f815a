#!/usr/bin/env python3
"""Fails when a text built into the programs names another platform's things.

Two looks at the same texts: the string literals of the sources (comments left out, literals
that follow each other joined, so a sentence split over lines is read whole), and the strings
of the three built programs' read-only data, in 8-bit and UTF-16 (Qt's string literals), as
`strings` shows them. Names that other programs or the Linux code rely on are allowed where
they stand whole: macOS process names matched against the process list, the bundle-path rule,
a tool folder of macOS.

usage: platform_words.py SOURCE-ROOT PROGRAM...
"""

import re
import subprocess
import sys
import tempfile
from pathlib import Path

FORBIDDEN = re.compile(
    r"\b(Mac|MAC|Macs|macOS|Finder|Dock|Spotlight|Time Machine|Apple Intelligence|"
    r"System Settings|nettop|WindowServer|Activity Monitor|[Mm]enu [Bb]ar)\b|\w\.app\b"
)

# Whole literals that stay: names matched against processes and paths, never shown as prose.
ALLOWED_LITERALS = {
    "Finder",  # macOS system processes the diagnosis never offers to quit
    "Dock",
    "WindowServer",
    "/Applications/Docker.app/Contents/Resources/bin/",  # where macOS keeps a tool
}

SOURCE_FOLDERS = ["app", "ui", "fix", "cli", "mcp", "model", "platform", "sampling"]

# A C++ token stream reduced to what matters here: comments, string literals (with an
# optional encoding prefix, raw strings included), character literals, and everything else.
TOKEN = re.compile(
    r"""(?P<comment>//[^\n]*|/\*.*?\*/)
      | (?P<raw>(?:u8|u|U|L)?R"(?P<delim>[^()\\\s]{0,16})\((?P<rawbody>.*?)\)(?P=delim)")
      | (?P<string>(?:u8|u|U|L)?"(?P<body>(?:[^"\\\n]|\\.)*)")
      | (?P<char>'(?:[^'\\\n]|\\.)*')
      | (?P<other>[^/"'uUL]+|.)""",
    re.S | re.X,
)


def source_literals(path):
    """Yields (line, text) of each run of adjacent string literals in one source file."""
    text = path.read_text(encoding="utf-8")
    run, start = [], None
    for m in TOKEN.finditer(text):
        if m.group("raw") is not None:
            kind, body = "string", m.group("rawbody")
        elif m.group("string") is not None:
            kind, body = "string", m.group("body")
        elif m.group("comment") is not None:
            kind = "comment"
        elif m.group("char") is not None:
            kind = "char"
        else:
            kind = "other"
        if kind == "string":
            if not run:
                start = text.count("\n", 0, m.start()) + 1
            run.append(body)
        elif kind == "comment" or (kind == "other" and not m.group().strip()):
            continue  # comments and blanks between literals keep the run going
        else:
            if run:
                yield start, "".join(run)
            run = []
    if run:
        yield start, "".join(run)


def program_strings(program):
    """The strings of a program's read-only data, 8-bit and UTF-16 little-endian."""
    with tempfile.TemporaryDirectory() as tmp:
        data = Path(tmp) / "rodata"
        subprocess.run(
            ["objcopy", "-O", "binary", "--only-section=.rodata", str(program), str(data)],
            check=True,
        )
        found = []
        for encoding in ("s", "l"):
            out = subprocess.run(
                ["strings", "-a", "-n", "3", "-e", encoding, str(data)],
                check=True,
                capture_output=True,
                text=True,
                errors="replace",
            ).stdout
            found += out.splitlines()
        return found


def offending(text):
    if text in ALLOWED_LITERALS:
        return None
    for allowed in ALLOWED_LITERALS:
        if "/" in allowed:
            text = text.replace(allowed, "")
    m = FORBIDDEN.search(text)
    return m.group(0) if m else None


def main():
    root = Path(sys.argv[1])
    programs = [Path(p) for p in sys.argv[2:]]
    failures = []
    literals = 0
    for folder in SOURCE_FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            for line, text in source_literals(path):
                literals += 1
                word = offending(text)
                if word:
                    failures.append(f"{path.relative_to(root)}:{line}: '{word}' in \"{text}\"")
    scanned = 0
    for program in programs:
        for text in program_strings(program):
            scanned += 1
            word = offending(text)
            if word:
                failures.append(f"{program.name}: '{word}' in \"{text}\"")
    # A scan that read nothing would pass whatever the programs say.
    if literals < 1000 or scanned < 1000:
        print(f"too few texts read: {literals} literals, {scanned} program strings")
        return 1
    for failure in failures:
        print(failure)
    print(f"{len(failures)} texts name another platform "
          f"({literals} literals, {scanned} program strings read)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Writes src/unicode/character_classes.inc, the one table of character
classes that wrdfrq-report (C++) and wrdfrq-segment (Python) read: the
general category of every code point as a sorted list of runs, the
ranges of CJK characters, and the ranges of East Asian wide and fullwidth
characters (two cells in a terminal), from one version of the Unicode
Character Database (Debian package unicode-data: UnicodeData.txt,
Blocks.txt, Scripts.txt, EastAsianWidth.txt).

  tools/gen_unicode_tables.py            rewrite the file
  tools/gen_unicode_tables.py --check    compare the checked-in file with
                                         what the data gives; status 0 when
                                         equal, 1 when not, 77 (skipped) when
                                         the data is absent or of another
                                         Unicode version than the file

The file holds rows only, one a line, each a macro call:
UNICODE_VERSION("x.y.z"), CATEGORY_RUN(first, Cat), CJK_RANGE(first, last),
WIDE_RANGE(first, last).
C++ defines the macros and includes it; Python reads the rows as text.
Standard library only.
"""

import argparse
import os
import re
import subprocess
import sys

DEFAULT_DATA_DIR = "/usr/share/unicode"
REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUTPUT = os.path.join(REPO, "src", "unicode", "character_classes.inc")
MAX_CODE_POINT = 0x10FFFF
SKIPPED = 77

# The order of the enumeration in src/unicode/unicode_category.h.
CATEGORIES = ["Lu", "Ll", "Lt", "Lm", "Lo", "Mn", "Mc", "Me", "Nd", "Nl", "No",
              "Pc", "Pd", "Ps", "Pe", "Pi", "Pf", "Po", "Sm", "Sc", "Sk", "So",
              "Zs", "Zl", "Zp", "Cc", "Cf", "Cs", "Co", "Cn"]

# What a character frequency list counts one by one, and what the report's
# unsegmented test counts: Han ideographs and radicals, kana, bopomofo and
# Hangul syllables. Whole blocks, and in the two blocks that mix them with
# punctuation or Latin forms, only the characters of the scripts below.
CJK_BLOCKS = [
    "CJK Radicals Supplement", "Kangxi Radicals", "Hiragana", "Katakana", "Bopomofo",
    "Bopomofo Extended", "Katakana Phonetic Extensions", "CJK Unified Ideographs Extension A",
    "CJK Unified Ideographs", "Hangul Syllables", "CJK Compatibility Ideographs",
    "Kana Extended-B", "Kana Supplement", "Kana Extended-A", "Small Kana Extension",
]
CJK_BLOCK_PREFIXES_OF_PLANES_2_AND_3 = ("CJK Unified Ideographs Extension", "CJK Compatibility Ideographs Supplement")
CJK_MIXED_BLOCKS = ["CJK Symbols and Punctuation", "Halfwidth and Fullwidth Forms"]
CJK_SCRIPTS = {"Han", "Hiragana", "Katakana", "Bopomofo"}


def read_categories(path):
    """The category of every code point, 'Cn' where the data lists none.
    Ranges come as a '<..., First>' line followed by a '<..., Last>' line."""
    table = ["Cn"] * (MAX_CODE_POINT + 1)
    range_first = None
    with open(path, encoding="utf-8") as data:
        for number, line in enumerate(data, 1):
            line = line.rstrip("\n")
            if not line:
                continue
            fields = line.split(";")
            if len(fields) < 3 or fields[2] not in CATEGORIES:
                raise ValueError(f"{path}:{number}: not a character line: {line!r}")
            code, name, category = int(fields[0], 16), fields[1], fields[2]
            if name.endswith(", First>"):
                range_first = (code, category)
                continue
            if name.endswith(", Last>"):
                if range_first is None or range_first[1] != category:
                    raise ValueError(f"{path}:{number}: range end without its start")
                for cp in range(range_first[0], code + 1):
                    table[cp] = category
                range_first = None
                continue
            table[code] = category
    return table


def read_ranges(path):
    """(first, last, value) of each 'X..Y; value' or 'X; value' line of a
    property file (Blocks.txt, Scripts.txt), comments dropped."""
    ranges = []
    with open(path, encoding="utf-8") as data:
        for line in data:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            codes, value = (part.strip() for part in line.split(";", 1))
            first, _, last = codes.partition("..")
            ranges.append((int(first, 16), int(last or first, 16), value))
    return ranges


def merged(code_points):
    """Sorted code points as merged (first, last) ranges."""
    ranges = []
    for cp in sorted(code_points):
        if ranges and ranges[-1][1] == cp - 1:
            ranges[-1][1] = cp
        else:
            ranges.append([cp, cp])
    return [tuple(pair) for pair in ranges]


# Where East Asian Width is W for code points the data leaves out (UAX #11,
# as EastAsianWidth.txt's header says): the unassigned ones in the CJK
# ideograph blocks and in planes 2 and 3.
DEFAULT_WIDE = [(0x3400, 0x4DBF), (0x4E00, 0x9FFF), (0xF900, 0xFAFF), (0x20000, 0x2FFFD), (0x30000, 0x3FFFD)]


def wide_ranges(widths):
    """The code points of East Asian Width W (wide) and F (fullwidth), as
    sorted, merged (first, last) ranges."""
    listed = set()
    wide = set()
    for first, last, width in widths:
        listed.update(range(first, last + 1))
        if width in ("W", "F"):
            wide.update(range(first, last + 1))
    for first, last in DEFAULT_WIDE:
        wide.update(cp for cp in range(first, last + 1) if cp not in listed)
    return merged(wide)


def cjk_ranges(blocks, scripts):
    """The CJK code points as sorted, merged (first, last) ranges."""
    chosen = set()
    named = {name: (first, last) for first, last, name in blocks}
    missing = [name for name in CJK_BLOCKS + CJK_MIXED_BLOCKS if name not in named]
    if missing:
        raise ValueError(f"Blocks.txt lacks {', '.join(missing)}")
    for first, last, name in blocks:
        if name in CJK_BLOCKS or name.startswith(CJK_BLOCK_PREFIXES_OF_PLANES_2_AND_3):
            chosen.update(range(first, last + 1))
    for name in CJK_MIXED_BLOCKS:
        block_first, block_last = named[name]
        for first, last, script in scripts:
            if script in CJK_SCRIPTS:
                chosen.update(cp for cp in range(first, last + 1) if block_first <= cp <= block_last)
    return merged(chosen)


def runs_of(table):
    """(first code point, category) of each run of equal categories."""
    runs = []
    for cp, category in enumerate(table):
        if not runs or runs[-1][1] != category:
            runs.append((cp, category))
    return runs


def unicode_version(data_dir, given):
    """The version named by the caller, else by the ReadMe.txt of the data,
    else by the installed unicode-data package."""
    if given:
        return given
    readme = os.path.join(data_dir, "ReadMe.txt")
    if os.path.exists(readme):
        with open(readme, encoding="utf-8", errors="replace") as text:
            found = re.search(r"for Version (\d+\.\d+\.\d+) of the Unicode Standard", text.read())
            if found:
                return found.group(1)
    try:
        package = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", "unicode-data"],
                                 capture_output=True, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        package = ""
    found = re.match(r"(?:\d+:)?(\d+\.\d+\.\d+)", package)
    if not found:
        raise ValueError("the Unicode version is unknown; give it with --unicode-version")
    return found.group(1)


def render(runs, cjk, wide, version):
    rows = [f'UNICODE_VERSION("{version}")']
    rows += [f"CATEGORY_RUN(0x{cp:06X}, {category})" for cp, category in runs]
    rows += [f"CJK_RANGE(0x{first:06X}, 0x{last:06X})" for first, last in cjk]
    rows += [f"WIDE_RANGE(0x{first:06X}, 0x{last:06X})" for first, last in wide]
    return (f"// Generated by tools/gen_unicode_tables.py from the Unicode Character\n"
            f"// Database {version}; do not edit, run the script again.\n"
            "// A category run reaches from its first code point to the next run's\n"
            "// first, the last to U+10FFFF; a CJK range and a wide range hold both\n"
            "// their ends.\n"
            + "\n".join(rows) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--data-dir", default=DEFAULT_DATA_DIR,
                        help="the directory of UnicodeData.txt, Blocks.txt, Scripts.txt and EastAsianWidth.txt")
    parser.add_argument("--unicode-version", help="the version of that data")
    parser.add_argument("--output", default=OUTPUT, help="the file to write or check")
    parser.add_argument("--check", action="store_true", help="compare instead of writing")
    args = parser.parse_args()

    files = [os.path.join(args.data_dir, name)
             for name in ("UnicodeData.txt", "Blocks.txt", "Scripts.txt", "EastAsianWidth.txt")]
    absent = [path for path in files if not os.path.exists(path)]
    if absent:
        # Under CI every package of tools/packages.txt is installed: a skip there
        # would hide a check that never ran.
        if args.check and os.environ.get("CI") != "true":
            print(f"{absent[0]} is absent (package unicode-data); nothing to compare", file=sys.stderr)
            return SKIPPED
        print(f"{absent[0]} is absent; install the package unicode-data", file=sys.stderr)
        return 2
    version = unicode_version(args.data_dir, args.unicode_version)
    generated = render(runs_of(read_categories(files[0])),
                       cjk_ranges(read_ranges(files[1]), read_ranges(files[2])),
                       wide_ranges(read_ranges(files[3])), version)
    if not args.check:
        with open(args.output, "w", encoding="utf-8", newline="\n") as out:
            out.write(generated)
        return 0

    with open(args.output, encoding="utf-8") as existing:
        checked_in = existing.read()
    named = re.search(r'UNICODE_VERSION\("(\d+\.\d+\.\d+)"\)', checked_in)
    if named and named.group(1) != version:
        print(f"the installed data is Unicode {version}, {args.output} is from "
              f"Unicode {named.group(1)}; run {sys.argv[0]} to move to it", file=sys.stderr)
        return SKIPPED
    if checked_in != generated:
        print(f"{args.output} differs from what {args.data_dir} gives; run {sys.argv[0]}", file=sys.stderr)
        return 1
    print(f"{args.output} matches Unicode {version} ({args.data_dir})")
    return 0


if __name__ == "__main__":
    sys.exit(main())

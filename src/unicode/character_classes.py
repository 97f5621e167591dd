"""The general category of a code point and whether it is a CJK character,
read from character_classes.inc beside this module: the table
tools/gen_unicode_tables.py generates, which wrdfrq-report compiles in, so
that both programs classify characters by one Unicode version."""

import bisect
import os
import re

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "character_classes.inc")
MAX_CODE_POINT = 0x10FFFF

_ROW = re.compile(r'^(UNICODE_VERSION|CATEGORY_RUN|CJK_RANGE)\((.*)\)$')


def _read_table(path):
    version = None
    run_starts, run_categories, cjk_firsts, cjk_lasts = [], [], [], []
    with open(path, encoding="ascii") as table:
        for line in table:
            row = _ROW.match(line.strip())
            if not row:
                continue
            kind, fields = row.group(1), [field.strip() for field in row.group(2).split(",")]
            if kind == "UNICODE_VERSION":
                version = fields[0].strip('"')
            elif kind == "CATEGORY_RUN":
                run_starts.append(int(fields[0], 16))
                run_categories.append(fields[1])
            else:
                cjk_firsts.append(int(fields[0], 16))
                cjk_lasts.append(int(fields[1], 16))
    if version is None or not run_starts or run_starts[0] != 0 or not cjk_firsts:
        raise ValueError(f"{path}: not a table of character classes")
    return version, run_starts, run_categories, cjk_firsts, cjk_lasts


UNICODE_VERSION, _RUN_STARTS, _RUN_CATEGORIES, _CJK_FIRSTS, _CJK_LASTS = _read_table(TABLE)


def general_category(code_point):
    """The two-letter category ('Lu', 'Mn', ...); 'Cn' for a code point the
    data leaves unassigned and for one beyond U+10FFFF."""
    if code_point > MAX_CODE_POINT:
        return "Cn"
    return _RUN_CATEGORIES[bisect.bisect_right(_RUN_STARTS, code_point) - 1]


def is_cjk_character(code_point):
    """Han ideographs and radicals, kana, bopomofo and Hangul syllables."""
    at = bisect.bisect_right(_CJK_FIRSTS, code_point) - 1
    return at >= 0 and code_point <= _CJK_LASTS[at]

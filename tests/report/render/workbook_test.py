"""The report's workbooks read back as a spreadsheet reads them (openpyxl):
every word the same text as in its TSV, every figure a number equal to the
TSV's, and a table longer than a sheet going on in further sheets.

Run by ctest with the report in WRDFRQ_REPORT and the test's table writer
(workbook_writer) in WRDFRQ_WORKBOOK_WRITER."""

import csv
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

try:
    import openpyxl
except ImportError:
    # Skipped on a developer's machine, failed under CI, where every package
    # of tools/packages.txt is installed.
    WHY = "openpyxl is not installed (apt-get install python3-openpyxl)"
    if os.environ.get("CI") == "true":
        print(f"FAIL: {WHY}")
        sys.exit(1)
    print(f"skipped: {WHY}")
    sys.exit(77)

REPORT = os.environ["WRDFRQ_REPORT"]
WRITER = os.environ["WRDFRQ_WORKBOOK_WRITER"]
WRDFRQ = os.environ["WRDFRQ"]

# The columns of each table (by its sheet) that hold words; every other one
# holds figures.
TEXT_COLUMNS = {"list": {"word"}, "keywords": {"word", "direction", "significant"},
                "concordance": {"left", "node", "right"}, "ngrams": {"ngram"}, "collocates": {"collocate"}}


def list_file(entries):
    """A list in the format of wrdfrq.txt: (count, word bytes) per line."""
    lines = b"".join(b"%6d   %s\r\n" % (count, word.ljust(50)) for count, word in entries)
    return lines + b"\x1a"


def read_tsv(path):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.reader(f, delimiter="\t", quoting=csv.QUOTE_NONE))


def spreadsheet_text(value):
    """A text cell as a spreadsheet shows it: "_xHHHH_" stands for U+HHHH
    (openpyxl leaves inline text undecoded, so the test decodes it)."""
    return re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), value)


def significant_digits(figure):
    """The significant digits of a figure in plain digits ("0.0250": 2)."""
    mantissa = figure.lstrip("-").split("e")[0].replace(".", "")
    return len(mantissa.strip("0"))


def sheets_of(path):
    """[(sheet name, [row, ...]), ...], each row a tuple of cell values."""
    workbook = openpyxl.load_workbook(path, read_only=True)
    sheets = [(sheet.title, [tuple(row) for row in sheet.iter_rows(values_only=True)]) for sheet in workbook]
    workbook.close()
    return sheets


class Twins(unittest.TestCase):
    """Each TSV the report writes beside its workbook, cell by cell."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="wrdfrq-workbook-test-")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def put(self, name, data):
        os.makedirs(os.path.dirname(self.path(name)), exist_ok=True)
        with open(self.path(name), "wb") as f:
            f.write(data)

    def report(self, *arguments):
        result = subprocess.run([REPORT, *arguments], cwd=self.dir, capture_output=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        return result.stdout.decode()

    def assert_twins(self, tsv_name, sheet_name):
        """The workbook beside `tsv_name` holds the same table; its rows."""
        rows = read_tsv(self.path(tsv_name))
        sheets = sheets_of(self.path(tsv_name[: -len(".tsv")] + ".xlsx"))
        self.assertEqual([name for name, _ in sheets], [sheet_name])
        cells = sheets[0][1]
        self.assertEqual(len(cells), len(rows))
        header = rows[0]
        self.assertEqual(cells[0], tuple(header))
        for row, values in zip(rows[1:], cells[1:]):
            self.assertEqual(len(values), len(header), values)
            for name, text, value in zip(header, row, values):
                where = f"{tsv_name}, column {name}, row {ascii(row)}"
                if text == "":
                    self.assertIsNone(value, where)  # an empty cell stays blank
                elif name in TEXT_COLUMNS[sheet_name]:
                    self.assertIsInstance(value, str, where)
                    self.assertEqual(spreadsheet_text(value), text, where)
                elif text == "none":
                    self.assertEqual(value, "none", where)
                else:
                    self.assertIn(type(value), (int, float), where)
                    if significant_digits(text) <= 15:
                        self.assertEqual(value, float(text), where)
                    else:  # the workbook holds 16 significant digits
                        self.assertTrue(math.isclose(value, float(text), rel_tol=1e-15), f"{where}: {value!r}")
                    if "." not in text:
                        self.assertIs(type(value), int, where)
        return rows

    # Words a spreadsheet opening the TSV would take for a formula, a
    # number, a missing value or a truth value, Chinese, the report's
    # escapes (a tab, a backslash, an ideographic space, a literal "U+"),
    # markup, the workbook's own escape written as a word, and the
    # characters the TSV shows as they are but XML cannot hold.
    WORDS = ["=1+1", "+cmd", "@x", "-3", "007", "NA", "TRUE", "null", "1e5", "3.14", "词语", "a\tb", "\\",
             "\u3000", "U+0041", "_x0041_", "<a&b>", 'say"hi', "a\uffffb", "x\ufffe"]

    def test_every_word_comes_back_as_the_tsvs_text_and_every_figure_as_a_number(self):
        self.put("wrdfrq.txt", list_file([(len(self.WORDS) - i, w.encode()) for i, w in enumerate(self.WORDS)]))
        out = self.report()
        self.assertIn("word workbook: wrdfrq-report.xlsx\n", out)
        rows = self.assert_twins("wrdfrq-report.tsv", "list")
        words = [row[1] for row in rows[1:]]
        # The escapes are the TSV's, not the raw characters.
        for shown in ["=1+1", "@x", "007", "词语", "a\\x09b", "\\x5C", "U+3000", "U\\x2B0041", "_x0041_"]:
            self.assertIn(shown, words)

    def test_a_list_shown_as_bytes_keeps_its_escapes(self):
        self.put("wrdfrq.txt", list_file([(3, b"\xff\xfe"), (2, b"abc"), (1, b"=x\x80")]))
        self.report()
        rows = self.assert_twins("wrdfrq-report.tsv", "list")
        self.assertEqual([row[1] for row in rows[1:]], ["\\xFF\\xFE", "abc", "=x\\x80"])

    def test_the_keyword_table_has_its_twin(self):
        self.put("wrdfrq.txt", list_file([(50, b"the"), (30, b"=cat"), (20, "词".encode()), (4, b"007")]))
        self.put("ref/wrdfrq.txt", list_file([(100, b"the"), (90, b"fish"), (10, b"=cat"), (1, b"NA")]))
        out = self.report("--compare", "ref")
        self.assertIn("keyword workbook: wrdfrq-report-keywords.xlsx\n", out)
        rows = self.assert_twins("wrdfrq-report-keywords.tsv", "keywords")
        self.assertEqual(len(rows), 7)  # the header and the six words of either list
        self.assert_twins("wrdfrq-report.tsv", "list")
        # The statistics' columns after direction: p a number (written in
        # scientific notation), the decision a word.
        self.assertEqual(rows[0][8:], ["p_value", "significant", "log_ratio_low", "log_ratio_high", "percent_diff",
                                       "bic"])
        cells = {row[0]: row for row in sheets_of(self.path("wrdfrq-report-keywords.xlsx"))[0][1][1:]}
        for word, row in cells.items():
            self.assertIs(type(row[8]), float, word)
            self.assertIn(row[9], ("yes", "no", "untested"), word)
            for figure in row[10:]:
                self.assertIn(type(figure), (int, float), (word, row))
        self.assertEqual(cells["NA"][9], "untested")  # 0 + 1, below --min-count 3
        self.assertEqual(cells["fish"][9], "yes")
        self.assertLess(cells["fish"][8], 0.05 / 5)  # five words tested

    def test_several_texts_give_the_list_with_range_and_dp_its_twin(self):
        # 8 and 6 tokens: the texts' shares 8/14 and 6/14. DP of "the" (6 and
        # 2 of 8) = 0.5 (|6/8 - 8/14| + |2/8 - 6/14|) = 0.1786; of "=cat"
        # (2 and 0) 0.4286; of "007" (0 and 4) 0.5714.
        self.put("one/wrdfrq.txt", list_file([(6, b"the"), (2, b"=cat")]))
        self.put("two/wrdfrq.txt", list_file([(4, b"007"), (2, b"the")]))
        out = self.report("one", "two")
        self.assertIn("word workbook: wrdfrq-report.xlsx\n", out)
        rows = self.assert_twins("wrdfrq-report.tsv", "list")
        self.assertEqual(rows[0][-2:], ["range", "dp"])
        cells = {row[1]: row[6:] for row in sheets_of(self.path("wrdfrq-report.xlsx"))[0][1][1:]}
        self.assertEqual(cells, {"the": (2, 0.1786), "=cat": (1, 0.4286), "007": (1, 0.5714)})
        self.assertIs(type(cells["the"][0]), int)


class RunTwins(Twins):
    """The tables made from the run's words table: the list with its
    dispersion columns and the three views, each beside its workbook."""

    # "=1+1" and "007" a spreadsheet would take for a formula and a number.
    TEXT = ["the cat sat on the mat", "=1+1 the cat 007", "the dog and the cat", "a cat sat", "007 007 the end"] * 3

    def setUp(self):
        super().setUp()
        self.put("TEXT.txt", ("\r\n".join(self.TEXT) + "\r\n").encode())
        run = subprocess.run([WRDFRQ], input=b" \n", cwd=self.dir, capture_output=True, timeout=60)
        self.assertEqual(run.returncode, 0, run.stderr.decode(errors="replace"))
        self.assertTrue(os.path.exists(self.path("words.dbf")))

    def test_the_list_with_its_dispersion_has_its_twin(self):
        self.report()
        rows = self.assert_twins("wrdfrq-report.tsv", "list")
        self.assertEqual(rows[0][6:], ["range", "dp", "dp_norm", "juilland_d"])
        cells = {row[1]: row for row in sheets_of(self.path("wrdfrq-report.xlsx"))[0][1][1:]}
        self.assertIs(type(cells["=1+1"][2]), int)
        self.assertIs(type(cells["the"][6]), int)  # the range, the parts holding it
        for name in ("dp", "dp_norm", "juilland_d"):
            self.assertIs(type(cells["the"][rows[0].index(name)]), float, name)

    def test_the_views_have_their_twins(self):
        cases = [(("--kwic", "cat"), "wrdfrq-report-kwic.tsv", "concordance"),
                 (("--ngrams", "2"), "wrdfrq-report-ngrams-2.tsv", "ngrams"),
                 (("--collocates", "cat", "--min-count", "1"), "wrdfrq-report-collocates.tsv", "collocates")]
        for arguments, table, sheet in cases:
            with self.subTest(view=arguments[0]):
                self.report(*arguments)
                rows = self.assert_twins(table, sheet)
                self.assertGreater(len(rows), 1)
                header = rows[0]
                cells = sheets_of(self.path(table[: -len(".tsv")] + ".xlsx"))[0][1]
                text = [i for i, name in enumerate(header) if name in TEXT_COLUMNS[sheet]]
                self.assertEqual([header[i] for i in text],
                                 {"concordance": ["left", "node", "right"], "ngrams": ["ngram"],
                                  "collocates": ["collocate"]}[sheet])
                for row in cells[1:]:
                    for i, value in enumerate(row):
                        if i not in text and value is not None:
                            self.assertIn(type(value), (int, float), (table, header[i], row))
        kwic = sheets_of(self.path("wrdfrq-report-kwic.xlsx"))[0][1]
        self.assertEqual(kwic[1][:4], (2, 1, "the", "cat"))  # position 2, line 1
        self.assertIn(("=1+1 the", "cat", "007"), [row[2:] for row in kwic[1:]])


class Sheets(unittest.TestCase):
    """A table written with few rows to a sheet (the writer of the test):
    the header on every sheet, the rows going on in order."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="wrdfrq-workbook-test-")
        self.out = os.path.join(self.dir, "table.xlsx")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def write(self, rows_per_sheet, sheet, kinds, lines):
        result = subprocess.run([WRITER, str(rows_per_sheet), sheet, kinds, self.out],
                                input="".join(line + "\n" for line in lines).encode(), capture_output=True,
                                timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        return sheets_of(self.out)

    def test_a_longer_table_goes_on_in_further_sheets(self):
        # Three rows to a sheet: the header and two rows.
        cases = [(0, ["list"]), (2, ["list"]), (3, ["list", "list 2"]), (4, ["list", "list 2"]),
                 (7, ["list", "list 2", "list 3", "list 4"])]
        for count, names in cases:
            with self.subTest(rows=count):
                rows = [f"{i + 1}\tw{i + 1}" for i in range(count)]
                sheets = self.write(3, "list", "nt", ["rank\tword"] + rows)
                self.assertEqual([name for name, _ in sheets], names)
                kept = []
                for _, cells in sheets:
                    self.assertEqual(cells[0], ("rank", "word"))
                    self.assertLessEqual(len(cells), 3)
                    kept += cells[1:]
                self.assertEqual(kept, [(i + 1, f"w{i + 1}") for i in range(count)])

    def test_figures_are_numbers_and_what_is_no_figure_stays_text(self):
        cells = [("0.00", 0), ("-6.4919", -6.4919), ("1.217e-03", 0.001217), ("1000000", 1000000),
                 ("none", "none"), ("inf", "inf"), ("nan", "nan"), ("", None), ("0x10", "0x10"), ("+3", "+3")]
        sheets = self.write(20, "keywords", "tn", ["word\tfigure"] + [f"w\t{text}" for text, _ in cells])
        self.assertEqual([name for name, _ in sheets], ["keywords"])
        got = [row[1] if len(row) > 1 else None for row in sheets[0][1][1:]]
        self.assertEqual(got, [value for _, value in cells])
        self.assertEqual([isinstance(value, str) for value in got], [isinstance(value, str) for _, value in cells])

    def test_text_columns_never_become_numbers(self):
        sheets = self.write(10, "list", "tn", ["word\tcount", "007\t1", "-3\t2", "1e5\t3"])
        self.assertEqual(sheets[0][1][1:], [("007", 1), ("-3", 2), ("1e5", 3)])

    def test_a_control_character_reaches_the_spreadsheet_as_itself(self):
        # The report escapes controls in words; a table's writer that did
        # not would still give a workbook a spreadsheet can open.
        sheets = self.write(10, "list", "tn", ["word\tcount", "a\x01b\t1", "\x1f\t2"])
        self.assertEqual([(spreadsheet_text(w), c) for w, c in sheets[0][1][1:]], [("a\x01b", 1), ("\x1f", 2)])


if __name__ == "__main__":
    unittest.main()

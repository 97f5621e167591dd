"""The workbooks of wrdfrq-report read back with openpyxl, as a spreadsheet
reads them: every word the same text as in the TSV (words that a spreadsheet
would take for a formula, a number, a truth value or a missing value among
them), every count and figure a number equal to the TSV's."""

import csv
import os
import subprocess
import tempfile
import unittest

import openpyxl

REPORT = os.environ["WRDFRQ_REPORT"]

# Words a spreadsheet mangles when it opens a TSV.
TRICKY = ["=1+1", "+cmd", "@x", "-3", "007", "NA", "TRUE", "\u4e2d\u6587", "1e5", "U+2"]


def list_line(count, word):
    field = str(count).rjust(6).encode() + b"   " + word.encode("utf-8")
    return field.ljust(59) + b"\r\n"


def read_tsv(path):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.reader(f, delimiter="\t", quoting=csv.QUOTE_NONE))


def read_workbook(path):
    book = openpyxl.load_workbook(path, read_only=True)
    return book.sheetnames, {name: list(book[name].iter_rows(values_only=True)) for name in book.sheetnames}


class Workbooks(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        here = self.dir.name
        with open(os.path.join(here, "wrdfrq.txt"), "wb") as f:
            f.write(b"".join(list_line(100 - i, w) for i, w in enumerate(TRICKY)) + b"\x1a")
        os.mkdir(os.path.join(here, "ref"))
        with open(os.path.join(here, "ref", "wrdfrq.txt"), "wb") as f:
            f.write(list_line(500, "=1+1") + list_line(40, "007") + list_line(7, "zebra") + b"\x1a")
        run = subprocess.run([REPORT, "--workbook", "--compare", os.path.join(here, "ref"), here],
                             capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.out = run.stdout

    def tearDown(self):
        self.dir.cleanup()

    def check_twin(self, table, sheet, text_columns):
        rows = read_tsv(os.path.join(self.dir.name, table + ".tsv"))
        names, sheets = read_workbook(os.path.join(self.dir.name, table + ".xlsx"))
        self.assertEqual(names, [sheet])
        cells = sheets[sheet]
        self.assertEqual(len(cells), len(rows))
        self.assertEqual(list(cells[0]), rows[0])  # the header, as text
        for tsv_row, book_row in zip(rows[1:], cells[1:]):
            for name, field, cell in zip(rows[0], tsv_row, book_row):
                if name in text_columns or field in ("none", "+", "-", "=", "yes", "no", "untested"):
                    self.assertIsInstance(cell, str, (name, field))
                    self.assertEqual(cell, field)
                else:
                    self.assertIsInstance(cell, (int, float), (name, field))
                    self.assertAlmostEqual(cell, float(field), delta=1e-12 * max(1.0, abs(float(field))))
        return rows, cells

    def test_the_list_workbook_keeps_every_word_as_text_and_every_count_as_a_number(self):
        rows, cells = self.check_twin("wrdfrq-report", "list", {"word"})
        self.assertEqual([row[1] for row in cells[1:]], [row[1] for row in rows[1:]])
        self.assertEqual([row[1] for row in cells[1:]], TRICKY[:-1] + ["U\\x2B2"])
        self.assertEqual([row[2] for row in cells[1:]], list(range(100, 100 - len(TRICKY), -1)))
        self.assertIn("word workbook: " + os.path.join(self.dir.name, "wrdfrq-report.xlsx"), self.out)

    def test_the_keyword_workbook_is_the_keyword_table(self):
        rows, cells = self.check_twin("wrdfrq-report-keywords", "keywords", {"word"})
        words = {row[0]: row for row in cells[1:]}
        self.assertEqual(words["=1+1"][3], 500)
        self.assertEqual(words["007"][1], 96)
        self.assertEqual(words["zebra"][1], 0)

    def test_a_run_without_compare_removes_the_keyword_workbook(self):
        here = self.dir.name
        self.assertTrue(os.path.exists(os.path.join(here, "wrdfrq-report-keywords.xlsx")))
        run = subprocess.run([REPORT, "--workbook", here], capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertFalse(os.path.exists(os.path.join(here, "wrdfrq-report-keywords.xlsx")))
        self.assertTrue(os.path.exists(os.path.join(here, "wrdfrq-report.xlsx")))

    def test_a_run_without_workbook_removes_the_twins_that_would_no_longer_match(self):
        here = self.dir.name
        run = subprocess.run([REPORT, "--compare", os.path.join(here, "ref"), here], capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertNotIn("workbook", run.stdout)
        for name in ("wrdfrq-report.xlsx", "wrdfrq-report-keywords.xlsx"):
            self.assertFalse(os.path.exists(os.path.join(here, name)), name)
        self.assertTrue(os.path.exists(os.path.join(here, "wrdfrq-report-keywords.tsv")))


if __name__ == "__main__":
    unittest.main()

"""The Python reader of the table of character classes: the same answers as
the C++ lookups (the cases of unicode_category_test.cpp), and every code
point against the installed Unicode data when it is the table's version."""

import os
import unittest

import character_classes as classes

DATA_DIR = "/usr/share/unicode"


class CharacterClasses(unittest.TestCase):
    def test_categories_at_the_edges_of_runs(self):
        cases = [(ord("A"), "Lu"), (ord("z"), "Ll"), (ord(" "), "Zs"), (0x00, "Cc"), (0x0301, "Mn"),
                 (0x3002, "Po"), (0x4DBF, "Lo"), (0x4DC0, "So"), (0x2A6DF, "Lo"), (0x2A6E0, "Cn"),
                 (0x31350, "Lo"), (0xE0100, "Mn"), (0xFE0F, "Mn"), (0xD800, "Cs"), (0xE000, "Co"),
                 (0x10FFFF, "Cn"), (0x110000, "Cn")]
        for code_point, category in cases:
            with self.subTest(code_point=hex(code_point)):
                self.assertEqual(classes.general_category(code_point), category)

    def test_cjk_characters(self):
        cases = [(0x2E7F, False), (0x2E80, True), (0x3005, True), (0x3006, False), (0x3042, True),
                 (0x4E00, True), (0x9FFF, True), (0xA000, False), (0xAC00, True), (0xFF21, False),
                 (0xFF66, True), (0xFF70, False), (0x20000, True), (0x2A6E0, False), (0x323AF, True),
                 (0x323B0, False), (ord("A"), False), (0x110000, False)]
        for code_point, cjk in cases:
            with self.subTest(code_point=hex(code_point)):
                self.assertEqual(classes.is_cjk_character(code_point), cjk)

    def test_every_code_point_agrees_with_the_installed_data(self):
        data = os.path.join(DATA_DIR, "UnicodeData.txt")
        readme = os.path.join(DATA_DIR, "ReadMe.txt")
        if not (os.path.exists(data) and os.path.exists(readme)):
            # Under CI every package of tools/packages.txt is installed.
            if os.environ.get("CI") == "true":
                self.fail("no Unicode data installed (under CI every package is there: apt-get install unicode-data)")
            self.skipTest("no Unicode data installed (package unicode-data)")
        with open(readme, encoding="utf-8", errors="replace") as text:
            if f"Version {classes.UNICODE_VERSION} of" not in text.read():
                self.skipTest(f"the installed Unicode data is not version {classes.UNICODE_VERSION}")
        expected = ["Cn"] * (classes.MAX_CODE_POINT + 1)
        first = None
        with open(data, encoding="utf-8") as lines:
            for line in lines:
                fields = line.split(";")
                code_point = int(fields[0], 16)
                if fields[1].endswith(", First>"):
                    first = code_point
                elif fields[1].endswith(", Last>"):
                    expected[first:code_point + 1] = [fields[2]] * (code_point + 1 - first)
                else:
                    expected[code_point] = fields[2]
        wrong = [hex(cp) for cp in range(classes.MAX_CODE_POINT + 1)
                 if classes.general_category(cp) != expected[cp]]
        self.assertEqual(wrong[:10], [])


if __name__ == "__main__":
    unittest.main()

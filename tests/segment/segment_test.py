"""wrdfrq-segment through its command line: encodings, line ends, tokens,
long lines, options, and a Python without jieba.

Run by ctest with the configured script in WRDFRQ_SEGMENT and the project's
version in WRDFRQ_VERSION."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.environ["WRDFRQ_SEGMENT"]
VERSION = os.environ["WRDFRQ_VERSION"]
LIMIT = 3589

# One jieba cache for the whole run, away from the user's own.
CACHE_HOME = tempfile.mkdtemp(prefix="wrdfrq-segment-test-cache-")


def run(args, data=b"", env_extra=None):
    env = dict(os.environ, XDG_CACHE_HOME=CACHE_HOME)
    env.pop("PYTHONPATH", None)
    env.update(env_extra or {})
    return subprocess.run([SCRIPT, *args], input=data, capture_output=True, env=env, timeout=120)


def segment(data, *options):
    result = run(list(options), data)
    if result.returncode != 0:
        raise AssertionError(f"status {result.returncode}: {result.stderr.decode(errors='replace')}")
    return result.stdout


def lines_with_ends(data):
    """(line, end) pairs; the last line may have no end."""
    pairs = re.findall(rb"([^\r\n]*)(\r\n|\n|\r|$)", data)
    if pairs and pairs[-1] == (b"", b""):
        pairs.pop()
    return pairs


class Encodings(unittest.TestCase):
    TEXT = "我来到北京清华大学。中文分词很有用！\r\n"

    def test_utf8_is_cut_into_words_in_accurate_mode(self):
        out = segment(self.TEXT.encode("utf-8"))
        # Full mode would add the overlapping 清华 and 大学.
        self.assertEqual(out.decode("utf-8"), "我 来到 北京 清华大学 。 中文 分词 很 有用 ！\r\n")

    def test_a_leading_byte_order_mark_is_dropped(self):
        plain = segment(self.TEXT.encode("utf-8"))
        self.assertEqual(segment(b"\xef\xbb\xbf" + self.TEXT.encode("utf-8")), plain)
        # Only the leading one: further on it is a character of the text.
        later = segment(("中文\n\ufeff分词\n").encode("utf-8")).decode("utf-8")
        self.assertIn("\ufeff", later)

    def test_gb18030_is_read_and_written_as_gb18030(self):
        text = self.TEXT + "𠀀字和€符号\r\n"  # four-byte and two-byte GB18030 sequences
        gb = text.encode("gb18030")
        with self.assertRaises(UnicodeDecodeError):
            gb.decode("utf-8")
        out = segment(gb)
        self.assertEqual(out, segment(text.encode("utf-8")).decode("utf-8").encode("gb18030"))

    def test_undecodable_input_is_refused_with_status_2(self):
        for data in [b"\xe4\xb8\xad\xff\xfe\r\n", b"abc\x80\r\n", "中文".encode("utf-16")]:
            with self.subTest(data=data):
                result = run([], data)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                self.assertIn(b"neither UTF-8", result.stderr)
                self.assertIn(b"nor GB18030", result.stderr)

    def test_undecodable_file_writes_no_output_file(self):
        with tempfile.TemporaryDirectory() as work:
            source, target = os.path.join(work, "raw.txt"), os.path.join(work, "TEXT.txt")
            with open(source, "wb") as f:
                f.write(b"ok\r\n" * 5000 + b"\xff\r\n")
            result = run([source, target])
            self.assertEqual(result.returncode, 2)
            self.assertIn(b"raw.txt", result.stderr)
            self.assertIn(b"offset 20000", result.stderr)
            self.assertFalse(os.path.exists(target))


class Lines(unittest.TestCase):
    def test_each_line_keeps_its_end(self):
        data = "中文分词\r\n很有用\n北京\r\r\n\n大学".encode("utf-8")
        out = segment(data)
        self.assertEqual(lines_with_ends(out), [(b"\xe4\xb8\xad\xe6\x96\x87 \xe5\x88\x86\xe8\xaf\x8d", b"\r\n"),
                                                ("很 有用".encode(), b"\n"), ("北京".encode(), b"\r"),
                                                (b"", b"\r\n"), (b"", b"\n"), ("大学".encode(), b"")])

    def test_a_cr_lf_across_a_read_boundary_stays_one_line_end(self):
        # The text layer reads 8192 bytes at a time; the 2731st CR is byte 8191.
        data = b"w\r\n" * 3000
        self.assertEqual(segment(data, "--chars"), data)

    def test_whitespace_goes_and_one_blank_stands_between_tokens(self):
        data = " 中文\t分词\u3000很好 \u00a0 ok\u2003 end  \r\n".encode("utf-8")
        for options in ([], ["--chars"]):
            with self.subTest(options=options):
                line, end = lines_with_ends(segment(data, *options))[0]
                self.assertEqual(end, b"\r\n")
                tokens = line.decode("utf-8").split(" ")
                self.assertNotIn("", tokens)
                self.assertTrue(all(not any(ch.isspace() for ch in token) for token in tokens), tokens)
                self.assertEqual("".join(tokens), "中文分词很好okend")

    def test_punctuation_stays_as_tokens(self):
        out = segment("你好，世界！「引号」...".encode("utf-8")).decode("utf-8")
        for mark in ["，", "！", "「", "」"]:
            self.assertIn(mark, out.split(" "))


class LongLines(unittest.TestCase):
    def check_lines(self, out, encoding, expected_tokens):
        pairs = lines_with_ends(out)
        for line, _ in pairs:
            self.assertLessEqual(len(line), LIMIT)
            self.assertFalse(line.startswith(b" ") or line.endswith(b" "))
        tokens = [t for line, _ in pairs for t in line.decode(encoding).split(" ") if t]
        self.assertEqual(tokens, expected_tokens)
        return pairs

    def test_a_line_of_exactly_the_limit_is_kept_and_one_byte_more_is_broken_at_the_blank(self):
        exact = "ab " * 1195 + "abcd"  # 3589 bytes
        result = run(["--chars"], exact.encode() + b"\r\n")
        self.assertEqual(result.stdout, exact.encode() + b"\r\n")
        self.assertEqual(result.stderr, b"")
        result = run(["--chars"], exact.encode() + b"e\r\n")
        self.assertEqual(result.stdout, ("ab " * 1194 + "ab\r\nabcde\r\n").encode())
        self.assertIn(b"1 break made in lines longer than 3589 bytes", result.stderr)

    def test_breaks_are_counted_in_the_bytes_of_the_output_encoding(self):
        text = "中" * 2000 + "\n"
        cases = [("utf-8", [897, 897, 206]), ("gb18030", [1196, 804])]  # 4 and 3 bytes a token with its blank
        for encoding, per_line in cases:
            with self.subTest(encoding=encoding):
                result = run(["--chars"], text.encode(encoding))
                pairs = self.check_lines(result.stdout, encoding, ["中"] * 2000)
                self.assertEqual([len(line.decode(encoding).split(" ")) for line, _ in pairs], per_line)
                self.assertEqual([end for _, end in pairs], [b"\n"] * len(per_line))
                breaks = len(per_line) - 1
                self.assertIn(f"{breaks} break{'s' if breaks > 1 else ''} made".encode(), result.stderr)

    def test_word_mode_breaks_lose_no_word(self):
        sentence = "我来到北京清华大学，中文分词很有用。"
        text = sentence * 300  # 16,200 bytes in one line
        out = segment(text.encode("utf-8") + b"\r\n")
        one = segment(sentence.encode("utf-8")).decode("utf-8").split(" ")
        pairs = self.check_lines(out, "utf-8", one * 300)
        self.assertGreaterEqual(len(pairs), 5)
        self.assertEqual({end for _, end in pairs}, {b"\r\n"})

    def test_a_break_in_a_last_line_without_an_end_takes_the_end_before_it(self):
        long = ("ab " * 1300).strip()
        for data, end in [(b"x\n" + long.encode(), b"\n"), (long.encode(), b"\r\n")]:
            with self.subTest(end=end):
                pairs = lines_with_ends(segment(data, "--chars"))
                self.assertEqual([e for _, e in pairs], ([b"\n"] if end == b"\n" else []) + [end, b""])

    def test_a_token_longer_than_a_line_is_broken_between_characters(self):
        result = run(["--chars"], ("x" * 4000 + " y 中").encode())
        self.assertEqual(result.returncode, 0)
        pairs = lines_with_ends(result.stdout)
        self.assertEqual([len(line) for line, _ in pairs], [LIMIT, 411 + 2 + 4])
        self.assertIn(b"1 break made", result.stderr)
        self.assertIn(b"1 inside a token", result.stderr)
        # Between characters, never inside one.
        result = run(["--chars"], ("é" * 2000).encode())
        self.assertEqual([len(line) for line, _ in lines_with_ends(result.stdout)], [3588, 412])


class Characters(unittest.TestCase):
    CASES = [
        ("中文", ["中", "文"]),
        ("葛\U000E0100城", ["葛\U000E0100", "城"]),                     # ideographic variation selector
        ("中\ufe0f文", ["中\ufe0f", "文"]),                               # variation selector 16
        ("汉\u0301\u0323字", ["汉\u0301\u0323", "字"]),                   # combining marks
        ("cafe\u0301中", ["cafe\u0301", "中"]),
        ("abc123中def", ["abc123", "中", "def"]),
        ("第3章x²", ["第", "3", "章", "x²"]),
        ("你好，世界！", ["你", "好", "，", "世", "界", "！"]),
        ("don't", ["don", "'", "t"]),
        ("\u0301a", ["\u0301", "a"]),                                     # a mark with nothing before it
        ("ひらがなカタカナ", list("ひらがなカタカナ")),
        ("한국어", ["한", "국", "어"]),
        ("𠀀𪜀\U00031350", ["𠀀", "𪜀", "\U00031350"]),                 # extensions B, C and H
        ("x\u3000y z", ["x", "y", "z"]),
    ]

    def test_one_token_per_cjk_character_and_whole_runs_of_letters_and_digits(self):
        data = "\n".join(text for text, _ in self.CASES).encode("utf-8") + b"\n"
        lines = segment(data, "--chars").decode("utf-8").split("\n")
        for (text, expected), line in zip(self.CASES, lines):
            with self.subTest(text=text):
                self.assertEqual(line.split(" "), expected)


class Options(unittest.TestCase):
    def test_help_and_version_go_to_standard_output_with_status_0(self):
        result = run(["--help"])
        self.assertEqual(result.returncode, 0)
        self.assertTrue(result.stdout.startswith(b"usage: wrdfrq-segment [--chars] [INPUT [OUTPUT]]"))
        self.assertEqual(result.stderr, b"")
        result = run(["--version"])
        self.assertEqual((result.returncode, result.stdout, result.stderr),
                         (0, f"wrdfrq-segment {VERSION}\n".encode(), b""))

    def test_an_unknown_option_gives_the_usage_on_standard_error_and_status_2(self):
        for args in (["--bogus"], ["-x"], ["--cha"], ["a", "b", "c"]):
            with self.subTest(args=args):
                result = run(args, "中文".encode())
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                self.assertIn(b"usage: wrdfrq-segment", result.stderr)

    def test_files_and_dashes(self):
        data = "中文分词\r\n".encode()
        with tempfile.TemporaryDirectory() as work:
            source, target = os.path.join(work, "raw.txt"), os.path.join(work, "TEXT.txt")
            with open(source, "wb") as f:
                f.write(data)
            self.assertEqual(run([source, target]).returncode, 0)
            with open(target, "rb") as f:
                self.assertEqual(f.read(), segment(data))
            self.assertEqual(run([source]).stdout, segment(data))
            self.assertEqual(run(["-", target], data).returncode, 0)

            result = run([os.path.join(work, "absent.txt")])
            self.assertEqual(result.returncode, 2)
            self.assertIn(b"absent.txt", result.stderr)
            result = run([source, source])
            self.assertEqual(result.returncode, 2)
            with open(source, "rb") as f:
                self.assertEqual(f.read(), data)
            result = run([source, os.path.join(work, "no", "such", "dir.txt")])
            self.assertEqual(result.returncode, 1)
            self.assertIn(b"dir.txt", result.stderr)

    def test_jiebas_log_stays_off_the_terminal_and_its_cache_is_kept_per_user(self):
        with tempfile.TemporaryDirectory() as cache:
            # A fresh cache: jieba builds its dictionary and would say so.
            result = run([], "中文分词\n".encode(), {"XDG_CACHE_HOME": cache})
            self.assertEqual((result.returncode, result.stderr), (0, b""))
            self.assertTrue(os.path.exists(os.path.join(cache, "wrdfrq", "jieba.cache")))
            result = run([], "中文分词\n".encode(), {"XDG_CACHE_HOME": cache})
            self.assertEqual((result.returncode, result.stderr), (0, b""))


class WithoutJieba(unittest.TestCase):
    def setUp(self):
        self.hidden = tempfile.mkdtemp()
        with open(os.path.join(self.hidden, "jieba.py"), "w") as f:
            f.write('raise ImportError("jieba hidden by the test")\n')
        self.env = {"PYTHONPATH": self.hidden}

    def tearDown(self):
        shutil.rmtree(self.hidden)

    def test_words_need_jieba_status_2_naming_the_package(self):
        result = run([], "中文分词\n".encode(), self.env)
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stdout, b"")
        self.assertIn(b"python3-jieba", result.stderr)

    def test_characters_need_no_jieba(self):
        result = run(["--chars"], "中文分词\n".encode(), self.env)
        self.assertEqual((result.returncode, result.stdout), (0, "中 文 分 词\n".encode()))


def tearDownModule():
    shutil.rmtree(CACHE_HOME, ignore_errors=True)


if __name__ == "__main__":
    unittest.main(verbosity=2)

"""wrdfrq-segment through its command line: encodings, line ends, tokens,
long lines, options, the user dictionary, traditional characters, several
processes, failures that lose nothing, and a Python without jieba or a
system without OpenCC. Its modules are tested one by one in modules_test.py.

Run by ctest with the configured script in WRDFRQ_SEGMENT and the project's
version in WRDFRQ_VERSION."""

import os
import pty
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.environ["WRDFRQ_SEGMENT"]
VERSION = os.environ["WRDFRQ_VERSION"]
SOURCE_DIR = os.environ["WRDFRQ_SOURCE_DIR"]
LIMIT = 3589

# One jieba cache for the whole run, away from the user's own.
CACHE_HOME = tempfile.mkdtemp(prefix="wrdfrq-segment-test-cache-")


def run(args, data=b"", env_extra=None, limits=()):
    """The script run on `data`; `limits` are (resource, bytes) pairs set in
    the child before it starts."""
    env = dict(os.environ, XDG_CACHE_HOME=CACHE_HOME)
    env.pop("PYTHONPATH", None)
    env.update(env_extra or {})

    def set_limits():
        for which, value in limits:
            resource.setrlimit(which, (value, value))

    return subprocess.run([SCRIPT, *args], input=data, capture_output=True, env=env, timeout=300,
                          preexec_fn=set_limits if limits else None)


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
        # UTF-16 without a byte-order mark is read only when named.
        for data in [b"\xe4\xb8\xad\xff\xfe\r\n", b"abc\x80\r\n", "中文分词\n".encode("utf-16-le")]:
            with self.subTest(data=data):
                result = run([], data)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                self.assertIn(b"neither UTF-8", result.stderr)
                self.assertIn(b"nor GB18030", result.stderr)
                self.assertIn(b"nor Big5", result.stderr)
                self.assertEqual(result.stderr.count(b"\n"), 1)

    def test_big5_is_found_and_written_as_big5(self):
        # Read as GB18030 it decodes, to private-use garbage.
        text = "我們研究語言文字\r\n"
        out = segment(text.encode("big5"), "--chars")
        self.assertEqual(out.decode("big5"), "我 們 研 究 語 言 文 字\r\n")

    def test_a_named_encoding_is_read_and_written(self):
        text = "日本語の文章です。\n"
        out = segment(text.encode("shift_jis"), "--chars", "--encoding", "shift_jis")
        self.assertEqual(out.decode("shift_jis"), "日 本 語 の 文 章 で す 。\n")
        result = run(["--encoding", "klingon"], b"abc")
        self.assertEqual((result.returncode, result.stdout), (2, b""))
        self.assertIn(b"unknown encoding", result.stderr)
        result = run(["--encoding", "ascii"], "中文".encode("utf-8"))
        self.assertEqual(result.returncode, 2)
        self.assertIn(b"is not ascii (bad byte at offset 0)", result.stderr)

    def test_utf16_with_a_mark_or_named_is_written_as_utf8_and_said(self):
        text = "中文分词很有用\r\n"
        expected = segment(text.encode("utf-8"))
        for data, options in [(text.encode("utf-16"), []), (text.encode("utf-16-be"), ["--encoding", "utf-16-be"])]:
            with self.subTest(options=options):
                result = run(options, data)
                self.assertEqual((result.returncode, result.stdout), (0, expected))
                self.assertIn(b"written in UTF-8", result.stderr)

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


    def test_a_line_of_a_million_characters_in_bounded_memory(self):
        # The whole line once took over 500 MB; in pieces it fits in 320 MB
        # of address space, jieba's dictionary included.
        sentence = "我来到北京清华大学，中文分词很有用"
        text = sentence * (1_000_000 // len(sentence))
        result = run([], text.encode("utf-8"), limits=[(resource.RLIMIT_AS, 320 << 20)])
        self.assertEqual(result.returncode, 0, result.stderr[-300:])
        pairs = lines_with_ends(result.stdout)
        self.assertEqual("".join(line.decode("utf-8").replace(" ", "") for line, _ in pairs), text)
        self.assertTrue(all(len(line) <= LIMIT for line, _ in pairs))

    def test_a_long_run_of_letters_keeps_every_letter(self):
        result = run(["--chars"], b"x" * 250_000 + b" y\n")
        self.assertEqual(result.returncode, 0)
        pairs = lines_with_ends(result.stdout)
        self.assertEqual(b"".join(line for line, _ in pairs), b"x" * 250_000 + b" y")
        self.assertTrue(all(len(line) <= LIMIT for line, _ in pairs))
        self.assertEqual({end for _, end in pairs}, {b"\r\n", b"\n"})  # the breaks' end: the default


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
        self.assertTrue(result.stdout.startswith(b"usage: wrdfrq-segment [--chars] [--dict FILE] [--traditional]"))
        for option in (b"--encoding NAME", b"--jobs N", b"--dict FILE", b"--traditional"):
            self.assertIn(option, result.stdout)
        self.assertEqual(result.stderr, b"")
        result = run(["--version"])
        self.assertEqual((result.returncode, result.stdout, result.stderr),
                         (0, f"wrdfrq-segment {VERSION}\n".encode(), b""))

    def test_an_unknown_option_gives_the_usage_on_standard_error_and_status_2(self):
        for args in (["--bogus"], ["-x"], ["--cha"], ["a", "b", "c"], ["--jobs", "0"], ["--jobs", "x"],
                     ["--dict"], ["--chars", "--dict", "user.dict"]):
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


class Dictionary(unittest.TestCase):
    TEXT = "台中市长林佳龙说石墨烯很重要\n"

    def test_its_words_are_never_split(self):
        self.assertIn(" 长林佳龙 ", segment(self.TEXT.encode()).decode())  # the name, cut wrongly by default
        with tempfile.TemporaryDirectory() as work:
            dictionary = os.path.join(work, "user.dict")
            with open(dictionary, "w", encoding="utf-8") as f:
                f.write("林佳龙 nr\n石墨烯 10\n")
            out = segment(self.TEXT.encode(), "--dict", dictionary).decode().split()
            self.assertIn("林佳龙", out)
            self.assertIn("石墨烯", out)

    def test_a_bad_line_is_named_with_status_2(self):
        with tempfile.TemporaryDirectory() as work:
            dictionary = os.path.join(work, "user.dict")
            with open(dictionary, "w", encoding="utf-8") as f:
                f.write("林佳龙 nr\n石墨烯 10 n extra\n")
            for args in (["--dict", dictionary], ["--dict", os.path.join(work, "absent.dict")]):
                with self.subTest(args=args):
                    result = run(args, self.TEXT.encode())
                    self.assertEqual((result.returncode, result.stdout), (2, b""))
                    self.assertEqual(result.stderr.count(b"\n"), 1)
            self.assertIn(b"user.dict:2:", run(["--dict", dictionary], b"x").stderr)


class Traditional(unittest.TestCase):
    def test_cut_as_the_simplified_form_and_written_as_it_was(self):
        traditional = "我們研究語言文字，台灣的資訊科技產業很發達。\n"
        simplified = "我们研究语言文字，台湾的资讯科技产业很发达。\n"
        by_simplified = segment(simplified.encode()).decode()
        out = segment(traditional.encode(), "--traditional").decode()
        self.assertEqual([len(token) for token in out.split(" ")], [len(token) for token in by_simplified.split(" ")])
        self.assertEqual(out.replace(" ", ""), traditional)
        self.assertNotEqual(out, segment(traditional.encode()).decode())  # traditional text is cut otherwise

    def test_many_lines_through_one_pipe_in_order(self):
        lines = [f"第{n}行：臺灣資訊產業發達。" for n in range(3000)]
        out = segment(("\n".join(lines) + "\n").encode(), "--traditional", "--chars").decode().split("\n")
        self.assertEqual([line.replace(" ", "") for line in out[:-1]], lines)

    def test_without_opencc_status_2_naming_the_package(self):
        result = run(["--traditional"], "語言\n".encode(), {"PATH": "/nonexistent"})
        self.assertEqual((result.returncode, result.stdout), (2, b""))
        self.assertIn(b"package opencc", result.stderr)


class Jobs(unittest.TestCase):
    def test_several_processes_write_the_same_bytes_as_one(self):
        sentence = "我来到北京清华大学，中文分词很有用。ok 3.14\r\n"
        data = (sentence * 40 + "\n") .encode() * 400 + ("长" * 150_000).encode()
        for options in ([], ["--chars"]):
            with self.subTest(options=options):
                one = run(options, data)
                four = run(options + ["--jobs", "4"], data)
                self.assertEqual(one.returncode, 0)
                self.assertEqual((four.returncode, four.stderr), (0, one.stderr))
                self.assertEqual(four.stdout, one.stdout)


class NothingLost(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.source = os.path.join(self.work.name, "raw.txt")
        self.target = os.path.join(self.work.name, "TEXT.txt")
        with open(self.source, "wb") as f:
            f.write("我来到北京清华大学，中文分词很有用。\n".encode() * 20000)
        with open(self.target, "wb") as f:
            f.write(b"earlier output\n")

    def tearDown(self):
        self.work.cleanup()

    def check_nothing_lost(self, result, status, words):
        self.assertEqual(result.returncode, status)
        self.assertEqual(result.stderr.count(b"\n"), 1, result.stderr)
        self.assertNotIn(b"Traceback", result.stderr)
        for word in words:
            self.assertIn(word, result.stderr)
        with open(self.target, "rb") as f:
            self.assertEqual(f.read(), b"earlier output\n")
        self.assertEqual(sorted(os.listdir(self.work.name)), ["TEXT.txt", "raw.txt"])

    def test_a_full_disk(self):
        result = run(["--chars", self.source, self.target], limits=[(resource.RLIMIT_FSIZE, 100_000)])
        self.check_nothing_lost(result, 1, [b"TEXT.txt", b"too large"])

    def test_out_of_memory(self):
        result = run([self.source, self.target], limits=[(resource.RLIMIT_AS, 60 << 20)])
        self.check_nothing_lost(result, 1, [b"out of memory"])

    def test_a_bad_byte(self):
        with open(self.source, "ab") as f:
            f.write(b"\xff\xfe\n")
        self.check_nothing_lost(run(["--chars", self.source, self.target]), 2, [b"raw.txt", b"neither UTF-8"])

    def test_standard_output_gets_the_message_and_the_status(self):
        result = run([self.source], limits=[(resource.RLIMIT_AS, 60 << 20)])
        self.assertEqual((result.returncode, result.stderr), (1, b"wrdfrq-segment: out of memory\n"))
        # A full disk under standard output: no temporary, the message and status 1.
        listing = os.path.join(self.work.name, "listing.txt")
        with open(listing, "wb") as out:
            def limit():
                resource.setrlimit(resource.RLIMIT_FSIZE, (100_000, 100_000))
            result = subprocess.run([SCRIPT, "--chars", self.source], stdout=out, stderr=subprocess.PIPE,
                                    preexec_fn=limit, env=dict(os.environ, XDG_CACHE_HOME=CACHE_HOME), timeout=300)
        self.assertEqual(result.returncode, 1)
        self.assertRegex(result.stderr, rb"^wrdfrq-segment: standard output: File too large\n$")
        self.assertEqual(sorted(os.listdir(self.work.name)), ["TEXT.txt", "listing.txt", "raw.txt"])

    def test_a_symbolic_link_as_output_is_replaced_and_its_target_kept(self):
        other = os.path.join(self.work.name, "elsewhere.txt")
        os.rename(self.target, other)
        os.symlink(other, self.target)
        self.assertEqual(run(["--chars", self.source, self.target]).returncode, 0)
        self.assertFalse(os.path.islink(self.target))
        with open(other, "rb") as f:
            self.assertEqual(f.read(), b"earlier output\n")
        with open(self.target, "rb") as f:
            self.assertTrue(f.read().startswith("我 来 到".encode()))


class Progress(unittest.TestCase):
    def test_a_line_updated_in_place_on_a_terminal_and_erased(self):
        with tempfile.TemporaryDirectory() as work:
            source = os.path.join(work, "raw.txt")
            line = ("我来到北京清华大学，中文分词很有用。" * 4 + "\n").encode()
            with open(source, "wb") as f:
                f.write(line * (11_000_000 // len(line) + 1))
            controller, terminal = pty.openpty()
            try:
                result = subprocess.run([SCRIPT, "--chars", source, os.path.join(work, "TEXT.txt")],
                                        stderr=terminal, timeout=300)
                os.close(terminal)
                terminal = None
                shown = b""
                while True:
                    try:
                        data = os.read(controller, 65536)
                    except OSError:  # the terminal's other side is closed
                        break
                    if not data:
                        break
                    shown += data
            finally:
                if terminal is not None:
                    os.close(terminal)
                os.close(controller)
        self.assertEqual(result.returncode, 0)
        self.assertRegex(shown, rb"^\r\x1b\[Kwrdfrq-segment: +[0-9.]+% of 11\.0 MB, [0-9.]+ MB/s")
        self.assertTrue(shown.endswith(b"\r\x1b[K"), shown)
        self.assertNotIn(b"\n", shown)


class Manual(unittest.TestCase):
    """Every option of the usage in the manual page (with an example) and
    in the README."""

    def test_every_option_is_documented_with_an_example(self):
        usage = run(["--help"]).stdout.decode()
        options = sorted(set(re.findall(r"--[a-z]+", usage)) - {"--help", "--version"})
        self.assertEqual(options, ["--chars", "--dict", "--encoding", "--jobs", "--traditional"])
        with open(os.path.join(SOURCE_DIR, "doc", "wrdfrq-segment.1"), encoding="ascii") as f:
            page = f.read().replace("\\-", "-")
        examples = page[page.index(".SH EXAMPLES"):page.index(".SH FILES")]
        options_section = page[page.index(".SH OPTIONS"):page.index(".SH EXAMPLES")]
        with open(os.path.join(SOURCE_DIR, "README.md"), encoding="utf-8") as f:
            readme = f.read()
        for option in options:
            with self.subTest(option=option):
                self.assertIn(option, options_section)
                self.assertRegex(examples, r"wrdfrq-segment [^\n]*" + option)
                self.assertRegex(readme, r"`wrdfrq-segment [^`]*" + option)

    def test_the_page_formats_without_warnings(self):
        if shutil.which("groff") is None:
            self.skipTest("no groff")
        result = subprocess.run(["groff", "-man", "-Tutf8", "-ww", "-z",
                                 os.path.join(SOURCE_DIR, "doc", "wrdfrq-segment.1")], capture_output=True)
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

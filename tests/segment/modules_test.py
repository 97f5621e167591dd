"""wrdfrq-segment's modules tested directly: the decoding, the cutting of
long lines into pieces, the character mode, the fitting into lines, the
output through a temporary file, the user dictionary, the blocks of the
parallel run and the progress line."""

import io
import os
import stat
import tempfile
import unittest

from wrdfrq_segment import characters, cli, decoding, fitting, output, parallel, pieces, progress, traditional, words


def stream_of(data):
    return io.BytesIO(data)


class Decoding(unittest.TestCase):
    TEXT = "我們研究語言文字，中文分詞很有用。\n"

    def test_detection(self):
        cases = [
            (self.TEXT.encode("utf-8"), "utf-8-sig"),
            (b"\xef\xbb\xbf" + self.TEXT.encode("utf-8"), "utf-8-sig"),
            (self.TEXT.encode("gb18030"), "gb18030"),
            # Big5 reads as GB18030 too, but gives private-use characters.
            (self.TEXT.encode("big5"), "big5"),
            (self.TEXT.encode("utf-16"), "utf-16"),
            (codecs_bom_be() + self.TEXT.encode("utf-16-be"), "utf-16"),
            (b"plain ascii\n", "utf-8-sig"),
            (b"", "utf-8-sig"),
        ]
        for data, encoding in cases:
            with self.subTest(encoding=encoding, data=data[:8]):
                self.assertEqual(decoding.choose_encoding(stream_of(data)), encoding)

    def test_big5_read_as_gb18030_yields_private_use_characters(self):
        # The fault the detection guards against: no decoding error at all.
        text = self.TEXT.encode("big5").decode("gb18030")
        self.assertIsNotNone(decoding.first_private_use(text))
        self.assertIsNone(decoding.first_private_use(self.TEXT))

    def test_a_text_no_encoding_fits_names_each_with_an_offset(self):
        data = b"ok\n" * 3 + b"\xff\xff\xff\n"
        with self.assertRaises(decoding.DecodingError) as caught:
            decoding.choose_encoding(stream_of(data))
        message = str(caught.exception)
        for part in ("UTF-8 (bad byte at offset 9)", "GB18030 (bad byte at offset 9)", "Big5 (bad byte at offset 9)",
                     "--encoding"):
            self.assertIn(part, message)

    def test_utf16_without_a_mark_is_refused_by_its_nul_bytes(self):
        # Every byte of it may read as GB18030; its NUL characters give it away.
        data = "中文分词\n".encode("utf-16-le")
        data.decode("gb18030")
        with self.assertRaises(decoding.DecodingError) as caught:
            decoding.choose_encoding(stream_of(data))
        self.assertIn("GB18030 (bad byte at offset 9)", str(caught.exception))

    def test_a_given_encoding_is_used_and_checked(self):
        sjis = "日本語の文章です\n".encode("shift_jis")
        self.assertEqual(decoding.choose_encoding(stream_of(sjis), "Shift_JIS"), "shift_jis")
        self.assertEqual(decoding.choose_encoding(stream_of(b"abc"), "UTF-8"), "utf-8-sig")
        utf16 = "中文\n".encode("utf-16-le")  # no mark: only when named
        self.assertEqual(decoding.choose_encoding(stream_of(utf16), "utf-16-le"), "utf-16-le")
        with self.assertRaises(decoding.DecodingError):
            decoding.choose_encoding(stream_of(b"\xff\xfe\xfd"), "utf-8")
        with self.assertRaises(decoding.DecodingError) as caught:
            decoding.choose_encoding(stream_of(b"abc"), "no-such-codec")
        self.assertIn("unknown encoding", str(caught.exception))

    def test_an_offset_across_reading_chunks(self):
        data = b"a" * (decoding.CHUNK - 1) + "中".encode("utf-8") + b"\xff"
        self.assertEqual(decoding.first_unfit_offset(stream_of(data), "utf-8"), decoding.CHUNK + 2)

    def test_output_is_in_the_input_encoding_only_when_it_writes_ascii_as_itself(self):
        cases = [("utf-8-sig", "utf-8"), ("utf-8", "utf-8"), ("gb18030", "gb18030"), ("big5", "big5"),
                 ("shift_jis", "shift_jis"), ("utf-16", "utf-8"), ("utf-16-le", "utf-8"), ("utf-32", "utf-8"),
                 ("cp500", "utf-8")]  # cp500: an EBCDIC code page
        for encoding, written in cases:
            with self.subTest(encoding=encoding):
                self.assertEqual(decoding.output_encoding(encoding), written)


def codecs_bom_be():
    return b"\xfe\xff"


class Pieces(unittest.TestCase):
    def pieces(self, text, limit=10, block_bytes=7, encoding="utf-8"):
        return list(pieces.pieces_of(stream_of(text.encode(encoding)), encoding, limit, block_bytes))

    def test_short_lines_are_whole_with_their_own_ends(self):
        got = self.pieces("ab\r\ncd\nef\rgh", block_bytes=3)
        self.assertEqual([(p.text, p.end, p.break_end, p.ends_line) for p in got],
                         [("ab", "\r\n", "\r\n", True), ("cd", "\n", "\n", True), ("ef", "\r", "\r", True),
                          ("gh", "", "\r", True)])

    def test_a_cr_lf_split_between_blocks_is_one_line_end(self):
        for block_bytes in range(1, 8):
            with self.subTest(block_bytes=block_bytes):
                got = self.pieces("abc\r\ndef\r\n", block_bytes=block_bytes)
                self.assertEqual([(p.text, p.end) for p in got], [("abc", "\r\n"), ("def", "\r\n")])

    def test_cut_points(self):
        cases = [
            ("一二三。四五六七八九十", 4),     # after the sentence end
            ("abc!de?fghijk", 7),             # the last of several
            ("3.14159265358", 10),            # "." does not end a sentence
            ("ab cd ef ghijk", 9),            # after the last blank
            ("abcdefghijklm", 10),            # nowhere better: at the limit
            ("…………………………………", 10),
            ("abcdefghij;k", 10),             # a mark just beyond the limit does not count
        ]
        for text, cut in cases:
            with self.subTest(text=text):
                self.assertEqual(pieces.cut_point(text, 10), cut)

    def test_a_long_line_is_cut_into_pieces_that_keep_every_character(self):
        line = "我来到北京。清华大学很好 ok and more words here without marks"
        got = self.pieces("x\n" + line + "\r\nshort\n", limit=10)
        self.assertEqual(got[0], pieces.Piece("x", "\n", "\n", True))
        inside = got[1:-1]
        self.assertEqual("".join(p.text for p in inside), line)
        self.assertTrue(all(len(p.text) <= 10 for p in inside))
        self.assertEqual(inside[0].text, "我来到北京。")
        # Breaks inside a long line take the line end before it.
        self.assertEqual({p.break_end for p in inside}, {"\n"})
        self.assertEqual([p.ends_line for p in inside], [False] * (len(inside) - 1) + [True])
        self.assertEqual(inside[-1].end, "\r\n")
        self.assertEqual(got[-1], pieces.Piece("short", "\n", "\n", True))

    def test_a_line_of_exactly_the_limit_is_whole(self):
        got = self.pieces("a" * 10 + "\n" + "b" * 11 + "\n", limit=10)
        self.assertEqual([(p.text, p.ends_line) for p in got], [("a" * 10, True), ("b" * 10, False), ("b", True)])

    def test_bytes_read_are_told(self):
        told = []
        data = "中文\n".encode("utf-8") * 100
        list(pieces.pieces_of(stream_of(data), "utf-8", 10, 64, told.append))
        self.assertEqual(sum(told), len(data))


class Characters(unittest.TestCase):
    def test_a_long_run_of_letters_is_one_token(self):
        # Built by slicing, not by adding a character at a time.
        run = "a" * 200_000
        self.assertEqual(characters.character_tokens(run + "中" + run), [run, "中", run])

    def test_kinds_come_from_the_shared_table(self):
        cases = [("中", characters.CJK), ("\u0301", characters.MARK), ("a", characters.LETTER_OR_DIGIT),
                 ("٣", characters.LETTER_OR_DIGIT), ("，", characters.OTHER), ("\u3000", characters.SPACE),
                 ("\U00031350", characters.CJK), ("ー", characters.CJK), ("\uff21", characters.LETTER_OR_DIGIT)]
        for ch, kind in cases:
            with self.subTest(ch=ch):
                self.assertEqual(characters.kind_of(ch), kind)


class Fitting(unittest.TestCase):
    class Piece:
        def __init__(self, text, end="\n", break_end="\n", ends_line=True):
            self.text, self.end, self.break_end, self.ends_line = text, end, break_end, ends_line

    def test_pieces_of_one_line_are_broken_between_them(self):
        spans = characters.character_spans
        got = fitting.segment_pieces([(self.Piece("ab 中", "", "\r\n", False), None),
                                      (self.Piece("cd", "\n", "\r\n", True), None)], spans, "utf-8")
        self.assertEqual(got.data, "ab 中\r\ncd\n".encode("utf-8"))
        self.assertEqual((got.breaks, got.token_cuts), (1, 0))

    def test_tokens_cut_in_another_text_of_as_many_characters(self):
        spans = words_of_two
        original = self.Piece("甲乙丙丁")
        self.assertEqual(fitting.segment_pieces([(original, "abcd")], spans, "utf-8").data,
                         "甲乙 丙丁\n".encode("utf-8"))
        # A conversion that changed the number of characters is not used.
        self.assertEqual(fitting.segment_pieces([(original, "abcde")], spans, "utf-8").data,
                         "甲乙 丙丁\n".encode("utf-8"))
        self.assertEqual(fitting.segment_pieces([(self.Piece("甲乙丙"), "abcd")], spans, "utf-8").data,
                         "甲乙 丙\n".encode("utf-8"))

    def test_lines_fit_the_limit(self):
        lines, cuts = fitting.fitted_lines(["ab", "cd", "efghij", "k"], "utf-8", 5)
        self.assertEqual((lines, cuts), ([b"ab cd", b"efghi", b"j k"], 1))


def words_of_two(text):
    return [(start, min(start + 2, len(text))) for start in range(0, len(text), 2)]


class Output(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.work.name, "TEXT.txt")
        with open(self.path, "wb") as f:
            f.write(b"earlier\n")

    def tearDown(self):
        self.work.cleanup()

    def entries(self):
        return sorted(os.listdir(self.work.name))

    def test_written_whole_and_renamed_into_place_with_the_umask_applied(self):
        old_mask = os.umask(0o027)
        try:
            with output.OutputFile(self.path) as out:
                out.write(b"new\n")
                self.assertEqual(len(self.entries()), 2)  # the temporary beside it
                with open(self.path, "rb") as f:
                    self.assertEqual(f.read(), b"earlier\n")
        finally:
            os.umask(old_mask)
        with open(self.path, "rb") as f:
            self.assertEqual(f.read(), b"new\n")
        self.assertEqual(self.entries(), ["TEXT.txt"])
        self.assertEqual(stat.S_IMODE(os.stat(self.path).st_mode), 0o640)

    def test_a_failure_leaves_the_earlier_output_and_no_temporary(self):
        for failure in (MemoryError, OSError, UnicodeDecodeError("x", b"", 0, 1, "bad")):
            with self.subTest(failure=failure):
                with self.assertRaises(type(failure) if not isinstance(failure, type) else failure):
                    with output.OutputFile(self.path) as out:
                        out.write(b"half")
                        raise failure
                with open(self.path, "rb") as f:
                    self.assertEqual(f.read(), b"earlier\n")
                self.assertEqual(self.entries(), ["TEXT.txt"])

    def test_a_symbolic_link_is_replaced_and_its_target_kept(self):
        target = os.path.join(self.work.name, "target.txt")
        os.rename(self.path, target)
        os.symlink(target, self.path)
        with output.OutputFile(self.path) as out:
            out.write(b"new\n")
        self.assertFalse(os.path.islink(self.path))
        with open(target, "rb") as f:
            self.assertEqual(f.read(), b"earlier\n")

    def test_a_failure_in_the_middle_of_a_run_keeps_the_earlier_output(self):
        source = os.path.join(self.work.name, "raw.txt")
        with open(source, "wb") as f:
            f.write("中文\n".encode("utf-8") * 1000)
        calls = []

        def failing_spans(text):
            calls.append(text)
            if len(calls) > 500:
                raise MemoryError()
            return characters.character_spans(text)

        with self.assertRaises(MemoryError):
            with open(source, "rb") as stream, output.OutputFile(self.path) as out:
                parallel.BLOCK_PIECES, saved = 10, parallel.BLOCK_PIECES
                try:
                    cli.segment_stream(stream, out, "utf-8", failing_spans)
                finally:
                    parallel.BLOCK_PIECES = saved
        with open(self.path, "rb") as f:
            self.assertEqual(f.read(), b"earlier\n")
        self.assertEqual(self.entries(), ["TEXT.txt", "raw.txt"])


class Dictionary(unittest.TestCase):
    def read(self, data):
        with tempfile.NamedTemporaryFile(suffix=".txt", delete=False) as f:
            f.write(data)
        try:
            return words.read_dictionary(f.name)
        finally:
            os.unlink(f.name)

    def test_entries(self):
        data = "\ufeff林佳龙 5 nr\n石墨烯\n\n云计算 3\n创新办 i\n".encode("utf-8")
        self.assertEqual(self.read(data), [("林佳龙", 5, "nr"), ("石墨烯", None, None), ("云计算", 3, None),
                                           ("创新办", None, "i")])

    def test_a_bad_line_is_named(self):
        cases = [("好词\n坏 词 5 x\n", ":2:"), ("词 5 nr extra\n", ":1:"), ("词 nr 5\n", ":1:")]
        for text, where in cases:
            with self.subTest(text=text):
                with self.assertRaises(words.DictionaryError) as caught:
                    self.read(text.encode("utf-8"))
                self.assertIn(where, str(caught.exception))
        with self.assertRaises(words.DictionaryError) as caught:
            self.read("好\n".encode("utf-8") + "词\n".encode("gb18030"))
        self.assertIn(":2: not UTF-8", str(caught.exception))


class Traditional(unittest.TestCase):
    PIECES = [pieces.Piece(f"臺灣語言{n}", "\n", "\n", True) for n in range(2000)]

    def test_each_piece_comes_back_with_its_conversion_in_order(self):
        got = list(traditional.converted_pieces(iter(self.PIECES)))
        self.assertEqual([piece for piece, _ in got], self.PIECES)
        self.assertEqual([text for _, text in got], [f"台湾语言{n}" for n in range(2000)])

    def test_a_converter_that_fails_is_said(self):
        self.assertEqual([text for _, text in traditional.converted_pieces(iter(self.PIECES[:3]), ("cat",))],
                         [piece.text for piece in self.PIECES[:3]])
        with self.assertRaises(traditional.ConverterFailed):
            list(traditional.converted_pieces(iter(self.PIECES[:3]), ("false",)))


class Blocks(unittest.TestCase):
    def test_blocks_keep_every_pair_in_order(self):
        pairs = [(pieces.Piece("x" * n, "\n", "\n", True), None) for n in range(1, 50)]
        blocks = list(parallel.blocks_of(iter(pairs), characters=100, pieces=7))
        self.assertEqual([pair for block in blocks for pair in block], pairs)
        self.assertTrue(all(len(block) <= 7 for block in blocks))

    def test_several_processes_give_the_same_bytes_as_one(self):
        text = ("我来到北京清华大学。" * 30 + "\n") * 200 + "末行"
        def run(jobs):
            stream = stream_of(text.encode("utf-8"))
            out = io.BytesIO()
            parallel.BLOCK_CHARACTERS, saved = 1000, parallel.BLOCK_CHARACTERS
            try:
                cli.segment_stream(stream, out, "utf-8", characters.character_spans, jobs)
            finally:
                parallel.BLOCK_CHARACTERS = saved
            return out.getvalue()
        self.assertEqual(run(3), run(1))
        self.assertGreater(len(run(1)), 0)


class FakeTerminal(io.StringIO):
    def __init__(self, terminal):
        super().__init__()
        self.terminal = terminal

    def isatty(self):
        return self.terminal


class Progress(unittest.TestCase):
    def test_shown_in_place_on_a_terminal_for_a_large_input_and_erased(self):
        now = [0.0]
        terminal = FakeTerminal(True)
        shown = progress.Progress(20_000_000, terminal, clock=lambda: now[0])
        for _ in range(4):
            now[0] += 1.0
            shown.advance(5_000_000)
        shown.finish()
        text = terminal.getvalue()
        self.assertIn("25.0% of 20.0 MB, 5.0 MB/s", text)
        self.assertIn("100.0%", text)
        self.assertNotIn("\n", text)
        self.assertTrue(text.endswith("\r\x1b[K"))

    def test_updates_are_spaced(self):
        terminal = FakeTerminal(True)
        shown = progress.Progress(20_000_000, terminal, clock=lambda: 1.0)
        for _ in range(100):
            shown.advance(1000)
        self.assertEqual(terminal.getvalue().count("\r\x1b[K"), 1)

    def test_nothing_off_a_terminal_or_for_a_small_input(self):
        for terminal, size in ((FakeTerminal(False), 20_000_000), (FakeTerminal(True), 10_000_000)):
            with self.subTest(terminal=terminal.terminal, size=size):
                shown = progress.Progress(size, terminal, clock=lambda: 5.0)
                shown.advance(size)
                shown.finish()
                self.assertEqual(terminal.getvalue(), "")


if __name__ == "__main__":
    unittest.main()

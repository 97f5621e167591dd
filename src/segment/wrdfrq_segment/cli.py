"""The command line of wrdfrq-segment: options, the order of work, and a
one-line message with the status the manual page gives for every failure."""

import argparse
import io
import os
import sys
import tempfile

from . import decoding, fitting, output, parallel, pieces, progress, traditional, words
from .characters import character_spans

PROGRAM = "wrdfrq-segment"

EXIT_OK = 0
EXIT_WRITE_FAILED = 1   # also: out of memory
EXIT_BAD_INPUT = 2
EXIT_INTERRUPTED = 130

SPOOL_CHUNK = 1 << 20

USAGE = f"""\
usage: {PROGRAM} [--chars] [--dict FILE] [--traditional] [--encoding NAME]
                      [--jobs N] [INPUT [OUTPUT]]

Cuts raw Chinese text into words separated by single blanks, for wrdfrq.
Reads INPUT (standard input when absent or -) and writes OUTPUT (standard
output when absent or -). The text is read as UTF-16 when it starts with
that byte-order mark, else as UTF-8 (a leading byte-order mark dropped),
else as GB18030, else as Big5, and written in the same encoding (UTF-16 and
encodings that do not write ASCII as itself: in UTF-8); line ends are kept.
A line longer than {fitting.LINE_LIMIT} bytes is broken at a blank, so that
wrdfrq counts every word.

  --chars           one token per CJK character (for a character frequency
                    list); runs of other letters and digits stay whole;
                    needs no jieba
  --dict FILE       a user dictionary in jieba's format (word [frequency]
                    [tag], one a line, UTF-8): its words are never split
  --traditional     cut traditional characters as their simplified forms
                    (OpenCC, package opencc) and write them as they were
  --encoding NAME   the input's encoding (any Python codec name)
  --jobs N          segment in N processes (default 1)
  --help            show this and exit
  --version         show the version and exit

Words come from jieba (package python3-jieba) in its accurate mode.
"""


class UsageError(Exception):
    pass


class Failure(Exception):
    """Ends the run with a one-line message and a status."""

    def __init__(self, message, status):
        super().__init__(message)
        self.status = status


class ArgumentParser(argparse.ArgumentParser):
    def error(self, message):
        raise UsageError(message)


def positive_count(text):
    try:
        value = int(text)
    except ValueError:
        value = 0
    if value < 1:
        raise argparse.ArgumentTypeError(f"not a number of processes (1 or more): {text!r}")
    return value


def parse_arguments(argv):
    parser = ArgumentParser(prog=PROGRAM, add_help=False, allow_abbrev=False)
    parser.add_argument("--chars", action="store_true")
    parser.add_argument("--dict", metavar="FILE")
    parser.add_argument("--traditional", action="store_true")
    parser.add_argument("--encoding", metavar="NAME")
    parser.add_argument("--jobs", type=positive_count, default=1)
    parser.add_argument("--help", action="store_true")
    parser.add_argument("--version", action="store_true")
    parser.add_argument("input", nargs="?", default="-")
    parser.add_argument("output", nargs="?", default="-")
    args = parser.parse_args(argv)
    if args.chars and args.dict is not None:
        raise UsageError("--dict is for words: it does nothing with --chars")
    return args


def say(message):
    print(f"{PROGRAM}: {message}", file=sys.stderr, flush=True)


def open_input(name):
    """A seekable binary stream of the input: the file itself, or standard
    input spooled to a temporary file so that it can be read more than
    once."""
    if name != "-":
        return open(name, "rb")
    spool = tempfile.TemporaryFile()
    while True:
        chunk = sys.stdin.buffer.read(SPOOL_CHUNK)
        if not chunk:
            break
        spool.write(chunk)
    spool.seek(0)
    return spool


def same_file(input_name, output_name):
    if input_name == "-" or output_name == "-":
        return False
    try:
        return os.path.samefile(input_name, output_name)
    except OSError:
        return False


def stream_size(stream):
    try:
        return os.fstat(stream.fileno()).st_size
    except (OSError, io.UnsupportedOperation):
        return 0


def tokenizer(args):
    """The function giving the (start, end) of each token of a text."""
    if args.chars:
        return character_spans
    entries = ()
    if args.dict is not None:
        try:
            entries = words.read_dictionary(args.dict)
        except words.DictionaryError as error:
            raise Failure(str(error), EXIT_BAD_INPUT) from None
    try:
        return words.load_jieba(entries)
    except words.JiebaMissing:
        raise Failure("the word segmenter jieba is missing: install the package python3-jieba "
                      "(--chars works without it)", EXIT_BAD_INPUT) from None


class Tally:
    def __init__(self):
        self.breaks = 0
        self.token_cuts = 0


def segment_stream(stream, writer, encoding, spans_of, jobs=1, convert=False, on_read=None):
    """Reads the text of the binary stream in `encoding` and writes its
    segmented form to `writer`; returns the breaks made in long lines."""
    out_encoding = decoding.output_encoding(encoding)
    tally = Tally()
    stream.seek(0)
    source = pieces.pieces_of(stream, encoding, on_read=on_read)
    pairs = traditional.converted_pieces(source) if convert else ((piece, None) for piece in source)
    for result in parallel.segmented_blocks(pairs, spans_of, out_encoding, jobs):
        writer.write(result.data)
        tally.breaks += result.breaks
        tally.token_cuts += result.token_cuts
    return tally


def report_breaks(tally):
    if not tally.breaks:
        return
    where = ("at a blank" if not tally.token_cuts
             else f"at a blank ({tally.token_cuts} inside a token longer than that)")
    say(f"{tally.breaks} {'break' if tally.breaks == 1 else 'breaks'} made in lines longer than "
        f"{fitting.LINE_LIMIT} bytes, {where}, so that wrdfrq reads every word")


def check_before_reading(args):
    """What can be refused before the input is opened."""
    if same_file(args.input, args.output):
        raise Failure(f"{args.input}: the output would overwrite the input", EXIT_BAD_INPUT)
    if args.encoding is not None:
        try:
            decoding.canonical_name(args.encoding)
        except decoding.DecodingError as error:
            raise Failure(str(error), EXIT_BAD_INPUT) from None
    if args.traditional and not traditional.available():
        raise Failure("the converter OpenCC is missing: install the package opencc "
                      "(--traditional needs its command opencc)", EXIT_BAD_INPUT)


def detect_encoding(stream, args, input_label):
    """The input's encoding; said on standard error when the output is
    written in another one."""
    try:
        encoding = decoding.choose_encoding(stream, args.encoding)
    except decoding.DecodingError as error:
        raise Failure(f"{input_label} {error}", EXIT_BAD_INPUT) from None
    except OSError as error:
        raise Failure(f"{input_label}: {error.strerror}", EXIT_BAD_INPUT) from None
    if decoding.output_encoding(encoding) == "utf-8" and encoding not in (decoding.UTF8_SIG, "utf-8"):
        say(f"{input_label} is in {encoding}, which does not write the blank as one byte: written in UTF-8")
    return encoding


def write_segmented(stream, encoding, spans_of, args, input_label):
    """The segmented text to standard output or through a temporary file
    to OUTPUT, with progress; the breaks made."""
    output_label = "standard output" if args.output == "-" else args.output
    shown = progress.Progress(stream_size(stream), sys.stderr)
    try:
        if args.output == "-":
            tally = segment_stream(stream, sys.stdout.buffer, encoding, spans_of, args.jobs, args.traditional,
                                   shown.advance)
            sys.stdout.buffer.flush()
            return tally
        with output.OutputFile(args.output) as writer:
            return segment_stream(stream, writer, encoding, spans_of, args.jobs, args.traditional, shown.advance)
    except traditional.ConverterFailed as error:
        raise Failure(str(error), EXIT_BAD_INPUT) from None
    except UnicodeDecodeError as error:
        raise Failure(f"{input_label}: a byte {encoding} cannot read ({error.reason})", EXIT_BAD_INPUT) from None
    except OSError as error:
        if isinstance(error, BrokenPipeError) and args.output == "-":
            raise
        raise Failure(f"{output_label}: {error.strerror or error}", EXIT_WRITE_FAILED) from None
    finally:
        shown.finish()


def run_segmentation(args):
    """The work of a run whose options are good; Failure on any failure."""
    check_before_reading(args)
    spans_of = tokenizer(args)
    input_label = "standard input" if args.input == "-" else args.input
    try:
        stream = open_input(args.input)
    except OSError as error:
        raise Failure(f"{input_label}: {error.strerror}", EXIT_BAD_INPUT) from None
    with stream:
        encoding = detect_encoding(stream, args, input_label)
        tally = write_segmented(stream, encoding, spans_of, args, input_label)
    report_breaks(tally)


def main(argv, version):
    try:
        args = parse_arguments(argv)
    except UsageError as error:
        sys.stderr.write(USAGE)
        say(str(error))
        return EXIT_BAD_INPUT
    if args.help:
        sys.stdout.write(USAGE)
        return EXIT_OK
    if args.version:
        print(f"{PROGRAM} {version}")
        return EXIT_OK
    try:
        run_segmentation(args)
    except Failure as failure:
        say(str(failure))
        return failure.status
    except MemoryError:
        say("out of memory")
        return EXIT_WRITE_FAILED
    except BrokenPipeError:
        # The reader went away (head, less); nothing more to say.
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
        return EXIT_WRITE_FAILED
    except KeyboardInterrupt:
        return EXIT_INTERRUPTED
    return EXIT_OK

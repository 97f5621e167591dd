"""The text read in bounded blocks and handed on in pieces: a line whole
when it has at most PIECE_LIMIT characters, else cut into pieces of at most
that many, so that no line is ever held whole and the cut of each piece
costs time in proportion to its length."""

import codecs
import re
from typing import NamedTuple

PIECE_LIMIT = 100_000
BLOCK_BYTES = 1 << 20
# The line end of a break before any line end has been read: the counting
# program's own.
DEFAULT_LINE_END = "\r\n"

# Where a long line is best cut: after the end of a sentence. Not ".", which
# would cut 3.14.
SENTENCE_ENDS = ("。", "！", "？", "；", "…", "!", "?", ";")
LINE_END = re.compile(r"\r\n|\r|\n")
BLANK = re.compile(r"\s")


class Piece(NamedTuple):
    text: str        # without its line end
    end: str         # the line end after it; "" inside a line and after a last line without one
    break_end: str   # the line end of a break made in the piece's output
    ends_line: bool  # the last piece of its line


def cut_point(text, limit=PIECE_LIMIT):
    """How many characters of `text` (longer than `limit`) go into the
    piece: up to the last sentence end among the first `limit`, else up to
    and with the last blank among them, else `limit`."""
    window = text[:limit]
    after_mark = max(window.rfind(mark) for mark in SENTENCE_ENDS) + 1
    if after_mark > 0:
        return after_mark
    blank = BLANK.search(window[::-1])
    if blank:
        return len(window) - blank.start()
    return limit


def pieces_of(stream, encoding, limit=PIECE_LIMIT, block_bytes=BLOCK_BYTES, on_read=None):
    """The pieces of the text of a binary stream, in order. `on_read(n)` is
    told of every n bytes read."""
    decoder = codecs.getincrementaldecoder(encoding)()
    buffer, pos = "", 0
    last_end = DEFAULT_LINE_END
    inside_line = False  # a piece of the current line has gone
    at_end = False
    while True:
        found = LINE_END.search(buffer, pos, pos + limit + 2)
        if found and found.group() == "\r" and found.end() == len(buffer) and not at_end:
            found = None  # its LF may be in the next block
        if found and found.start() - pos <= limit:
            end = found.group()
            yield Piece(buffer[pos:found.start()], end, last_end if inside_line else end, True)
            last_end, inside_line, pos = end, False, found.end()
            continue
        if len(buffer) - pos <= limit:
            if not at_end:
                chunk = stream.read(block_bytes)
                buffer = buffer[pos:] + decoder.decode(chunk, final=not chunk)
                pos = 0
                at_end = not chunk
                if chunk and on_read:
                    on_read(len(chunk))
                continue
            if pos < len(buffer) or inside_line:
                yield Piece(buffer[pos:], "", last_end, True)
            return
        cut = cut_point(buffer[pos:pos + limit + 1], limit)
        yield Piece(buffer[pos:pos + cut], "", last_end, False)
        inside_line, pos = True, pos + cut

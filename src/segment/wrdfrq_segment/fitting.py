"""The tokens of a piece joined by blanks into lines that wrdfrq reads
whole."""

# The part of a line the counting reads, in bytes; a longer output line is
# broken so that no word falls beyond it.
LINE_LIMIT = 3589


def cut_point(token, encoding, limit):
    """The most characters of the token that fit in `limit` bytes (at least
    one)."""
    size = 0
    for index, ch in enumerate(token):
        size += len(ch.encode(encoding))
        if size > limit:
            return max(index, 1)
    return len(token)


def fitted_lines(tokens, encoding, limit=LINE_LIMIT):
    """The tokens joined by blanks into lines of at most `limit` bytes, each
    line broken at the last blank that keeps it within the limit. A token
    longer than the limit by itself is broken between characters. Returns
    the lines as bytes and the number of such cuts inside a token."""
    whole = " ".join(tokens).encode(encoding)
    if len(whole) <= limit:
        return [whole], 0
    lines = []
    token_cuts = 0
    current = bytearray()
    for token in tokens:
        data = token.encode(encoding)
        if current and len(current) + 1 + len(data) <= limit:
            current += b" "
            current += data
            continue
        if current:
            lines.append(bytes(current))
            current = bytearray()
        while len(data) > limit:
            cut = cut_point(token, encoding, limit)
            lines.append(token[:cut].encode(encoding))
            token = token[cut:]
            token_cuts += 1
            data = token.encode(encoding)
        current += data
    lines.append(bytes(current))
    return lines, token_cuts


class Segmented:
    """What the pieces gave: their output bytes and the breaks made."""

    __slots__ = ("data", "breaks", "token_cuts")

    def __init__(self, data=b"", breaks=0, token_cuts=0):
        self.data, self.breaks, self.token_cuts = data, breaks, token_cuts


def segment_pieces(pieces, spans_of, encoding, limit=LINE_LIMIT):
    """The output of a run of (piece, text to cut or None) pairs. The text
    to cut is the piece's own unless another of as many characters is given
    (its simplified form): the tokens are then cut where that text's are,
    and written in the piece's own characters. A piece that ends no line is
    followed by a break."""
    out = []
    breaks = token_cuts = 0
    for piece, cut_text in pieces:
        text = piece.text
        if cut_text is None or len(cut_text) != len(text):
            cut_text = text
        tokens = [text[start:end] for start, end in spans_of(cut_text)]
        lines, cuts = fitted_lines(tokens, encoding, limit)
        break_end = piece.break_end.encode(encoding)
        breaks += len(lines) - 1
        token_cuts += cuts
        out.append(break_end.join(lines))
        if piece.ends_line:
            out.append(piece.end.encode(encoding))
        elif tokens:
            out.append(break_end)
            breaks += 1
    return Segmented(b"".join(out), breaks, token_cuts)

"""Which encoding a text is in, and which one its segmented form is written
in."""

import codecs

CHUNK = 1 << 20

UTF8_SIG = "utf-8-sig"  # drops a leading byte-order mark
UTF16 = "utf-16"        # reads the byte-order mark and drops it
GB18030 = "gb18030"
BIG5 = "big5"

UTF16_MARKS = (codecs.BOM_UTF16_LE, codecs.BOM_UTF16_BE)


class DecodingError(Exception):
    """The text is in none of the encodings tried; the message says why."""


def canonical_name(name):
    """The codec's own name for `name`; DecodingError when Python knows no
    such encoding."""
    try:
        return codecs.lookup(name).name
    except LookupError:
        raise DecodingError(f"unknown encoding {name!r}") from None


def is_private_use(code_point):
    return 0xE000 <= code_point <= 0xF8FF or 0xF0000 <= code_point <= 0xFFFFD or 0x100000 <= code_point <= 0x10FFFD


def first_private_use(text):
    """The index of the first private-use character of the text, or None."""
    for index, ch in enumerate(text):
        if ch >= "\ue000" and is_private_use(ord(ch)):
            return index
    return None


def first_nul(text):
    """The index of the first U+0000, or None: no raw text holds one, but
    UTF-16 and UTF-32 without a byte-order mark do, read in another
    encoding."""
    at = text.find("\0")
    return at if at >= 0 else None


def first_nul_or_private_use(text):
    found = [at for at in (first_nul(text), first_private_use(text)) if at is not None]
    return min(found) if found else None


def first_unfit_offset(stream, encoding, first_refused=None):
    """The byte offset of the first byte the encoding cannot read (or of the
    first character `first_refused` finds in what it reads), or None when
    the whole stream reads."""
    stream.seek(0)
    decoder = codecs.getincrementaldecoder(encoding)()
    offset = 0
    while True:
        chunk = stream.read(CHUNK)
        held_before = len(decoder.getstate()[0])
        try:
            text = decoder.decode(chunk, final=not chunk)
        except UnicodeDecodeError as error:
            # The decoder may hold back the first bytes of a character from
            # the chunk before; error.start counts in what it was given.
            held = len(error.object) - len(chunk)
            return offset - held + error.start
        if first_refused and text:
            at = first_refused(text)
            if at is not None:
                return offset - held_before + len(text[:at].encode(encoding))
        if not chunk:
            return None
        offset += len(chunk)


def starts_with_utf16_mark(stream):
    stream.seek(0)
    return stream.read(2) in UTF16_MARKS


def choose_encoding(stream, given=None):
    """The encoding to read the seekable binary stream with. With `given`,
    that encoding (DecodingError when it does not read the whole text);
    else a UTF-16 byte-order mark means UTF-16, then UTF-8 (a leading mark
    dropped), then GB18030 unless it yields private-use characters (what
    Big5 read as GB18030 gives), then Big5; none of them when it yields a
    NUL character (what UTF-16 without a mark gives)."""
    if given is not None:
        encoding = canonical_name(given)
        if encoding == "utf-8":
            encoding = UTF8_SIG
        bad = first_unfit_offset(stream, encoding)
        if bad is not None:
            raise DecodingError(f"is not {given} (bad byte at offset {bad})")
        return encoding
    if starts_with_utf16_mark(stream) and first_unfit_offset(stream, UTF16) is None:
        return UTF16
    tried = []
    for encoding, label, first_refused in ((UTF8_SIG, "UTF-8", first_nul), (GB18030, "GB18030", first_nul_or_private_use),
                                           (BIG5, "Big5", first_nul)):
        bad = first_unfit_offset(stream, encoding, first_refused)
        if bad is None:
            return encoding
        tried.append(f"{label} (bad byte at offset {bad})")
    raise DecodingError("is neither " + ", nor ".join(tried) +
                        "; name its encoding with --encoding")


ASCII = bytes(range(128))


def writes_ascii_as_itself(encoding):
    """True when the encoding writes every ASCII character (the blank among
    them) as its own single byte, with no byte-order mark: what wrdfrq
    needs to find the blanks between words."""
    try:
        return ASCII.decode("ascii").encode(encoding) == ASCII
    except (UnicodeError, LookupError):
        return False


def output_encoding(encoding):
    """The input's encoding when it writes ASCII as itself, else UTF-8."""
    if encoding == UTF8_SIG:
        return "utf-8"
    return encoding if writes_ascii_as_itself(encoding) else "utf-8"

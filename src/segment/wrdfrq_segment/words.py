"""The word mode: jieba (Debian's python3-jieba) in its accurate mode, with
an optional user dictionary in jieba's format."""

import logging
import os
import re

_WHITESPACE = re.compile(r"\s")
_NOT_WHITESPACE = re.compile(r"\S+")
_TAG = re.compile(r"[A-Za-z_]+")


class JiebaMissing(Exception):
    pass


class DictionaryError(Exception):
    """A line of the user dictionary that is not an entry; the message names
    it."""


def read_dictionary(path):
    """The entries (word, frequency or None, tag or None) of a user
    dictionary: one a line, word, optional frequency, optional part-of-speech
    tag, separated by blanks, in UTF-8 (a leading byte-order mark dropped);
    blank lines skipped."""
    entries = []
    try:
        with open(path, "rb") as source:
            data = source.read()
    except OSError as error:
        raise DictionaryError(f"{path}: {error.strerror}") from None
    try:
        text = data.decode("utf-8-sig")
    except UnicodeDecodeError as error:
        line = data[:error.start].count(b"\n") + 1
        raise DictionaryError(f"{path}:{line}: not UTF-8") from None
    for number, line in enumerate(text.splitlines(), 1):
        fields = line.split()
        if not fields:
            continue
        word, frequency, tag = fields[0], None, None
        rest = fields[1:]
        if rest and rest[0].isdigit() and rest[0].isascii():
            frequency = int(rest.pop(0))
        if rest and _TAG.fullmatch(rest[0]):
            tag = rest.pop(0)
        if rest:
            raise DictionaryError(f"{path}:{number}: not an entry (word, frequency, tag): {line.strip()[:60]!r}")
        entries.append((word, frequency, tag))
    return entries


def load_jieba(entries=()):
    """A function giving the (start, end) of each word of a text, from
    jieba in accurate mode with the user dictionary's entries added, its
    log silenced and its cache kept per user. JiebaMissing when jieba is
    not installed."""
    try:
        import jieba
    except ImportError:
        raise JiebaMissing() from None
    jieba.setLogLevel(logging.CRITICAL + 1)
    cache_home = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    cache_dir = os.path.join(cache_home, "wrdfrq")
    try:
        os.makedirs(cache_dir, exist_ok=True)
        jieba.dt.tmp_dir = cache_dir
    except OSError:
        pass  # jieba's own place, the temporary directory
    jieba.initialize()
    for word, frequency, tag in entries:
        jieba.add_word(word, frequency, tag)

    def word_spans(text):
        spans = []
        for token, start, end in jieba.tokenize(text, HMM=True):
            if not _WHITESPACE.search(token):
                spans.append((start, end))
            elif not token.isspace():
                spans.extend((start + m.start(), start + m.end()) for m in _NOT_WHITESPACE.finditer(token))
        return spans

    return word_spans

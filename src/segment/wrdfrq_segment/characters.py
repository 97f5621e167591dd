"""The character mode: one token per CJK character, runs of other letters
and digits whole, classified by the table of character classes the report
reads too (src/unicode)."""

import character_classes

# Kinds of character, each looked up once per distinct character.
SPACE, MARK, CJK, LETTER_OR_DIGIT, OTHER = range(5)
_kinds = {}


def kind_of(ch):
    kind = _kinds.get(ch)
    if kind is None:
        code_point = ord(ch)
        category = character_classes.general_category(code_point)
        if ch.isspace():
            kind = SPACE
        elif category[0] == "M":  # combining marks, variation selectors among them
            kind = MARK
        elif character_classes.is_cjk_character(code_point):
            kind = CJK
        elif category[0] in "LN":
            kind = LETTER_OR_DIGIT
        else:
            kind = OTHER
        _kinds[ch] = kind
    return kind


def character_spans(text):
    """(start, end) of each token: each CJK character with the marks that
    follow it; runs of other letters and digits (with their marks) whole;
    any other character alone, with its marks; whitespace dropped. A mark
    after whitespace or at the start stands alone."""
    spans = []
    start = None   # of the token being built
    run = False    # that token is a run of letters and digits
    for index, ch in enumerate(text):
        kind = kind_of(ch)
        if kind == MARK and start is not None:
            continue
        if kind == LETTER_OR_DIGIT and run:
            continue
        if start is not None:
            spans.append((start, index))
        if kind == SPACE:
            start, run = None, False
        else:
            start, run = index, kind == LETTER_OR_DIGIT
    if start is not None:
        spans.append((start, len(text)))
    return spans


def character_tokens(text):
    return [text[start:end] for start, end in character_spans(text)]

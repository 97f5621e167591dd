"""The pieces segmented in blocks, in this process or in N processes, the
results in the input's order: the same bytes either way, since every piece
is segmented on its own."""

import collections
import multiprocessing

from . import fitting

BLOCK_CHARACTERS = 256 * 1024
BLOCK_PIECES = 4096

# What a worker segments with, set before the workers are forked so that
# they share jieba's dictionary with this process.
_work = None


def blocks_of(pairs, characters=None, pieces=None):
    """The (piece, text to cut) pairs in lists of about `characters`
    characters (BLOCK_CHARACTERS) or `pieces` pieces (BLOCK_PIECES), at
    piece ends (line ends but in lines too long to hold)."""
    characters = characters or BLOCK_CHARACTERS
    pieces = pieces or BLOCK_PIECES
    block, size = [], 0
    for pair in pairs:
        block.append(pair)
        size += len(pair[0].text)
        if size >= characters or len(block) >= pieces:
            yield block
            block, size = [], 0
    if block:
        yield block


def _segment_block(block):
    spans_of, encoding = _work
    return fitting.segment_pieces(block, spans_of, encoding)


def segmented_blocks(pairs, spans_of, encoding, jobs=1):
    """The Segmented result of each block of the pairs, in order. With more
    than one job, at most two blocks per process are in flight, so that
    memory stays bounded whatever the input's length."""
    global _work
    _work = (spans_of, encoding)
    if jobs <= 1:
        for block in blocks_of(pairs):
            yield _segment_block(block)
        return
    pool = multiprocessing.get_context("fork").Pool(jobs)
    try:
        in_flight = collections.deque()
        for block in blocks_of(pairs):
            in_flight.append(pool.apply_async(_segment_block, (block,)))
            if len(in_flight) >= 2 * jobs:
                yield in_flight.popleft().get()
        while in_flight:
            yield in_flight.popleft().get()
        pool.close()
    finally:
        pool.terminate()
        pool.join()

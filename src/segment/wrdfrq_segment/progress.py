"""One line on standard error, updated in place, with the share of the
input done and the rate: only for an input of more than SHOWN_FROM bytes
and only when standard error is a terminal."""

import time

SHOWN_FROM = 10 * 1000 * 1000
EVERY_SECONDS = 0.25


class Progress:
    def __init__(self, total_bytes, stream, clock=time.monotonic, shown_from=SHOWN_FROM):
        self.total = total_bytes
        self.stream = stream
        self.clock = clock
        self.shown = total_bytes > shown_from and _is_terminal(stream)
        self.done = 0
        self.started = clock()
        self.last_shown = None

    def advance(self, count):
        self.done += count
        if not self.shown:
            return
        now = self.clock()
        if self.last_shown is not None and now - self.last_shown < EVERY_SECONDS:
            return
        self.last_shown = now
        elapsed = max(now - self.started, 1e-9)
        share = min(100.0, 100.0 * self.done / self.total)
        rate = self.done / elapsed / 1e6
        self.stream.write(f"\r\x1b[Kwrdfrq-segment: {share:5.1f}% of {self.total / 1e6:.1f} MB, {rate:.1f} MB/s")
        self.stream.flush()

    def finish(self):
        """Erases the line."""
        if self.shown and self.last_shown is not None:
            self.stream.write("\r\x1b[K")
            self.stream.flush()


def _is_terminal(stream):
    try:
        return stream.isatty()
    except (AttributeError, ValueError, OSError):
        return False

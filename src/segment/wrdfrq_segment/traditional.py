"""Traditional characters converted to simplified ones for the cut, by
OpenCC's command (Debian package opencc; Debian has no Python module of
it), run once per input as a pipe: each piece of text goes in as a line and
comes back converted."""

import collections
import shutil
import subprocess
import threading

COMMAND = ("opencc", "-c", "t2s.json")


class ConverterFailed(Exception):
    pass


def converted_pieces(pieces, command=COMMAND):
    """(piece, its text in simplified characters) for each piece, in order.
    A thread feeds the converter while this one reads what it gives back;
    OpenCC answers line by line, so only the pieces in the pipes are held.
    The caller has made sure the command is there (`available`)."""
    converter = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE)
    waiting = collections.deque()
    feeding_failed = []

    def feed():
        try:
            for piece in pieces:
                waiting.append(piece)
                converter.stdin.write(piece.text.encode("utf-8") + b"\n")
        except BrokenPipeError:
            pass  # the converter ended; its status says why
        except BaseException as error:  # handed to the reader below
            feeding_failed.append(error)
        finally:
            try:
                converter.stdin.close()
            except OSError:
                pass

    feeder = threading.Thread(target=feed, daemon=True)
    feeder.start()
    try:
        for line in converter.stdout:
            text = line.decode("utf-8", errors="replace")
            if text.endswith("\n"):
                text = text[:-1]
            yield waiting.popleft(), text
        feeder.join()
        if feeding_failed:
            raise feeding_failed[0]
        problem = converter.stderr.read().decode("utf-8", errors="replace").strip()
        if converter.wait() != 0 or waiting:
            first = problem.splitlines()[0] if problem else f"status {converter.returncode}"
            raise ConverterFailed(f"{' '.join(command)} failed: {first}")
    finally:
        if converter.poll() is None:
            converter.kill()
            converter.wait()
        converter.stdout.close()
        converter.stderr.close()


def available(command=COMMAND):
    return shutil.which(command[0]) is not None

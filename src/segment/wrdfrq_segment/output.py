"""The output written so that a failure loses nothing: into a temporary
file created exclusively beside OUTPUT, committed to the disk, then renamed
over OUTPUT. An OUTPUT that is a symbolic link is replaced by the new file,
its target left as it was."""

import os
import secrets

BUFFER_BYTES = 1 << 20


class OutputFile:
    """A context manager giving a binary stream; on a clean exit the data
    is committed and put in place (`commit`), on any exception the
    temporary file is removed and OUTPUT stays as it was."""

    def __init__(self, path):
        self.path = path
        self.temporary = None
        self.stream = None

    def __enter__(self):
        directory, name = os.path.split(os.path.abspath(self.path))
        for _ in range(100):
            candidate = os.path.join(directory, f".{name}.{secrets.token_hex(4)}.tmp")
            try:
                # 0666 less the umask, as any new file; never through a link.
                descriptor = os.open(candidate, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_CLOEXEC, 0o666)
            except FileExistsError:
                continue
            break
        else:
            raise FileExistsError(f"no free temporary name beside {self.path}")
        self.temporary = candidate
        self.stream = os.fdopen(descriptor, "wb", buffering=BUFFER_BYTES)
        return self.stream

    def commit(self):
        self.stream.flush()
        os.fsync(self.stream.fileno())
        self.stream.close()
        os.rename(self.temporary, self.path)
        self.temporary = None
        try:
            directory = os.open(os.path.dirname(os.path.abspath(self.path)), os.O_RDONLY | os.O_DIRECTORY)
        except OSError:
            return
        try:
            os.fsync(directory)
        except OSError:
            pass  # the rename is made; some file systems cannot sync a directory
        finally:
            os.close(directory)

    def __exit__(self, kind, value, traceback):
        try:
            if kind is None:
                self.commit()
        finally:
            if self.temporary is not None:
                try:
                    self.stream.close()
                except OSError:
                    pass
                try:
                    os.unlink(self.temporary)
                except OSError:
                    pass
                self.temporary = None
        return False

"""The input and output files of the Dask example scripts: an input that
cannot be read or an output that cannot be written ends the script with one
line naming it and exit status 2, before any work; an output is written
beside its path and takes its place only once complete, so that a failed
run leaves no output and an earlier one as it was."""
import contextlib
import errno
import os
import sys


def refuse(doing, path, reason):
    """Ends the script with one line naming `path` and exit status 2."""
    script = os.path.basename(sys.argv[0])
    print(f"{script}: cannot {doing} {path}: {reason}", file=sys.stderr)
    sys.exit(2)


def check_readable(path):
    """Ends the script as refuse() does when `path` cannot be read as a
    file."""
    try:
        with open(path, "rb") as text:
            text.read(1)
    except OSError as error:
        refuse("read", path, error.strerror or error)


def create_beside(path):
    """A new empty file in the folder of `path`, to be renamed to `path`
    once written, as (its path, its file opened for writing); ends the
    script as refuse() does when `path` could not be written: its folder
    missing or unwritable, or `path` a folder."""
    if os.path.isdir(path):
        refuse("write", path, os.strerror(errno.EISDIR))
    folder, name = os.path.split(os.path.abspath(path))
    temporary = os.path.join(folder, f".{name}.{os.getpid()}.tmp")
    try:
        # Made as open() makes a file, its mode from the umask.
        descriptor = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL,
                             0o666)
    except OSError as error:
        refuse("write", path, error.strerror or error)
    return temporary, os.fdopen(descriptor, "wb")


@contextlib.contextmanager
def outputs(*paths):
    """Creates a file beside each path first (create_beside), then yields
    them, open for writing, in the order of the paths; when the body ends
    normally, each takes the place of its path, else each is removed."""
    made = []
    try:
        for path in paths:
            made.append(create_beside(path))
        with contextlib.ExitStack() as files:
            opened = [files.enter_context(out) for _, out in made]
            yield opened
        for (temporary, _), path in zip(made, paths):
            os.replace(temporary, path)
    except BaseException:
        for temporary, out in made:
            out.close()
            with contextlib.suppress(OSError):
                os.unlink(temporary)
        raise

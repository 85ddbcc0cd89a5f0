"""Writing a generated data file: the whole content goes to a temporary file beside the target, which is then
renamed over it, so a failed run never leaves a half-written table behind."""

import os
import tempfile


def write_atomically(path, data):
    folder = os.path.dirname(path) or "."
    fd, tmp = tempfile.mkstemp(dir=folder, prefix="." + os.path.basename(path) + ".")
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
        os.chmod(tmp, 0o644)
        os.replace(tmp, path)
    except BaseException:
        if os.path.exists(tmp):
            os.unlink(tmp)
        raise


def write_database(path, fill, info):
    """An SQLite database written whole or not at all: `fill(db)` makes its tables in a temporary file beside
    `path`, the table MSysKarveloInfo records `info` (pairs of key and value: what it was generated from, by what),
    and the file is then renamed over `path`."""
    import sqlite3

    folder = os.path.dirname(os.path.abspath(path))
    os.makedirs(folder, exist_ok=True)
    fd, tmp = tempfile.mkstemp(prefix=os.path.basename(path) + ".", dir=folder)
    os.close(fd)
    try:
        db = sqlite3.connect(tmp)
        fill(db)
        db.execute("CREATE TABLE MSysKarveloInfo (Key TEXT NOT NULL PRIMARY KEY, Value TEXT)")
        db.executemany("INSERT INTO MSysKarveloInfo VALUES (?, ?)", info)
        db.commit()
        db.execute("VACUUM")
        db.close()
        os.chmod(tmp, 0o644)
        os.replace(tmp, path)
    except BaseException:
        if os.path.exists(tmp):
            os.unlink(tmp)
        raise

#!/usr/bin/env python3
"""Manifest of the installed tables: the size and SHA-256 of every table file of ConvDll.

    manifest.py --folder DIR [--out NAME] FILE...

Writes DIR/NAME (default manifest.txt) once every table is in place: a heading line that names this generator,
one line per FILE of DIR (name, size in bytes, SHA-256 in lower-case hex, separated by tabs, in byte order of
the names) and a closing line "# N files", so that a manifest cut short is seen as one. `glyphrecode
--check-data DIR` compares an install with it: a table with a changed byte still reads as a table, so a
damaged install would otherwise corrupt documents without a word.
"""

from __future__ import annotations

import argparse
import hashlib
import os
import sys

sys.dont_write_bytecode = True  # the build runs this from the source tree: leave no cache files in it
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "common"))

from generated import write_atomically  # noqa: E402

MANIFEST = "manifest.txt"


class ManifestError(Exception):
    pass


def entry(folder: str, name: str) -> str:
    if not name or name in (".", "..") or any(c in name for c in "/\t\n\r\0"):
        raise ManifestError(f"{name!r} is not a plain file name a manifest line can hold")
    path = os.path.join(folder, name)
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        raise ManifestError(f"{path}: {e.strerror}") from e
    return f"{name}\t{len(data)}\t{hashlib.sha256(data).hexdigest()}"


def text(folder: str, names: list[str], out: str = MANIFEST) -> str:
    names = sorted(set(names), key=lambda n: n.encode())
    if out in names:
        raise ManifestError(f"the manifest {out} cannot list itself")
    lines = ["# Generated from the table files of this folder by tools/tablec/manifest.py; do not edit.",
             "# file\tbytes\tsha256"]
    lines += [entry(folder, name) for name in names]
    lines.append(f"# {len(names)} files")
    return "\n".join(lines) + "\n"


def main(argv: list[str]) -> int:
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--folder", required=True, help="the table folder (ConvDll)")
    ap.add_argument("--out", default=MANIFEST, help=f"the manifest's name in the folder (default {MANIFEST})")
    ap.add_argument("files", nargs="+", help="the names of the table files it lists")
    args = ap.parse_args(argv)
    try:
        write_atomically(os.path.join(args.folder, args.out), text(args.folder, args.files, args.out).encode())
    except ManifestError as e:
        print(f"manifest: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

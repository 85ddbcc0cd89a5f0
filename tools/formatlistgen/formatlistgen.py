#!/usr/bin/env python3
"""Writes the document-format lists (format<type>.dll) from data/formatlists/formats.tsv.

Each list becomes one plain Windows-1252 text file with one format per line, "display,connect,description|
pattern,NN", as the format catalog reads it. The lists are checked first (no comma inside a field, no "|" in a
description, a pattern and two characters of item data on every line, the item data of an input format naming
an output list that exists, every text representable in Windows-1252); nothing is written while any line is
faulty. Each file is written to a temporary name and renamed into place. The files cannot carry a comment (every
line is a format), so their source and generator are named here and in data/formatlists/formats.tsv.
"""

import argparse
import os
import sys
import tempfile

INPUT_LISTS = ("IP", "WI")


class SourceError(Exception):
    pass


def read(path):
    lists = {}
    current = None
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            if line.startswith("[") and line.endswith("]"):
                current = line[1:-1]
                if not current or current in lists:
                    raise SourceError(f"{path}:{number}: list {current!r} is empty or given twice")
                lists[current] = []
                continue
            if current is None:
                raise SourceError(f"{path}:{number}: a format before the first [list] line")
            cells = line.split("\t")
            if len(cells) != 5:
                raise SourceError(f"{path}:{number}: {len(cells)} cells, expected 5")
            name, connect, description, pattern, item = cells
            for cell in cells:
                if "," in cell:
                    raise SourceError(f"{path}:{number}: {cell!r} holds a comma, which ends a field")
                if cell != cell.strip():
                    raise SourceError(f"{path}:{number}: {cell!r} has blanks around it")
                try:
                    cell.encode("cp1252")
                except UnicodeEncodeError:
                    raise SourceError(f"{path}:{number}: {cell!r} has a character outside Windows-1252")
            if not name:
                raise SourceError(f"{path}:{number}: no display name")
            if "|" in description or not description:
                raise SourceError(f"{path}:{number}: the description must be given and hold no '|'")
            if not pattern or "|" in pattern:
                raise SourceError(f"{path}:{number}: the pattern must be given and hold no '|'")
            if len(item) != 2 or not item.isdigit():
                raise SourceError(f"{path}:{number}: item data {item!r} is not two digits")
            lists[current].append((number, name, connect, description, pattern, item))
    for kind in INPUT_LISTS:
        if kind not in lists:
            raise SourceError(f"{path}: the input list {kind!r} is missing")
    for kind in INPUT_LISTS:
        for number, *_, item in lists[kind]:
            if item not in lists:
                raise SourceError(f"{path}:{number}: item data {item!r} names no output list")
    for kind, rows in lists.items():
        if not rows:
            raise SourceError(f"{path}: list {kind!r} has no format")
    return lists


def write(folder, kind, rows):
    target = os.path.join(folder, f"format{kind}.dll")
    text = "".join(f"{name},{connect},{description}|{pattern},{item}\n"
                   for _, name, connect, description, pattern, item in rows)
    fd, temporary = tempfile.mkstemp(prefix=f"format{kind}.dll.", dir=folder)
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(text.encode("cp1252"))
        os.chmod(temporary, 0o644)
        os.replace(temporary, target)
    except BaseException:
        if os.path.exists(temporary):
            os.unlink(temporary)
        raise


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True, help="data/formatlists/formats.tsv")
    parser.add_argument("--out", required=True, help="the folder to write format<type>.dll into")
    args = parser.parse_args()
    try:
        lists = read(args.source)
    except SourceError as e:
        print(f"formatlistgen: {e}", file=sys.stderr)
        return 1
    os.makedirs(args.out, exist_ok=True)
    for kind, rows in lists.items():
        write(args.out, kind, rows)
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Generates the ISCII family's table files of the engine from their readable sources in data/iscii/.

    isciigen.py SOURCE_DIR OUTPUT_DIR

Writes iscii.prv, fullchar.prv, halfchar.prv (from sl30_iscii.tsv), iscii7.prv and iscii2iscii7.prv (iscii7.tsv),
iscii83.prv (iscii83.tsv), fullchar83.prv (fullchar83.tsv), Sdiscii.prv (sdiscii.tsv) and fullchrs.prv
(fullchrs.tsv). Each file is written under a temporary name and renamed, so a failed run leaves no half file.

The files are binary-exact: line tables are rows of at most 9 bytes separated by LF (the engine reads one row per
line), byte tables are the member bytes themselves. Neither format has room for a heading line, so the generated
files do not name their source; data/iscii/README.md does.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "common"))
from generated import write_atomically  # noqa: E402

# Bytes a row can never hold: 0 ends a row, 10 is the line break, 13 before a line break folds into it, 26 ends a
# text file on the system the tables were first read on.
FORBIDDEN = {0, 10, 13, 26}


class SourceError(Exception):
    pass


def read_rows(path, columns):
    """The data rows of a TSV source: lists of `columns` fields (missing trailing fields are empty)."""
    rows = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            fields += [""] * (columns - len(fields))
            rows.append((number, fields[:columns]))
    return rows


def parse_bytes(text, where):
    out = []
    for part in text.split():
        try:
            value = int(part)
        except ValueError:
            raise SourceError(f"{where}: '{part}' is not a decimal byte")
        if not 0 <= value <= 255:
            raise SourceError(f"{where}: {value} is not a byte")
        out.append(value)
    return bytes(out)


def parse_key(text, where, lo, hi):
    try:
        value = int(text)
    except ValueError:
        raise SourceError(f"{where}: '{text}' is not a decimal byte")
    if not lo <= value <= hi:
        raise SourceError(f"{where}: {value} is outside {lo}-{hi}")
    return value


def check_row(row, where):
    if len(row) > 9:
        raise SourceError(f"{where}: a row holds at most 9 bytes, this one {len(row)}")
    bad = FORBIDDEN.intersection(row)
    if bad:
        raise SourceError(f"{where}: a row cannot hold the byte(s) {sorted(bad)}")


def line_table(rows):
    """Rows joined by LF; the last row is followed by nothing (a final LF would add an empty row)."""
    return b"\n".join(rows)


def byte_table(members, limit, where):
    data = bytes(sorted(set(members)))
    bad = FORBIDDEN.intersection(data)
    if bad:
        raise SourceError(f"{where}: a set cannot hold the byte(s) {sorted(bad)}")
    if len(data) > limit:
        raise SourceError(f"{where}: {len(data)} members, the engine reads at most {limit}")
    return data


def sl30_tables(src):
    path = os.path.join(src, "sl30_iscii.tsv")
    spelling = {}
    full, half = [], []
    for number, (key, iscii, sets, _text, _role) in read_rows(path, 5):
        where = f"{path}:{number}"
        b = parse_key(key, where, 1, 255)
        if b in spelling:
            raise SourceError(f"{where}: sl30 byte {b} is listed twice")
        spelling[b] = parse_bytes(iscii, where)
        check_row(spelling[b], where)
        kinds = set() if sets in ("", "-") else set(sets.split("+"))
        if not kinds <= {"full", "half"}:
            raise SourceError(f"{where}: sets must be full, half, full+half or -")
        if "full" in kinds:
            full.append(b)
        if "half" in kinds:
            if not spelling[b].endswith(b"\xe8"):
                raise SourceError(f"{where}: a half form's spelling must end with the halant 232")
            half.append(b)
    if spelling.get(169) != b"\xcf\xe8":
        raise SourceError(f"{path}: row 169 (the reph) must be 207 232")
    rows = []
    for b in range(256):
        if b in spelling:
            rows.append(spelling[b])
        elif 1 <= b <= 127 and b not in FORBIDDEN:
            rows.append(bytes([b]))
        else:
            rows.append(b"")
    return {
        "iscii.prv": line_table(rows),
        "fullchar.prv": byte_table(full, 150, path),
        "halfchar.prv": byte_table(half, 80, path),
    }


def iscii7_tables(src):
    path = os.path.join(src, "iscii7.tsv")
    spelling = {}
    letters = {}
    for number, (key, spelt, _text) in read_rows(path, 3):
        where = f"{path}:{number}"
        b = parse_key(key, where, 161, 255)
        if b in spelling:
            raise SourceError(f"{where}: ISCII byte {b} is listed twice")
        raw = spelt.encode("ascii")
        if not raw or any(c < 33 or c > 127 for c in raw):
            raise SourceError(f"{where}: a 7-bit spelling is one or more printable 7-bit characters")
        check_row(raw, where)
        spelling[b] = raw
        if len(raw) == 1 and raw[0] >= 65:
            if raw[0] in letters:
                raise SourceError(f"{where}: the letter '{spelt}' already stands for {letters[raw[0]]}")
            if raw[0] == ord("x"):
                raise SourceError(f"{where}: 'x' opens a run and cannot be a letter")
            letters[raw[0]] = b
    # iscii7.prv: byte k is the ISCII byte of 7-bit code 65 + k (codes 65-127); unnamed letters stand for themselves.
    table = bytes(letters.get(code, code) for code in range(65, 128))
    rows = [spelling.get(b, b"") for b in range(161, 256)]
    return {"iscii7.prv": table, "iscii2iscii7.prv": line_table(rows)}


def keyed_line_table(path, lo, hi):
    spelling = {}
    for number, (key, iscii, _note) in read_rows(path, 3):
        where = f"{path}:{number}"
        b = parse_key(key, where, lo, hi)
        if b in spelling:
            raise SourceError(f"{where}: byte {b} is listed twice")
        spelling[b] = parse_bytes(iscii, where)
        check_row(spelling[b], where)
    return line_table([spelling.get(b, b"") for b in range(lo, hi + 1)])


def set_table(path):
    members = []
    for number, (key, _text) in read_rows(path, 2):
        members.append(parse_key(key, f"{path}:{number}", 1, 255))
    return byte_table(members, 256, path)


def generate(src):
    files = {}
    files.update(sl30_tables(src))
    files.update(iscii7_tables(src))
    files["iscii83.prv"] = keyed_line_table(os.path.join(src, "iscii83.tsv"), 158, 255)
    files["fullchar83.prv"] = set_table(os.path.join(src, "fullchar83.tsv"))
    files["Sdiscii.prv"] = keyed_line_table(os.path.join(src, "sdiscii.tsv"), 0, 255)
    files["fullchrs.prv"] = set_table(os.path.join(src, "fullchrs.tsv"))
    return files


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    src, out = argv[1], argv[2]
    try:
        files = generate(src)
    except (OSError, SourceError) as e:
        print(f"isciigen: {e}", file=sys.stderr)
        return 1
    os.makedirs(out, exist_ok=True)
    for name, data in files.items():
        write_atomically(os.path.join(out, name), data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

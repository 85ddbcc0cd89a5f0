#!/usr/bin/env python3
"""Generates the ISCII family's table files of the engine from their readable sources in data/iscii/.

    isciigen.py SOURCE_DIR OUTPUT_DIR
    isciigen.py --unicode UNICODE_TSV HEADER

The first form writes iscii.prv, fullchar.prv, halfchar.prv (from sl30_iscii.tsv), iscii7.prv and iscii2iscii7.prv
(iscii7.tsv), iscii83.prv (iscii83.tsv), fullchar83.prv (fullchar83.tsv), Sdiscii.prv (sdiscii.tsv) and
fullchrs.prv (fullchrs.tsv). Each file is written under a temporary name and renamed, so a failed run leaves no half file.

The files are binary-exact: line tables are rows of at most 9 bytes separated by LF (the engine reads one row per
line), byte tables are the member bytes themselves. Neither format has room for a heading line, so the generated
files do not name their source; data/iscii/README.md does.

The second form writes the C++ header of the ISCII <-> Unicode mapping (platform/iscii) from unicode.tsv: the
character of every byte, the two-byte sequences read as one text, and the sorted list of what each Unicode
character (or pair of characters) is written as. Its first line names its source and this generator.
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


# Windows-1252 with its five undefined bytes mapped to the C1 controls of the same value, as platform/cp1252 has it.
def cp1252_char(b):
    try:
        return ord(bytes([b]).decode("cp1252"))
    except UnicodeDecodeError:
        return b


def parse_code_points(text, where):
    out = []
    for part in text.split():
        try:
            value = int(part, 16)
        except ValueError:
            raise SourceError(f"{where}: '{part}' is not a hexadecimal code point")
        if not 0 < value <= 0xFFFF or 0xD800 <= value <= 0xDFFF:
            raise SourceError(f"{where}: U+{value:04X} is not a character of the Basic Multilingual Plane")
        out.append(value)
    return out


def unicode_tables(path):
    """(single, reads, writes): the character of each of the 256 bytes; {(byte, byte): code points} for the
    two-byte sequences; {(code point, code point or 0): bytes} for everything Unicode to ISCII."""
    single = {}
    reads = {}
    writes = {}

    def add_write(key, data, where):
        if key in writes:
            raise SourceError(f"{where}: {' '.join(f'U+{c:04X}' for c in key if c)} is written two ways")
        writes[key] = data

    for number, (iscii, unicode, way, _text) in read_rows(path, 4):
        where = f"{path}:{number}"
        data = parse_bytes(iscii, where)
        chars = parse_code_points(unicode, where)
        if way not in ("both", "read", "write"):
            raise SourceError(f"{where}: way must be both, read or write")
        if len(data) > 2 or len(chars) > 2:
            raise SourceError(f"{where}: a row maps at most two bytes and at most two characters")
        if way != "write":
            if len(data) == 1:
                if len(chars) != 1:
                    raise SourceError(f"{where}: a single byte reads as exactly one character")
                if data[0] in single:
                    raise SourceError(f"{where}: byte {data[0]} is listed twice")
                single[data[0]] = chars[0]
            elif len(data) == 2:
                if tuple(data) in reads:
                    raise SourceError(f"{where}: bytes {data[0]} {data[1]} are listed twice")
                reads[tuple(data)] = chars
            else:
                raise SourceError(f"{where}: a row read from ISCII needs its bytes")
        if way != "read":
            if not chars:
                raise SourceError(f"{where}: a row written from Unicode needs its characters")
            add_write((chars[0], chars[1] if len(chars) == 2 else 0), data, where)
    for b in range(256):
        if b < 128:
            if b in single:
                raise SourceError(f"{path}: byte {b} is ASCII and stands for itself")
            single[b] = b
            add_write((b, 0), bytes([b]), path)
        elif b not in single:
            single[b] = cp1252_char(b)
            add_write((single[b], 0), bytes([b]), path)
    # ICU reads 128-160 as the C1 controls (and the no-break space); text it wrote them into comes back.
    for b in range(128, 161):
        writes.setdefault((b, 0), bytes([b]))
    for (first, second), chars in reads.items():
        if first not in single or second not in single:
            raise SourceError(f"{path}: the sequence {first} {second} opens with a byte that has no character")
    return single, reads, writes


def u16(c):
    return f"0x{c:04X}"


def unicode_header(path):
    single, reads, writes = unicode_tables(path)
    source = "data/iscii/" + os.path.basename(path)
    lines = [
        f"// Generated from {source} by tools/isciigen/isciigen.py; never edit this file.",
        "#pragma once",
        "",
        "#include <array>",
        "#include <cstdint>",
        "",
        "namespace karvelo::iscii::table {",
        "",
        "// The character each byte reads as when no two-byte sequence takes it.",
        "inline constexpr std::array<char16_t, 256> kSingle = {",
    ]
    for row in range(0, 256, 8):
        lines.append("    " + " ".join(f"{u16(single[b])}," for b in range(row, row + 8)))
    lines += [
        "};",
        "",
        "// Two bytes that read as one text (of 0-2 UTF-16 units), sorted by their bytes.",
        "struct Read {",
        "  unsigned char first, second;",
        "  std::uint8_t length;",
        "  char16_t text[2];",
        "};",
        f"inline constexpr std::array<Read, {len(reads)}> kReads = {{{{",
    ]
    for (first, second), chars in sorted(reads.items()):
        text = ", ".join(u16(c) for c in chars) or "0"
        lines.append(f"    {{{first}, {second}, {len(chars)}, {{{text}}}}},")
    lines += [
        "}};",
        "",
        "// What a character, or a pair of characters (second != 0), is written as: 0-2 bytes. Sorted by first, then",
        "// second, so a pair follows the single entry of its first character.",
        "struct Write {",
        "  char16_t first, second;",
        "  std::uint8_t length;",
        "  unsigned char bytes[2];",
        "};",
        f"inline constexpr std::array<Write, {len(writes)}> kWrites = {{{{",
    ]
    for (first, second), data in sorted(writes.items()):
        body = ", ".join(str(b) for b in data) or "0"
        lines.append(f"    {{{u16(first)}, {u16(second)}, {len(data)}, {{{body}}}}},")
    lines += ["}};", "", "}  // namespace karvelo::iscii::table", ""]
    return "\n".join(lines).encode("utf-8")


def main(argv):
    if len(argv) == 4 and argv[1] == "--unicode":
        try:
            header = unicode_header(argv[2])
        except (OSError, SourceError) as e:
            print(f"isciigen: {e}", file=sys.stderr)
            return 1
        os.makedirs(os.path.dirname(argv[3]) or ".", exist_ok=True)
        write_atomically(argv[3], header)
        return 0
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

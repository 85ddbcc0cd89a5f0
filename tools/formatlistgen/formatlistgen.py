#!/usr/bin/env python3
"""Writes the document-format lists (format<type>.dll) and the format registry's table from formats.tsv.

data/formatlists/formats.tsv defines every format of the product once ([formats]), the other connect strings
of a format ([dialects]) and the document-format lists as display names ([IP], [WI], [01] ...). From it this
tool writes, with --out, each list as one plain Windows-1252 text file with one format per line, "display,
connect,description|pattern,NN", as the format catalog reads it; with --registry, the C++ table that
platform/formats serves; and, with --filters, the folder conversion program's format table filters97.dll
(section [FORMAT]: an SQLite database with the table FORMAT, carrying the digest of the password given with
--password, which the program's setting must match). The source is checked first (no comma inside a field, no "|" in a description, known
kinds, roads and stores, a pattern for every listed format, two digits of item data naming an output list that
exists, every text representable in Windows-1252, each list entry naming one format that serves its side, no
extension tag given twice); nothing is written while anything is faulty. Each file is written to a temporary
name and renamed into place. The lists cannot carry a comment (every line is a format), so their source and
generator are named here and in data/formatlists/formats.tsv.
"""

import argparse
import hashlib
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "common"))
from generated import write_atomically, write_database  # noqa: E402

INPUT_LISTS = ("IP", "WI")
OFFICE_LIST = "WI"
KINDS = ("document", "table")
ROADS = ("text", "rtf", "word", "workbook", "publication", "database")
STORES = {"access": "Access", "xbase": "Xbase", "text": "Text", "worksheet": "Worksheet", "htmlimport": "HtmlImport",
          "htmlexport": "HtmlExport", "lotus": "Lotus"}
FILTER_COLUMNS = ("FormatType", "Format", "Extension", "FormatInput", "FormatOutput", "SelectOutput")
FILTER_INPUTS = ("DEFAULT", "WORDINST", "PMINST")
FORMAT_COLUMNS = ("connect", "name", "kind", "road", "store", "input", "office", "output", "also", "tags",
                  "description", "item", "refused")


class SourceError(Exception):
    pass


def cell_value(cell):
    return "" if cell == "-" else cell


def words(cell):
    return cell_value(cell).split()


def check_cell(path, number, cell):
    if "," in cell:
        raise SourceError(f"{path}:{number}: {cell!r} holds a comma, which ends a field")
    if cell != cell.strip():
        raise SourceError(f"{path}:{number}: {cell!r} has blanks around it")
    try:
        cell.encode("cp1252")
    except UnicodeEncodeError:
        raise SourceError(f"{path}:{number}: {cell!r} has a character outside Windows-1252")


def read_format(path, number, cells):
    if len(cells) != len(FORMAT_COLUMNS):
        raise SourceError(f"{path}:{number}: {len(cells)} cells, expected {len(FORMAT_COLUMNS)}")
    for cell in cells:
        check_cell(path, number, cell)
    f = dict(zip(FORMAT_COLUMNS, cells))
    f["number"] = number
    f["connect"] = cell_value(f["connect"])
    if not f["name"] or f["name"] == "-":
        raise SourceError(f"{path}:{number}: no display name")
    if f["kind"] not in KINDS:
        raise SourceError(f"{path}:{number}: kind {f['kind']!r} is none of {', '.join(KINDS)}")
    if f["road"] not in ROADS:
        raise SourceError(f"{path}:{number}: road {f['road']!r} is none of {', '.join(ROADS)}")
    f["store"] = cell_value(f["store"])
    if (f["kind"] == "table") != (f["store"] in STORES):
        raise SourceError(f"{path}:{number}: a table names one of the stores {', '.join(STORES)}, a document none")
    if "|" in f["description"] or not cell_value(f["description"]):
        raise SourceError(f"{path}:{number}: the description must be given and hold no '|'")
    if len(f["item"]) != 2 or not f["item"].isdigit():
        raise SourceError(f"{path}:{number}: item data {f['item']!r} is not two digits")
    if f["refused"] not in ("-", "refused"):
        raise SourceError(f"{path}:{number}: the last cell is 'refused' or '-'")
    f["refused"] = f["refused"] == "refused"
    for column in ("input", "office", "output", "also"):
        f[column] = [e.lower() for e in words(f[column])]
        for e in f[column]:
            if not e.isalnum():
                raise SourceError(f"{path}:{number}: extension {e!r} is not letters and digits")
    if f["refused"] and (f["input"] or f["office"] or f["output"]):
        raise SourceError(f"{path}:{number}: a refused format is offered nowhere: no input or output extensions")
    f["tags"] = words(f["tags"])
    for t in f["tags"]:
        if len(t) > 3 or t != t.upper():
            raise SourceError(f"{path}:{number}: tag {t!r} is not up to three upper-case characters")
    return f


def read(path):
    formats, dialects, lists, filters = [], [], {}, []
    section = None
    with open(path, encoding="utf-8") as source:
        for number, line in enumerate(source, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            if line.startswith("[") and line.endswith("]"):
                section = line[1:-1]
                if section in ("formats", "dialects", "FORMAT"):
                    continue
                if not section or section in lists:
                    raise SourceError(f"{path}:{number}: list {section!r} is empty or given twice")
                lists[section] = []
                continue
            if section is None:
                raise SourceError(f"{path}:{number}: a line before the first [section] line")
            cells = line.split("\t")
            if section == "formats":
                formats.append(read_format(path, number, cells))
            elif section == "FORMAT":
                if len(cells) != len(FILTER_COLUMNS):
                    raise SourceError(f"{path}:{number}: {len(cells)} cells, expected {len(FILTER_COLUMNS)}")
                for cell in cells:
                    check_cell(path, number, cell)
                filters.append((number, dict(zip(FILTER_COLUMNS, cells))))
            elif section == "dialects":
                if len(cells) != 2:
                    raise SourceError(f"{path}:{number}: {len(cells)} cells, expected 2")
                dialects.append((number, cells[0], cell_value(cells[1])))
            else:
                if len(cells) != 1:
                    raise SourceError(f"{path}:{number}: a list line is one display name")
                lists[section].append((number, cells[0]))
    formats, dialects, lists = resolve(path, formats, dialects, lists)
    return formats, dialects, lists, resolve_filters(path, formats, dialects, filters)


def pattern_of(extensions):
    return ";".join(f"*.{e}" for e in extensions)


def resolve(path, formats, dialects, lists):
    connects = set()
    for f in formats:
        if f["connect"] in connects:
            raise SourceError(f"{path}:{f['number']}: connect string {f['connect']!r} is defined twice")
        connects.add(f["connect"])
    tags = {}
    for f in formats:
        for t in f["tags"]:
            if t in tags:
                raise SourceError(f"{path}:{f['number']}: tag {t!r} is given twice")
            tags[t] = f
    for number, connect, base in dialects:
        if connect in connects:
            raise SourceError(f"{path}:{number}: dialect {connect!r} is a format or a dialect already")
        if base not in [f["connect"] for f in formats]:
            raise SourceError(f"{path}:{number}: dialect {connect!r} names no format")
        connects.add(connect)
    for kind in INPUT_LISTS:
        if kind not in lists:
            raise SourceError(f"{path}: the input list {kind!r} is missing")
    resolved = {}
    for kind, rows in lists.items():
        if not rows:
            raise SourceError(f"{path}: list {kind!r} has no format")
        side = "input" if kind in INPUT_LISTS else "output"
        entries = []
        for number, name in rows:
            found = [f for f in formats if f["name"] == name and f[side] and not f["refused"]]
            if len(found) != 1:
                raise SourceError(f"{path}:{number}: {name!r} names {len(found)} {side} formats, expected one")
            f = found[0]
            extensions = f[side] + (f["office"] if kind == OFFICE_LIST else [])
            pattern = pattern_of(extensions)
            entries.append((number, f, f"{f['description']} ({pattern})", pattern))
        resolved[kind] = entries
    for kind in INPUT_LISTS:
        for number, f, *_ in resolved[kind]:
            if f["item"] not in lists:
                raise SourceError(f"{path}:{number}: item data {f['item']!r} names no output list")
    return formats, dialects, resolved


def resolve_filters(path, formats, dialects, rows):
    """The rows of table FORMAT, each checked against the format it names; its connect string and pattern come
    from there. The program reads an extension off the pattern's end and splices a format type between quotes,
    so a type holds no quote or "|" and a pattern is one "*.<extension>"."""
    by_connect = {f["connect"]: f for f in formats}
    for _, connect, base in dialects:
        by_connect[connect] = by_connect[base]
    table, types = [], set()
    for number, row in rows:
        name = row["FormatType"]
        if not name or name == "-" or "'" in name or "|" in name:
            raise SourceError(f"{path}:{number}: format type {name!r} is empty or holds a quote or '|'")
        if name.lower() in types:
            raise SourceError(f"{path}:{number}: format type {name!r} is given twice")
        types.add(name.lower())
        connect = cell_value(row["Format"])
        f = by_connect.get(connect)
        if f is None or f["refused"]:
            raise SourceError(f"{path}:{number}: {row['Format']!r} names no format the product reads or writes")
        extension = row["Extension"].lower()
        source = cell_value(row["FormatInput"])
        group_out, group_in = cell_value(row["FormatOutput"]), cell_value(row["SelectOutput"])
        if source and source not in FILTER_INPUTS:
            raise SourceError(f"{path}:{number}: FormatInput {source!r} is none of {', '.join(FILTER_INPUTS)}")
        if bool(source) != bool(group_in):
            raise SourceError(f"{path}:{number}: an input row names its output group, and only an input row")
        if source and extension not in f["input"] + f["office"]:
            raise SourceError(f"{path}:{number}: {extension!r} is not an input extension of {f['name']!r}")
        if group_out and extension not in f["output"]:
            raise SourceError(f"{path}:{number}: {extension!r} is not an output extension of {f['name']!r}")
        if not source and not group_out:
            raise SourceError(f"{path}:{number}: the row is neither an input nor an output")
        table.append((number, (name, "*." + extension, source or None, group_out or None, group_in or None,
                               connect)))
    outputs = {row[3] for _, row in table if row[3]}
    for number, row in table:
        if row[2] in ("DEFAULT", "WORDINST") and row[4] not in outputs:
            raise SourceError(f"{path}:{number}: output group {row[4]!r} has no output row")
    return [row for _, row in table]


def write_filters(target, source, rows, password):
    def fill(db):
        db.execute("CREATE TABLE FORMAT (FormatType TEXT(50) COLLATE NOCASE, Extention TEXT(50), "
                   "FormatInput TEXT(50), FormatOutput TEXT(50), SelectOutput TEXT(50), "
                   "ConnectionString TEXT(100))")
        db.executemany("INSERT INTO FORMAT VALUES (?, ?, ?, ?, ?, ?)", rows)

    write_database(target, fill,
                   [("Source", f"data/formatlists/{os.path.basename(source)} [FORMAT]"),
                    ("Generator", "tools/formatlistgen/formatlistgen.py"),
                    ("PasswordDigest", hashlib.sha256(password.encode("utf-8")).hexdigest())])


def write_list(folder, kind, entries):
    text = "".join(f"{f['name']},{f['connect']},{description}|{pattern},{f['item']}\n"
                   for _, f, description, pattern in entries)
    write_atomically(os.path.join(folder, f"format{kind}.dll"), text.encode("cp1252"))


def cpp_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def cpp_words(items):
    return cpp_string(";".join(items))


def write_registry(target, source, formats, dialects, lists):
    index = {id(f): i for i, f in enumerate(formats)}
    out = [f"// Generated from {os.path.basename(source)} by formatlistgen.py; do not edit.",
           "// The format registry's table: the formats, their dialects and the document-format lists.",
           "",
           "namespace karvelo::formats::table {",
           "",
           "constexpr Format kFormats[] = {"]
    for f in formats:
        out.append(f"    {{{cpp_string(f['connect'])}, {cpp_string(f['name'])}, {str(f['kind'] == 'table').lower()}, "
                   f"Road::{f['road'].capitalize()}, Store::{STORES.get(f['store'], 'None')}, "
                   f"{str(bool(f['input'])).lower()}, {str(bool(f['output'])).lower()}, "
                   f"{str(f['refused']).lower()}, {cpp_words(f['input'])}, {cpp_words(f['office'])}, "
                   f"{cpp_words(f['output'])}, {cpp_words(f['also'])}, {cpp_words(f['tags'])}, "
                   f"{cpp_string(f['description'])}, {int(f['item'])}}},")
    out += ["};", "", "struct Dialect {", "  std::string_view connect;", "  int format;", "};", "",
            "constexpr Dialect kDialects[] = {"]
    for _, connect, base in dialects:
        base_index = next(i for i, f in enumerate(formats) if f["connect"] == base)
        out.append(f"    {{{cpp_string(connect)}, {base_index}}},")
    out += ["};", "", "struct ListRow {", "  std::string_view type;", "  int format;",
            "  std::string_view description, pattern;", "};", "", "constexpr ListRow kLists[] = {"]
    for kind, entries in lists.items():
        for _, f, description, pattern in entries:
            out.append(f"    {{{cpp_string(kind)}, {index[id(f)]}, {cpp_string(description)}, {cpp_string(pattern)}}},")
    out += ["};", "", "}  // namespace karvelo::formats::table", ""]
    write_atomically(target, "\n".join(out).encode("utf-8"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True, help="data/formatlists/formats.tsv")
    parser.add_argument("--out", help="the folder to write format<type>.dll into")
    parser.add_argument("--registry", help="the C++ table of the format registry to write")
    parser.add_argument("--filters", help="the folder program's format table filters97.dll to write")
    parser.add_argument("--password", help="the password of filters97.dll")
    args = parser.parse_args()
    if not args.out and not args.registry and not args.filters:
        parser.error("give --out, --registry, --filters or several")
    if args.filters and not args.password:
        parser.error("--filters needs --password")
    try:
        formats, dialects, lists, filters = read(args.source)
    except SourceError as e:
        print(f"formatlistgen: {e}", file=sys.stderr)
        return 1
    if args.out:
        os.makedirs(args.out, exist_ok=True)
        for kind, entries in lists.items():
            write_list(args.out, kind, entries)
    if args.registry:
        write_registry(args.registry, args.source, formats, dialects, lists)
    if args.filters:
        # The folder program offers its first list's formats from the DEFAULT rows: it needs one at least.
        if not any(row[2] == "DEFAULT" for row in filters):
            print(f"formatlistgen: {args.source}: [FORMAT] has no DEFAULT input row", file=sys.stderr)
            return 1
        write_filters(args.filters, args.source, filters, args.password)
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Generates the font database (Main.dll and the seed User.dll) from data/fontdb and the family table.

The codes of the font families and their faces come from the family table (data/families/families.toml); the other
codes (ISCII, Unicode, Roman) and faces (the Unicode faces) from fontcode.tsv and fontlist.tsv.

The sources are readable TSV files and two schema files; this tool checks them (unique codes and names,
list types that cannot be misread, every name that one table gives of another present, every text
representable in Windows-1252) and writes the two SQLite files, each first to a temporary name and then
renamed into place. Each file records its sources and this generator in its table MSysKarveloInfo.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "common"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "families"))
import familytable  # noqa: E402
from generated import write_database  # noqa: E402

# The list types that callers ask for; a FileType must contain exactly the ones its row names.
KNOWN_LIST_TYPES = ("IP", "NW", "WB", "ETH", "NA", "01", "02", "03", "04")
# FileType values given whole (a cell starting with "="): the three that keep a code out of the output list
# for English input.
WHOLE_FILE_TYPES = ("03", "IP02", "NA")
# The list types each whole value stands for: "IP02" is a code that can only be converted from (list IP); list
# "02" is not an output list of ours, and no code may offer it.
WHOLE_FILE_TAGS = {"03": ("03",), "IP02": ("IP",), "NA": ()}

# Windows-1252: the bytes 0x80-0x9F; the five undefined ones stand for the C1 controls of the same value.
CP1252_HIGH = [0x20AC, 0x81, 0x201A, 0x192, 0x201E, 0x2026, 0x2020, 0x2021, 0x2C6, 0x2030, 0x160, 0x2039,
               0x152, 0x8D, 0x17D, 0x8F, 0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x2DC,
               0x2122, 0x161, 0x203A, 0x153, 0x9D, 0x17E, 0x178]
CP1252_CHARS = set(range(0x80)) | set(range(0xA0, 0x100)) | set(CP1252_HIGH)


class SourceError(Exception):
    pass


def read_tsv(path, columns):
    rows = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            cells = line.split("\t")
            if len(cells) < columns:
                cells += [""] * (columns - len(cells))
            if len(cells) != columns:
                raise SourceError(f"{path}:{number}: {len(cells)} cells, expected {columns}")
            for cell in cells:
                if any(ord(ch) not in CP1252_CHARS for ch in cell):
                    raise SourceError(f"{path}:{number}: {cell!r} has a character outside Windows-1252")
                if cell != cell.strip():
                    raise SourceError(f"{path}:{number}: {cell!r} has blanks around it")
            rows.append((number, cells))
    return rows


def unique(path, rows, index, what):
    seen = {}
    for number, cells in rows:
        key = cells[index].casefold()
        if key in seen:
            raise SourceError(f"{path}:{number}: {what} {cells[index]!r} already on line {seen[key]}")
        seen[key] = number


def file_type(path, number, lists):
    if lists.startswith("="):
        value = lists[1:]
        if value not in WHOLE_FILE_TYPES:
            raise SourceError(f"{path}:{number}: whole FileType {value!r} is not one of {WHOLE_FILE_TYPES}")
        return value
    tags = lists.split()
    for tag in tags:
        if tag not in KNOWN_LIST_TYPES:
            raise SourceError(f"{path}:{number}: unknown list type {tag!r}")
    value = "".join(tags)
    for known in KNOWN_LIST_TYPES:
        if (known in value) != (known in tags):
            raise SourceError(f"{path}:{number}: FileType {value!r} would read as list type {known!r}")
    return value


def family_rows(table):
    """The fontcode.tsv and fontlist.tsv rows of the families (numbered 0: they have no line of those files): the
    codes by code, the faces in the family table's face order."""
    try:
        loaded = familytable.load(table)
    except familytable.FamilyError as e:
        raise SourceError(str(e))
    codes = []
    for code in sorted((fc for fam in loaded["family"] for fc in fam.get("font_code", [])), key=lambda fc: fc["code"]):
        codes.append((0, [str(code["code"]), code["name"], code["lists"], code["output_list"], code["default_face"]]))
    faces = [(0, list(row)) for row in familytable.faces_in_order(loaded)]
    return codes, faces


def load(source, table=familytable.DEFAULT):
    def src(name):
        return os.path.join(source, name)

    family_codes, family_faces = family_rows(table)
    codes = read_tsv(src("fontcode.tsv"), 5) + family_codes
    fonts = family_faces + read_tsv(src("fontlist.tsv"), 4)
    products = read_tsv(src("product.tsv"), 2)
    venders = read_tsv(src("vender.tsv"), 2)
    english = read_tsv(src("englishlist.tsv"), 2)

    unique(src("fontcode.tsv"), codes, 0, "Font_Code_Id")
    unique(src("fontcode.tsv"), codes, 1, "Font_Code")
    unique(src("product.tsv"), products, 0, "Product_Name")
    unique(src("vender.tsv"), venders, 0, "Vender_Name")
    unique(src("englishlist.tsv"), english, 0, "Font_Name")
    pairs = [(n, [c[0] + "\t" + c[3]]) for n, c in fonts]
    unique(src("fontlist.tsv"), pairs, 0, "Font_Name and Font_Code")

    font_codes = []
    ids = set()
    names = set()
    for number, (code_id, name, lists, op_type, default_font) in codes:
        if not (len(code_id) == 7 and code_id.isdigit()):
            raise SourceError(f"fontcode.tsv:{number}: {code_id!r} is not a seven-digit code")
        if op_type and len(op_type) != 2:
            raise SourceError(f"fontcode.tsv:{number}: OPType {op_type!r} is not two characters")
        font_codes.append((int(code_id), name, file_type("fontcode.tsv", number, lists), op_type,
                           default_font or None))
        ids.add(int(code_id))
        names.add(name.casefold())

    # The lists that callers ask for: the fixed ones and every output list that an input code offers. Each must
    # find exactly the codes that name it; a whole FileType that holds one by accident ("IP02" holds "02")
    # would put a code into a list it does not belong to.
    asked = {"IP", "NW", "WB", "ETH"} | {row[3] for row in font_codes if row[3]}
    for number, (code_id, name, lists, op_type, default_font) in codes:
        if op_type and op_type not in KNOWN_LIST_TYPES:
            raise SourceError(f"fontcode.tsv:{number}: OPType {op_type!r} is not a list type")
        if lists.startswith("="):
            for known in asked:
                if known in lists[1:] and known not in WHOLE_FILE_TAGS[lists[1:]]:
                    raise SourceError(f"fontcode.tsv:{number}: whole FileType {lists[1:]!r} would read as the "
                                      f"list type {known!r}, which callers ask for")
    # An output list is made of codes that can be written; the whole values only keep codes out of lists.
    for number, (code_id, name, lists, op_type, default_font) in codes:
        if op_type and not any(op_type in row[2] for row in font_codes if row[2] not in ("IP02", "NA")):
            raise SourceError(f"fontcode.tsv:{number}: OPType {op_type!r} names a list that no code is in")

    vender_names = {c[0].casefold() for _, c in venders}
    for number, (product, vender) in products:
        if vender.casefold() not in vender_names:
            raise SourceError(f"product.tsv:{number}: vendor {vender!r} is not in vender.tsv")
    product_names = {c[0].casefold() for _, c in products}
    for number, (font, nick, product, code) in fonts:
        if code.casefold() not in names:
            raise SourceError(f"fontlist.tsv:{number}: code {code!r} is not in fontcode.tsv")
        if product and product.casefold() not in product_names:
            raise SourceError(f"fontlist.tsv:{number}: product {product!r} is not in product.tsv")
    for number, (font, code_id) in english:
        if not code_id.isdigit() or int(code_id) not in ids:
            raise SourceError(f"englishlist.tsv:{number}: code {code_id!r} is not in fontcode.tsv")

    return {
        "FontCode": font_codes,
        "FontList": [(c[0], c[1] or None, c[2] or None, c[3]) for _, c in fonts],
        "Product": [tuple(c) for _, c in products],
        "Vender": [(c[0], c[1] or None) for _, c in venders],
        "EnglishList": [(c[0], int(c[1])) for _, c in english],
    }


def write_tables(target, schema_files, tables, source, drop=()):
    def fill(db):
        for schema in schema_files:
            with open(schema, encoding="utf-8") as f:
                db.executescript(f.read())
        for table in drop:
            db.execute(f'DROP TABLE "{table}"')
        for table, rows in tables.items():
            if not rows:
                continue
            marks = ", ".join("?" * len(rows[0]))
            db.executemany(f'INSERT INTO "{table}" VALUES ({marks})', rows)

    write_database(target, fill, [("Source", source), ("Generator", "tools/fontdbgen/fontdbgen.py")])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True, help="the folder data/fontdb")
    parser.add_argument("--main", required=True, help="Main.dll to write")
    parser.add_argument("--user", required=True, help="the seed User.dll to write")
    parser.add_argument("--families", default=familytable.DEFAULT, help="the family table")
    args = parser.parse_args()
    try:
        data = load(args.source, args.families)
    except SourceError as e:
        print(f"fontdbgen: {e}", file=sys.stderr)
        return 1
    main_sql = os.path.join(args.source, "main.sql")
    user_sql = os.path.join(args.source, "user.sql")
    shared = {name: data[name] for name in ("FontCode", "FontList", "Product", "Vender")}
    write_tables(args.main, [main_sql], shared, "data/fontdb: main.sql, fontcode.tsv, fontlist.tsv, "
                                                   "product.tsv, vender.tsv; data/families/families.toml")
    # The seed User.dll carries its own copies of FontCode, Product and Vender until they become links.
    seed = {"FontCode": data["FontCode"], "Product": data["Product"], "Vender": data["Vender"],
            "EnglishList": data["EnglishList"]}
    write_tables(args.user, [main_sql, user_sql], seed, "data/fontdb: user.sql, main.sql, englishlist.tsv, "
                                                          "fontcode.tsv, product.tsv, vender.tsv; "
                                                          "data/families/families.toml", drop=("FontList",))
    return 0


if __name__ == "__main__":
    sys.exit(main())

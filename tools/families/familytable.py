"""The family table (data/families/families.toml): loaded, checked and given to the generators and the table
compiler as plain Python values."""

from __future__ import annotations

import os
import re
import tomllib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir))
DEFAULT = os.path.join(ROOT, "data", "families", "families.toml")

HUBS = {"sl30": "Sl30", "suchi": "Suchi", "suchi30": "Suchi30", "sl30 text": "Sl30Text", "suchi text": "SuchiText"}
STYLES = {"sl30": "Sl30", "suchi": "Suchi"}
# the contract settings that are byte sets
BYTE_SETS = ("dropped", "always_target", "stem_halves", "rule_bytes", "full_rows", "target_rows", "full_after", "rules",
             "targets")


class FamilyError(Exception):
    pass


def parse_bytes(text: str, where: str) -> frozenset[int]:
    """"35 204-209 240-255" -> the bytes."""
    if not isinstance(text, str):
        raise FamilyError(f"{where}: a byte set is a text of bytes and ranges, \"35 204-209 240-255\"")
    out: set[int] = set()
    for part in text.split():
        m = re.fullmatch(r"(\d+)(?:-(\d+))?", part)
        if not m:
            raise FamilyError(f"{where}: {part!r} is no byte nor range of bytes")
        lo, hi = int(m.group(1)), int(m.group(2) or m.group(1))
        if not 0 <= lo <= hi <= 255:
            raise FamilyError(f"{where}: {part!r} is outside 0-255")
        out.update(range(lo, hi + 1))
    return frozenset(out)


def rule_pieces(pieces: dict, where: str) -> dict[str, frozenset[int]]:
    """The named pieces of a rule set ({"spacer": "164", "nukta_after": "184"}): each the bytes one engine rule
    reads or writes. Their union is the set the compiler leaves to the rules."""
    out: dict[str, frozenset[int]] = {}
    for name, text in pieces.items():
        if not re.fullmatch(r"[a-z][a-z0-9_]*", name) or name in BYTE_SETS:
            raise FamilyError(f"{where}: a piece is named in lower-case letters, digits and '_', and is no other "
                              f"byte set of a contract ({name!r})")
        out[name] = parse_bytes(text, f"{where} {name}")
        if not out[name]:
            raise FamilyError(f"{where} {name}: a piece holds at least one byte")
    if not out:
        raise FamilyError(f"{where}: a table of pieces names at least one")
    return out


def load(path: str = DEFAULT) -> dict:
    """The table: {"family": [entries], "publication_face": [...]}, each family's contract with its byte sets
    parsed (as frozensets; a rule set given as named pieces is their union, the pieces kept in "rule_pieces") and
    its file names "" turned into None."""
    try:
        with open(path, "rb") as f:
            table = tomllib.load(f)
    except (OSError, tomllib.TOMLDecodeError) as e:
        raise FamilyError(f"{path}: {e}")
    families = table.get("family", [])
    keys: set[str] = set()
    ids: set[int] = set()
    pairs: set[tuple[str, str]] = set()
    for n, fam in enumerate(families):
        where = f"{os.path.basename(path)} entry {n + 1}"
        for field in ("key", "ids", "class", "hub", "engines", "layout", "checked", "contract"):
            if field not in fam:
                raise FamilyError(f"{where}: no {field}")
        key = fam["key"]
        where = f"{os.path.basename(path)} family {key}"
        if not re.fullmatch(r"[A-Za-z0-9_]+", key):
            raise FamilyError(f"{where}: a key is letters, digits and '_'")
        if key in keys:
            raise FamilyError(f"{where}: the key is given twice")
        keys.add(key)
        if fam["hub"] not in HUBS:
            raise FamilyError(f"{where}: hub {fam['hub']!r} is none of {', '.join(HUBS)}")
        for i in fam["ids"]:
            if not 100 <= i <= 999 or i in ids:
                raise FamilyError(f"{where}: FamilyId {i} is outside 100-999 or given twice")
            ids.add(i)
        if len(fam["engines"]) != 2:
            raise FamilyError(f"{where}: engines are the font-to-hub and the hub-to-font engine")
        fam.setdefault("parent", "FontConverter")
        if "nukta_letters" in fam:
            letters = fam["nukta_letters"]
            if not isinstance(letters, str) or any(not "\u0915" <= c <= "\u0939" for c in letters.split() if c):
                raise FamilyError(f"{where}: nukta_letters are Devanagari consonants separated by blanks")
        for pair in fam.get("pair", []):
            k = (pair["from"], pair["to"])
            if k in pairs:
                raise FamilyError(f"{where}: the pair {k[0]} -> {k[1]} is given twice")
            pairs.add(k)
            if pair.get("style") not in STYLES:
                raise FamilyError(f"{where}: pair style {pair.get('style')!r} is none of {', '.join(STYLES)}")
        contract = dict(fam["contract"])
        pieces = contract.get("rules")
        if isinstance(pieces, dict):
            contract["rule_pieces"] = rule_pieces(pieces, f"{where} contract rules")
            contract["rules"] = frozenset().union(*contract["rule_pieces"].values())
        for name in BYTE_SETS:
            if name in contract and not isinstance(contract[name], frozenset):
                contract[name] = parse_bytes(contract[name], f"{where} contract {name}")
        if "files" in contract:
            contract["files"] = tuple(f or None for f in contract["files"])
        fam["contract"] = contract
    order = table.get("face_order", [])
    if not isinstance(order, list) or not all(isinstance(k, str) for k in order):
        raise FamilyError(f"{os.path.basename(path)} face_order: a list of family keys")
    for k in order:
        if k not in keys:
            raise FamilyError(f"{os.path.basename(path)} face_order: no family is called {k!r}")
        if order.count(k) > 1:
            raise FamilyError(f"{os.path.basename(path)} face_order: {k!r} is given twice")
    return table


def faces_in_order(table: dict) -> list[tuple[str, str, str, str]]:
    """The families' installed faces, (face, nick name, product, the code's display name), in the table's face
    order: the families that face_order names in its order, then the others in the table's; in a family, its
    codes and their faces in their order; the rows of a face that several codes list, together at its first."""
    named = {k: n for n, k in enumerate(table.get("face_order", []))}
    fams = sorted(table["family"], key=lambda fam: named.get(fam["key"], len(named)))  # (a stable sort)
    rows = [(name, nick, product, fc["name"]) for fam in fams for fc in fam.get("font_code", [])
            for name, nick, product in fc.get("faces", [])]
    out, placed = [], set()
    for row in rows:
        face = row[0].casefold()
        if face not in placed:
            placed.add(face)
            out += [r for r in rows if r[0].casefold() == face]
    return out


def families(path: str = DEFAULT) -> list[dict]:
    return load(path)["family"]


def camel(name: str) -> str:
    """"full_after" -> "FullAfter", "shreelipi10_bhiwandi" -> "Shreelipi10Bhiwandi"."""
    return "".join(p[:1].upper() + p[1:] for p in name.split("_"))

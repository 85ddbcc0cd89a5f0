#!/usr/bin/env python3
"""Table compiler: joins each font's glyph map with its hub's glyph map and writes the pair-table files.

    tablec.py --maps DIR --out DIR [--list]

Every file is written at the rows its engine reads (the row contract of its family in
data/families/families.toml), checked against what the engine's row reader would silently break, read back
through a model of that reader and only then renamed into place.
A map or table fault stops the build with a message that names the map row or the table row.
"""

from __future__ import annotations

import argparse
import os
import sys

sys.dont_write_bytecode = True  # the build runs this from the source tree: leave no cache files in it
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "common"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "families"))

import glyphmap  # noqa: E402
import prvrows  # noqa: E402
import sl30fonts  # noqa: E402
import familytable  # noqa: E402
from generated import write_atomically  # noqa: E402
from glyphmap import DOTTED, GlyphMap  # noqa: E402


class CompileError(Exception):
    pass


def _b(codes) -> bytes:
    return bytes(codes) if codes else b""


def _spell(target: GlyphMap, text: str, what: str) -> tuple[int, ...]:
    codes = target.spell(text)
    if codes is None:
        raise CompileError(f"{what}: {target.name} has no glyph or spelling for {text!r}")
    return codes


# -- the four kinds of rows ------------------------------------------------------------------------------

def forward(source: GlyphMap, target: GlyphMap, first_row: int, pass_limit: int,
            skip_roles: frozenset[str] = frozenset(), full_rows: frozenset[int] = frozenset()) -> list[bytes]:
    """Row b = the target's text for source byte b (engines append the row of the byte they meet). The half
    forms in `full_rows` give their full letter: the engine adds the halant itself where no stem follows."""
    singles = source.singles()
    rows = []
    for b in range(first_row, 256):
        g = singles.get(b)
        if b in full_rows:
            if g is None or not g.bare.endswith("\u094d"):
                raise CompileError(f"{source.name} byte {b}: the engine reads it as a half form, the map does not")
            full = g.bare[:-1]
            rows.append(_b(_spell(target, full, f"{source.name} byte {b} ({g.where}) as {full}")))
            continue
        if b <= pass_limit:
            rows.append(b"")
        elif g is None:
            rows.append(bytes([b]) if 33 <= b <= 122 else b"")
        elif g.silent or g.role in skip_roles:
            rows.append(b"")
        elif g.role == glyphmap.SYMBOL_ROLE and target.spell(g.text) is None:
            rows.append(b"")
        else:
            rows.append(_b(_spell(target, g.text, f"{source.name} byte {b} ({g.where})")))
    return rows


def reverse(font: GlyphMap, hub: GlyphMap, first_row: int) -> list[bytes]:
    """Row r = the font byte that reads as hub byte r. A reverse lookup takes the first row whose first
    byte matches, so each font byte gets one row: the first glyph of the map that claims a row keeps it."""
    taken: dict[int, int] = {}
    for b, g in font.singles().items():
        if g.silent or b < 33:
            continue
        back = hub.spell(g.text)
        if back is None or len(back) != 1 or back[0] < first_row or back[0] in taken:
            continue
        taken[back[0]] = b
    return [bytes([taken[r]]) if r in taken else b"" for r in range(first_row, 256)]


def hub_rows(sl30: GlyphMap, suchi: GlyphMap) -> tuple[list[bytes], list[bytes], list[bytes]]:
    """sucdev01, sucdev02 (from row 0) and sucdev03 (from row 0)."""
    # sucdev03: suchi text of every sl30 byte
    to_suchi = forward(sl30, suchi, 0, 32)
    # the sl30 sign I with anusvara: the hub converter writes the anusvara after the next letter itself
    to_suchi[113] = _b(_spell(suchi, glyphmap.DOTTED + "ि", "sl30 byte 113"))

    # sucdev01: row r = the suchi byte that reads as sl30 byte r; further suchi bytes of the same
    # reading go to row 256 + r, whose low eight bits are r again
    source: dict[int, bytes] = {}
    for s, g in sorted(suchi.singles().items()):
        if g.silent:
            continue
        back = sl30.spell(g.text)
        if back is None or len(back) != 1 or back[0] == 0:
            continue
        r = back[0]
        if r not in source:
            source[r] = bytes([s])
        elif r + 256 not in source and r + 256 <= prvrows.LAST_ROW:
            source[r + 256] = bytes([s])
        else:
            raise CompileError(f"suchi byte {s} ({g.where}) reads as sl30 {r}, whose rows are taken")
    last = max(source)
    first_file = [source.get(r, b"") for r in range(0, last + 1)]
    # sucdev02: a suchi half form whose letter is "half + stem" gives the sl30 full letter
    stem = suchi.role_of("stem")
    seqs = {g.codes: g for g in suchi.glyphs if not g.readonly}
    second_file = []
    for r in range(0, last + 1):
        row = source.get(r, b"")
        target = prvrows.NO_TARGET
        if r < 256 and len(row) == 1:
            g = suchi.singles()[row[0]]
            full = seqs.get(tuple(row) + stem.codes) if stem else None
            if g.role == "half form" and full is not None:
                back = sl30.spell(full.text)
                if back is not None and len(back) == 1:
                    target = bytes(back)
        second_file.append(target)
    return first_file, second_file, to_suchi


def reverse_with_overflow(font: GlyphMap, hub: GlyphMap, rule_bytes: set[int]) -> tuple[list[bytes], list[bytes]]:
    """Rows 123-255 as reverse(); font bytes whose hub text is longer than one byte get rows from 256 on,
    with that text in the row-aligned second file."""
    first = reverse(font, hub, 123)
    placed = {row[0] for row in first if row}
    second = [prvrows.NO_TARGET] * len(first)
    for b, g in sorted(font.singles().items()):
        if b <= 122 or b in placed or b in rule_bytes or g.silent:
            continue
        text = _b(_spell(hub, g.text, f"{font.name} byte {b} ({g.where})"))
        first.append(bytes([b]))
        second.append(text)
    return first, second


def reverse_with_targets(font: GlyphMap, hub: GlyphMap, always_target: set[int], stem_halves: set[int],
                         marks: dict[int, int], targets: dict[int, tuple[int, ...]]) -> tuple[list[bytes], list[bytes]]:
    """Rows 123-255 as reverse(), with a second file row-aligned to them: the glyphs that the engine always reads
    through their second-file row keep their row (its second file row holds their hub text) or get one from 256
    on; a half form that reads with the stem as a full letter gets a row from 256 on whose second-file row is that
    letter. `marks` puts a font byte at the row of a hub mark that has no text (the row reads it as the mark);
    `targets` gives the hub text of a glyph where it must be the text the engine's writing rule reads (क्र as क and
    the rakar of letters with a stem, where the hub map would spell the rakar of a letter without one)."""
    first = reverse(font, hub, 123)
    for row, b in marks.items():
        if first[row - 123]:
            raise CompileError(f"{font.name}: row {row} of the mark is taken by byte {first[row - 123][0]}")
        first[row - 123] = bytes([b])
    second = [prvrows.NO_TARGET] * len(first)
    placed = {row[0]: k for k, row in enumerate(first) if row}
    singles = font.singles()
    for b in sorted(always_target | stem_halves):
        g = singles.get(b)
        if g is None or g.silent:
            raise CompileError(f"{font.name}: byte {b} needs a glyph (its engine reads it through a second file)")
        text = g.text.split("#", 1)[0]
        if b in stem_halves:
            if not text.endswith("\u094d"):
                raise CompileError(f"{font.name} byte {b} ({g.where}): a half form is needed here")
            text = text[:-1]
        codes = _b(targets.get(b) or _spell(hub, text, f"{font.name} byte {b} ({g.where})"))
        if b in placed and b in always_target:
            second[placed[b]] = codes
        else:
            if b in placed:
                raise CompileError(f"{font.name} byte {b} ({g.where}) reads as a hub byte and as a full letter")
            first.append(bytes([b]))
            second.append(codes)
    return first, second


def with_rule_rows(rows: list[bytes], font: GlyphMap, first_row: int) -> list[bytes]:
    """Rows of a font-to-hub table whose font bytes the hub-to-font rules write for hub sequences: the map's "read"
    row of such a byte names, in brackets at the start of its note, the hub text those rules read ("[253 125]"),
    and the byte's row reads as that text, so that what the rules write reads back as they read it."""
    rows = list(rows)
    for g in font.glyphs:
        if not g.readonly or len(g.codes) != 1 or not g.note.startswith("["):
            continue
        inner = g.note[1:g.note.index("]")]
        try:
            text = bytes(int(x) for x in inner.split())
        except ValueError:
            raise CompileError(f"{g.where}: the hub text in brackets must be decimal bytes: {inner!r}")
        rows[g.codes[0] - first_row] = text
    return rows


# -- the sl30-group fonts ----------------------------------------------------------------------------------
# sl30 passes ASCII punctuation through: a font glyph that stands for a punctuation mark which sl30 has no glyph of
# its own for reads as that mark's byte, and the mark is written as the font's glyph for it.

def _is_sign(ch: str) -> bool:
    return "\u093e" <= ch <= "\u094c" or ch in "\u0901\u0902\u0944\u0945\u0949"


def _hub_spell(layout: GlyphMap, text: str) -> tuple[int, ...] | None:
    """The layout's spelling of a text, and where it has no glyph for the whole: a punctuation mark that the layout
    leaves to pass through as its own byte; a letter or cluster with its signs after it as the cluster and then
    each sign; a cluster with a reph before it as the cluster and then the reph (both hubs and these fonts write
    the reph after its cluster)."""
    if len(text) > 3 and text.endswith("\u094d\u0930\u094d") and layout.by_text(text) is None:
        # the half form of a conjunct with the rakar (श्र्): the conjunct and the halant; its half र् would be the
        # eyelash र्, which reads as ऱ्
        head, halant = _hub_spell(layout, text[:-1]), layout.spell(DOTTED + "\u094d")
        if head is not None and halant is not None:
            return head + halant
    if len(text) == 3 and text.endswith("\u094d\u0930"):
        # a letter and the rakar: the rakar that follows a letter with a stem, unless the layout has a glyph of its own
        whole, letter, rakar = layout.by_text(text), layout.by_text(text[0]), layout.by_text(DOTTED + text[1:])
        if whole is None and letter is not None and rakar is not None:
            return letter.codes + rakar.codes
    codes = layout.spell(text)
    if codes is not None or not text:
        return codes
    if len(text) == 1 and "0" <= text <= "9":
        # a Latin digit glyph reads as the digit, which both hubs keep on the ASCII digit codes
        codes = layout.spell(chr(0x966 + ord(text) - ord("0")))
        if codes is not None:
            return codes
    if len(text) == 1 and 33 <= ord(text) <= 126 and ord(text) not in layout.singles():
        return (ord(text),)
    if text.startswith("\u0931\u094d"):
        return _hub_spell(layout, "\u0930\u094d" + text[2:])   # the eyelash र् is the half र् of sl30
    if "\u093c" in text and len(text) > 1 and not text.startswith(DOTTED):
        # a nukta letter: sl30 writes the nukta before its letter
        nukta, rest = layout.spell(DOTTED + "\u093c"), _hub_spell(layout, text.replace("\u093c", ""))
        return nukta + rest if nukta is not None and rest is not None else None
    if text == "॥":
        danda = layout.spell("।")
        return danda + danda if danda is not None else None
    bare = text.split("#", 1)[0]
    if bare.startswith("र्") and len(bare) > 2 and bare[2] != DOTTED:
        cluster, reph = _hub_spell(layout, bare[2:]), layout.spell("र्" + DOTTED)
        return cluster + reph if cluster is not None and reph is not None else None
    if bare.startswith(DOTTED + "\u094d") and len(bare) == 3:
        halant, letter = layout.spell(DOTTED + "\u094d"), layout.spell(bare[2])
        return halant + letter if halant is not None and letter is not None else None
    if bare.startswith(DOTTED) and len(bare) > 2 and all(_is_sign(ch) for ch in bare[1:]):
        parts = [layout.spell(DOTTED + ch) for ch in bare[1:]]
        return tuple(b for p in parts for b in p) if all(p is not None for p in parts) else None
    cut = len(bare)
    while cut > 1 and _is_sign(bare[cut - 1]):
        cut -= 1
    if 0 < cut < len(bare) and bare[0] != DOTTED:
        parts = [layout.spell(bare[:cut])] + [layout.spell(DOTTED + ch) for ch in bare[cut:]]
        if all(p is not None for p in parts):
            return tuple(b for p in parts for b in p)
    return None


# Hub glyphs that a font without a glyph of their own writes as the text they look like.
WRITTEN_AS = {**{chr(0x966 + k): str(k) for k in range(10)}, "।": ".", "ः": ":", "ॐ": "ओ" + DOTTED + "ँ",
              "ॠ": ["ऋ" + DOTTED + "ॄ", "ऋ"], DOTTED + "ॄ": DOTTED + "ृ"}


def _written_as(font: GlyphMap, text: str) -> tuple[int, ...] | None:
    """The first of the look-alike spellings of WRITTEN_AS that the font can write (an ASCII piece as itself)."""
    choices = WRITTEN_AS[text]
    for choice in choices if isinstance(choices, list) else [choices]:
        pieces = choice.replace(DOTTED, " " + DOTTED).split()
        parts = [_hub_spell(font, p) if not p.isascii() else (font.spell(p) or tuple(ord(c) for c in p))
                 for p in pieces]
        if all(p is not None for p in parts):
            return tuple(b for p in parts for b in p)
    return None


def sl30_forward(sl30: GlyphMap, font: GlyphMap, skip_roles: frozenset[str] = frozenset()) -> list[bytes]:
    """Row b = the font's text for sl30 byte b; sl30's pass-through punctuation takes the font's glyph for it."""
    singles = sl30.singles()
    rows = []
    for b in range(0, 256):
        g = singles.get(b)
        if b <= 32:
            rows.append(b"")
        elif g is None:
            codes = font.spell(chr(b)) if b <= 126 else None
            rows.append(_b(codes) if codes is not None else (bytes([b]) if b <= 122 else b""))
        elif g.silent or g.role in skip_roles:
            rows.append(b"")
        else:
            codes = _hub_spell(font, g.text)
            if codes is None and g.bare in WRITTEN_AS:
                codes = _written_as(font, g.bare)
            if codes is None:
                raise CompileError(f"sl30 byte {b} ({g.where}): {font.name} has no glyph or spelling for {g.text!r}")
            rows.append(_b(codes))
    return rows


def sl30_search(font: GlyphMap, sl30: GlyphMap, rule_bytes: frozenset[int], targets: frozenset[int] = frozenset(),
                full_after: frozenset[int] | None = None, index_only: bool = False,
                index_reader: bool = False, spacer_marks: bool = False) -> tuple[list[bytes], list[bytes]]:
    """The font-to-sl30 files of a row-search engine. Row j holds the font byte that reads as sl30 byte j; a font
    byte whose reading is longer than one byte, or whose sl30 byte another glyph took first, gets a row from 256 on
    with its sl30 text in the row-aligned second file (a second glyph of sl30 byte j goes to row 256 + j, whose low
    eight bits are j again, so the index form reads it right too). The glyphs of `targets` always read their
    second-file row. A half form of `full_after` (all of them when None) that the engine completes with the font's
    stem reads the full letter from its second-file row."""
    rows: dict[int, bytes] = {}
    second: dict[int, bytes] = {}
    extra: list[tuple[int, tuple[int, ...], object]] = []
    # the half forms that the engine completes with the stem claim their rows first: their second-file row must
    # be the full letter, which only a row of their own below 256 can hold beside the half form itself
    first_claims = full_after or frozenset()
    spacers: list[int] = []
    # (then a glyph without a variant tag before its variants: it is the one the writer uses)
    for b, g in sorted(font.singles().items(),
                       key=lambda item: (item[0] not in first_claims, "#" in item[1].text, item[0])):
        if g.role == "spacer" and b >= 33 and b not in rule_bytes:
            spacers.append(b)
        if g.silent or b < 33 or b in rule_bytes:
            continue
        back = _hub_spell(sl30, g.text)
        if back is None and g.role == "symbol":
            continue                    # a symbol that sl30 has no code for: the byte passes unchanged
        if back is None:
            raise CompileError(f"{font.name} byte {b} ({g.where}): sl30 has no glyph or spelling for {g.text!r}")
        if len(back) == 1 and back[0] not in rows and back[0] != 0:
            rows[back[0]] = bytes([b])
            if b in targets:
                second[back[0]] = _b(back)
        else:
            extra.append((b, back, g))
    # a second glyph of sl30 byte j: at row 256 + j for an engine that reads a row past 255 by its low eight bits,
    # at any free row (with j in the second file) for one that reads such a row from the second file
    low_bits = index_only or index_reader
    duplicates = {back[0] + 256 for _, back, _ in extra
                  if low_bits and len(back) == 1 and back[0] + 256 <= prvrows.LAST_ROW}
    if index_reader:
        # an engine that reads a row above 255 as its low eight bits: a glyph that reads as more than one sl30
        # byte and is no half form (which the stem completes) nor in the target set reads as its first byte
        duplicates |= {back[0] + 256 for b, back, g in extra
                       if b not in targets and g.role != "half form" and back[0] + 256 <= prvrows.LAST_ROW}
    spare = (r for r in range(256, prvrows.LAST_ROW + 1) if r not in duplicates)
    for b, back, g in extra:
        if low_bits and b not in targets and (len(back) == 1 or (index_reader and g.role != "half form")):
            r = back[0] + 256
            if r > prvrows.LAST_ROW or r in rows:
                continue                # no row reads as it: the byte passes unchanged
            rows[r] = bytes([b])
            second[r] = _b(back) if len(back) == 1 else prvrows.NO_TARGET
            continue
        if index_only:
            continue                    # the index form cannot read it: the byte passes unchanged
        r = next(spare, None)
        if r is None:
            raise CompileError(f"{font.name} byte {b} ({g.where}): no row from 256 to {prvrows.LAST_ROW} is free")
        rows[r] = bytes([b])
        second[r] = _b(back)
    # A spacing glyph without text that no engine rule drops reads as nothing: the first at row 0 (whose index
    # appends nothing), the others at free rows from 256 on with an empty second-file row.
    # (with `spacer_marks`, for an engine that reads a row past 255 by its low eight bits: row 256 reads as nothing
    # too, and rows 292 and 318 as the trail marks 36 and 62, which carry no text either)
    mark_rows = [r for r in (256, 292, 318) if r not in rows and r not in duplicates] if spacer_marks else []
    for n, b in enumerate(spacers):
        if n == 0:
            rows[0] = bytes([b])
            continue
        if mark_rows:
            r = mark_rows.pop(0)
            rows[r] = bytes([b])
            second[r] = prvrows.NO_TARGET
            continue
        r = next(spare, None)
        if r is None or index_only:
            raise CompileError(f"{font.name} byte {b}: no row that reads as nothing is left for this spacer")
        rows[r] = bytes([b])
        second[r] = b""
    # half forms followed by the stem: the full letter
    if font.role_of("stem") is not None:
        for r, row in list(rows.items()):
            # (a glyph of the engine's pair set whose row is above 255 reads its second-file row alone too: it is
            # a second glyph of a half form that typists only use before the stem)
            if full_after is not None and row[0] not in full_after:
                continue
            g = font.singles().get(row[0])
            if g is not None and g.role == "half form" and g.bare.endswith("\u094d"):
                back = _hub_spell(sl30, g.bare[:-1])
                if back is not None:
                    second[r] = _b(back)
    last = max(rows) if rows else 0
    first_file = [rows.get(r, b"") for r in range(0, last + 1)]
    second_file = [second.get(r, prvrows.NO_TARGET) for r in range(0, last + 1)]
    return first_file, second_file


def _unshadow(rows: list[bytes], sl30: GlyphMap, font: GlyphMap) -> None:
    """One file read both ways: the font-to-sl30 engine takes the first row that starts with a font byte, so a row
    that starts with the glyph of a later row would take that glyph's reading. A pass-through byte that is a glyph
    of the font is not written; a cluster that starts with a half form is written with the full letter and the
    halant glyph (which the closing pass joins into the half form again)."""
    singles = sl30.singles()
    for j, row in enumerate(rows):
        if not row:
            continue
        later = [k for k in range(j + 1, len(rows)) if rows[k] == row[:1]]
        if not later:
            continue
        g = singles.get(j)
        if g is None:
            rows[j] = b""
            continue
        text = g.bare
        parts = None
        if len(text) > 2 and text[1] == "\u094d":
            parts = [font.spell(text[0]), font.spell(DOTTED + "\u094d"), _hub_spell(font, text[2:])]
        if parts is None or any(p is None for p in parts):
            raise CompileError(f"{font.name}: the row of sl30 byte {j} starts with the glyph of sl30 byte {later[0]}")
        rows[j] = _b(tuple(b for p in parts for b in p))


def sl30_font_files(key: str, font: GlyphMap, sl30: GlyphMap, spec: dict) -> list[tuple[str, int, list[bytes], dict]]:
    """The row contract "sl30 search" of the sl30-group fonts of the Kruti Dev, newspaper, DV-TT and SHREE-DEV-0708
    layouts: "files" (font to sl30, its second file or "" when one file is read both ways, as sl40 and Shree51 do;
    sl30 to font), "targets" the glyphs that always read their second-file row, "full_after" the half forms that the
    engine completes with the font's stem (not given: every lead glyph), "rules" and "dropped" the bytes its engine's
    rules read (the second, the spacers without text that its reader drops), and the reader's kind ("index_reader", "spacer_marks", "mirror", "nukta_before", "halves_outside_targets")."""
    out: list[tuple[str, int, list[bytes], dict]] = []
    nukta = frozenset({"nukta"})
    f01, f02, f03 = spec["files"]
    if spec.get("forward"):
        rows = forward(font, sl30, 0, 32, nukta)
        out.append((f01, 0, rows, {}))
        if f02:
            out.append((f02, 0, [prvrows.NO_TARGET] * len(rows), {}))
    else:
        full_after = spec.get("full_after")
        if spec.get("halves_outside_targets"):
            # every half form completes with the stem, except those that the reader always reads whole
            full_after = frozenset(b for b, g in font.singles().items() if g.role == "half form") - \
                frozenset(spec.get("targets", ()))
        # (the bytes its engine's rules read: the spacers it drops and the others)
        rules = frozenset(spec.get("rules", ())) | frozenset(spec.get("dropped", ()))
        first, second = sl30_search(font, sl30, rules, frozenset(spec.get("targets", ())),
                                    full_after, index_only=f02 is None,
                                    index_reader=spec.get("index_reader", False),
                                    spacer_marks=spec.get("spacer_marks", False))
        if f02 is not None:
            out.append((f01, 0, first, {"reverse": True, "leads_with": f02}))
            out.append((f02, 0, second, {}))
    # the hub-to-font file (for sl40 and Shree51 the one file that both directions read); an engine that finds the
    # half-rakar glyph of a letter through the rows from 256 on of the font-to-hub second file (which its pair
    # loads beside this file) reads the glyph from the same row of this file
    # (the nukta, which sl30 writes before its letter, is written by the engine's own rule, or where the font has
    # it before its letter too, by its row)
    rows = sl30_forward(sl30, font, frozenset() if spec.get("nukta_before") else nukta)
    if f02 is None:
        _unshadow(rows, sl30, font)
    if spec.get("mirror"):
        rows += first[256:]
    out.append((f03, 0, rows, {}))
    return out


# -- the families ----------------------------------------------------------------------------------------
# Each family's row contract is written in the family table (data/families/families.toml): its "kind" picks the
# writer below, its other settings (the files, the byte sets its engines read as the compiler does) are the
# writer's. Each writer gives (file, first row, rows, {"reverse": reverse-lookup rows?, "leads_with": the second
# file of a lead-byte pair}).

NUKTA = frozenset({"nukta"})


def _hub(fam, c, font, sl30, suchi):
    f01, f02, f03 = c["files"]
    su01, su02, su03 = hub_rows(sl30, suchi)
    return [(f01, 0, su01, {"reverse": True, "leads_with": f02}), (f02, 0, su02, {}), (f03, 0, su03, {})]


def _identity(fam, c, font, sl30, suchi):
    # a family that keeps its hub's codes (suchi40): its sequences are the engines' own. One file, read both ways;
    # every byte from the first row on is its own row, so text with codes outside the map passes unchanged too.
    (f,) = c["files"]
    first = c["first_row"]
    return [(f, first, [bytes([b]) for b in range(first, 256)], {"reverse": True})]


def _suchi_forward(fam, c, font, sl30, suchi):
    # the hub's nukta (230, 245) is written by the engine after the letter, never by a row
    f01, f03 = c["files"]
    first, limit = c["first_row"], c["pass_limit"]
    return [(f01, first, forward(font, suchi, first, limit, NUKTA), {}),
            (f03, first, forward(suchi, font, first, limit, NUKTA), {})]


def _suchi_reverse(fam, c, font, sl30, suchi):
    f04, f06 = c["files"]
    return [(f04, 123, reverse(font, suchi, 123), {"reverse": True}),
            (f06, 123, forward(suchi, font, 123, 122, NUKTA), {})]


def _suchi_targets(fam, c, font, sl30, suchi):
    # (a family whose nukta goes through the table like any glyph, "nukta_by_row", has no nukta rule)
    f01, f02, f03 = c["files"]
    texts = {int(b): tuple(int(x) for x in t.split()) for b, t in c.get("target_texts", {}).items()}
    first, second = reverse_with_targets(font, suchi, always_target=set(c.get("always_target", ())),
                                         stem_halves=set(c.get("stem_halves", ())),
                                         marks={int(b): r for b, r in c.get("marks", {}).items()}, targets=texts)
    return [(f01, 123, first, {"reverse": True, "leads_with": f02}), (f02, 123, second, {}),
            (f03, 123, forward(suchi, font, 123, 122, frozenset() if c.get("nukta_by_row") else NUKTA), {})]


def _suchi_rule_rows(fam, c, font, sl30, suchi):
    # one table each way; the nukta is written and read by the engines' rules
    f13, f15 = c["files"]
    return [(f13, 123, with_rule_rows(forward(font, suchi, 123, 122, NUKTA), font, 123), {}),
            (f15, 123, forward(suchi, font, 123, 122, NUKTA), {})]


def _suchi_overflow(fam, c, font, sl30, suchi):
    # no nukta rule of its own: its nukta goes through the table like any glyph
    f01, f02, f03 = c["files"]
    first, second = reverse_with_overflow(font, suchi, rule_bytes=set(c.get("rule_bytes", ())))
    return [(f01, 123, first, {"reverse": True, "leads_with": f02}), (f02, 123, second, {}),
            (f03, 123, forward(suchi, font, 123, 122), {})]


def _sl30_forward(fam, c, font, sl30, suchi):
    # both directions are forward lookups from row 0 (row b = the text of byte b). The hub's nukta is written by
    # the engines after the letter, never by a row, except in the writers that look it up like any glyph
    # ("nukta_by_row").
    f01, f03 = c["files"]
    by_row = c.get("nukta_by_row", False)
    out = [(f01, 0, forward(font, sl30, 0, 32, full_rows=c.get("full_rows", frozenset())), {})]
    rows = forward(sl30, font, 0, 32, frozenset() if by_row else NUKTA)
    # sl30's ख़ and ख़् in one glyph: the letter, then the nukta that these readers take after its letter (the
    # hubs' order, nukta first, would put the nukta on the letter before)
    typed_nukta = font.role_of("nukta")
    if not by_row and typed_nukta is not None:
        for b, letter in ((152, "ख"), (153, "ख्")):
            rows[b] = _b(_spell(font, letter, f"sl30 byte {b}") + typed_nukta.codes)
    if c.get("marks_by_glyph"):
        _marks_by_glyph(rows, sl30, font)
    out.append((f03, 0, rows, {}))
    return out


def _marks_by_glyph(rows: list[bytes], sl30: GlyphMap, font: GlyphMap) -> None:
    """sl30 passes the ASCII marks it has no glyph of through as their own bytes; where the font has a letter on
    that byte and its glyph of the mark on another ("%" is त्न at 37 and "%" at 39 in the newspaper layout), the
    mark is written as that glyph, so that it reads back as itself."""
    own = sl30.singles()
    glyphs = font.singles()
    for b in range(33, 127):
        g = glyphs.get(b)
        if b in own or g is None or g.bare == chr(b):
            continue
        mark = font.by_text(chr(b))
        if mark is not None:
            rows[b] = _b(mark.codes)


def _sl30_forward_with_second(fam, c, font, sl30, suchi):
    # readers that are forward lookups too but load a second file beside the first (it holds no targets: every
    # row is "/")
    f01, f02, f03 = c["files"]
    rows = forward(font, sl30, 0, 32)
    return [(f01, 0, rows, {"leads_with": f02}), (f02, 0, [prvrows.NO_TARGET] * len(rows), {}),
            (f03, 0, forward(sl30, font, 0, 32, NUKTA), {})]


def _sl30_akruti(fam, c, font, sl30, suchi):
    # (an engine with "high_rows_read" takes the text of a row from 256 on for any byte, the others only for
    # their target-row sets)
    f04, f05, f06 = c["files"]
    first, second = sl30fonts.akruti_to_sl30(font, sl30, c["stem"], set(c["target_rows"]),
                                             c.get("high_rows_read", False))
    return [(f04, 0, first, {"reverse": True, "leads_with": f05}), (f05, 0, second, {}),
            (f06, 0, sl30fonts.sl30_to_font(sl30, font, frozenset()), {})]


def _sl30_akruti_shared(fam, c, font, sl30, suchi):
    # the hub-to-font file shares the second file: its rows from 256 on hold the font bytes of the half forms that
    # the writer's half-form rule finds by their full letter there
    f01, f02, f03 = c["files"]
    first, second = sl30fonts.akruti_to_sl30(font, sl30, c["stem"], set(c["target_rows"]))
    return [(f01, 0, first, {"reverse": True, "leads_with": f02}), (f02, 0, second, {}),
            (f03, 0, sl30fonts.sl30_to_font(sl30, font, frozenset()) + first[256:], {})]


def _sl30_positional(fam, c, font, sl30, suchi):
    # (a half form of "full_rows" reads as its full letter: the reader writes the halant itself unless the stem
    # follows)
    f01, f03 = c["files"]
    rows = sl30fonts.sl30_to_font(sl30, font)
    if c.get("marks_by_glyph"):
        _marks_by_glyph(rows, sl30, font)
    return [(f01, 0, sl30fonts.font_to_sl30(font, sl30, c.get("full_rows", frozenset())), {}), (f03, 0, rows, {})]


def _sl30_milan(fam, c, font, sl30, suchi):
    f01, f03 = c["files"]
    return [(f01, 0, sl30fonts.font_to_sl30(font, sl30), {}), (f03, 0, sl30fonts.milan_rows(sl30, font), {})]


def _sl30_search(fam, c, font, sl30, suchi):
    return sl30_font_files(fam["key"], font, sl30, c)


CONTRACTS = {
    "hub partner": None,  # the other hub's entry writes the tables of both hubs
    "hub": _hub,
    "identity": _identity,
    "suchi forward": _suchi_forward,
    "suchi reverse": _suchi_reverse,
    "suchi targets": _suchi_targets,
    "suchi rule rows": _suchi_rule_rows,
    "suchi overflow": _suchi_overflow,
    "sl30 forward": _sl30_forward,
    "sl30 forward with second": _sl30_forward_with_second,
    "sl30 akruti": _sl30_akruti,
    "sl30 akruti shared": _sl30_akruti_shared,
    "sl30 positional": _sl30_positional,
    "sl30 milan": _sl30_milan,
    "sl30 search": _sl30_search,
}


def build(maps_dir: str, table: str = familytable.DEFAULT) -> list[tuple[str, int, list[bytes], dict]]:
    """Every table file of every family of the family table, from the glyph maps in `maps_dir`."""
    def m(name: str) -> GlyphMap:
        return glyphmap.load(os.path.join(maps_dir, name + ".tsv"))

    try:
        families = familytable.families(table)
    except familytable.FamilyError as e:
        raise CompileError(str(e))
    sl30, suchi = m("sl30"), m("suchi")
    out: list[tuple[str, int, list[bytes], dict]] = []
    for fam in families:
        c = fam["contract"]
        if c["kind"] not in CONTRACTS:
            raise CompileError(f"family {fam['key']}: no row contract is called {c['kind']!r}")
        writer = CONTRACTS[c["kind"]]
        if writer is None:
            continue
        if not os.path.exists(os.path.join(maps_dir, fam["key"] + ".tsv")):
            raise CompileError(f"family {fam['key']}: it has no glyph map {fam['key']}.tsv in {maps_dir}")
        font = {"sl30": sl30, "suchi": suchi}.get(fam["key"]) or m(fam["key"])
        try:
            out.extend(writer(fam, c, font, sl30, suchi))
        except sl30fonts.MapFault as e:
            raise glyphmap.MapError(str(e))
    return out


def _of_kind(kind: str) -> list[dict]:
    return [f for f in familytable.families() if f["contract"]["kind"] == kind]


# (family, font-to-sl30 file, sl30-to-font file, the half forms its reader completes itself)
SL30_FAMILIES = tuple((f["key"], *f["contract"]["files"], f["contract"].get("full_rows", frozenset()))
                      for f in _of_kind("sl30 forward"))
# The writers that look the nukta up like any glyph (they have no rule that writes it after its letter).
NUKTA_BY_ROW = frozenset(f["key"] for f in _of_kind("sl30 forward") if f["contract"].get("nukta_by_row"))
# (family, font-to-sl30 file, its second file, sl30-to-font file)
SL30_FORWARD_WITH_SECOND = tuple((f["key"], *f["contract"]["files"]) for f in _of_kind("sl30 forward with second"))

def verify(files: list[tuple[str, int, list[bytes], dict]], data: dict[str, bytes]) -> None:
    """Read every file back as the engine does and check what the engines rely on."""
    read = {}
    for name, first, rows, opts in files:
        got, counter = prvrows.read(data[name], first)
        for i, row in enumerate(rows):
            if got.get(first + i, b"") != row:
                raise CompileError(f"{name}: row {first + i} reads back as {list(got.get(first + i, b''))}")
        read[name] = (got, counter, first)
    for name, first, rows, opts in files:
        got, counter, _ = read[name]
        if opts.get("reverse"):
            prvrows.check_reverse(got, 0 if first == 0 else first, counter, name)
        partner = opts.get("leads_with")
        if partner:
            tgot, tcounter, _ = read[partner]
            if tcounter != counter:
                raise CompileError(f"{name} and {partner} are not row-aligned ({counter} and {tcounter} rows)")
            prvrows.check_leads(got, tgot, first, tcounter, f"{name} + {partner}")


def write_all(files, out_dir: str) -> None:
    data = {name: prvrows.encode(rows, first, name) for name, first, rows, _ in files}
    verify(files, data)
    os.makedirs(out_dir, exist_ok=True)
    for name, blob in data.items():
        write_atomically(os.path.join(out_dir, name), blob)


def main(argv: list[str]) -> int:
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--maps", required=True, help="folder of the glyph maps (*.tsv)")
    ap.add_argument("--out", help="folder to write the .prv files into")
    ap.add_argument("--list", action="store_true", help="print the names of the files it writes")
    ap.add_argument("--table", default=familytable.DEFAULT, help="the family table (default: data/families)")
    args = ap.parse_args(argv)
    try:
        files = build(args.maps, args.table)
        if args.list:
            print(";".join(name for name, *_ in files))
            return 0
        if not args.out:
            ap.error("--out is needed unless --list is given")
        write_all(files, args.out)
    except (glyphmap.MapError, prvrows.TableError, CompileError) as e:
        print(f"tablec: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

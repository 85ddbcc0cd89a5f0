#!/usr/bin/env python3
"""Table compiler: joins each font's glyph map with its hub's glyph map and writes the pair-table files.

    tablec.py --maps DIR --out DIR [--list]

Every file is written at the rows its engine reads (see FAMILIES), checked against what the engine's row
reader would silently break, read back through a model of that reader and only then renamed into place.
A map or table fault stops the build with a message that names the map row or the table row.
"""

from __future__ import annotations

import argparse
import os
import sys

sys.dont_write_bytecode = True  # the build runs this from the source tree: leave no cache files in it
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "common"))

import glyphmap  # noqa: E402
import prvrows  # noqa: E402
import sl30fonts  # noqa: E402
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
    out: list[tuple[str, int, list[bytes], dict]] = []
    nukta = frozenset({"nukta"})
    f01, f02, f03 = spec["files"]
    if spec["kind"] == "forward":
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
        first, second = sl30_search(font, sl30, frozenset(spec.get("rules", ())), frozenset(spec.get("targets", ())),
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


# The row contract of each sl30-group font: its three files (font to sl30, its second file or None, sl30 to font;
# sl40 and Shree51 read one file both ways), how its font-to-sl30 engine reads them ("search": by the first byte of
# a row, "forward": row b for font byte b), the glyphs that always read their second-file row, and the half forms
# that the engine completes with the font's stem (None: every lead glyph).
KRUTI_PAIRS = frozenset({34, 46, 47, 63, 70, 91, 123})
ISFOC_RULES = frozenset({35, 204, 205, 207, 208, 209} | set(range(240, 256)))
ISFOC_TARGETS = frozenset({68, 70, 71, 99, 103, 126, 132, 133, 162, 163, 237})
NEWSPAPER_PAIRS = frozenset({114, 131, 135, 147, 152, 153, 159, 219, 224, 243, 255})
MITHI_RULES = frozenset({35, 120, 162, 163, 164, 165} | set(range(240, 256)))
MITHI_TARGETS = frozenset({36, 38, 60, 62, 64, *range(91, 97), 110, 123, 125, 126, 132, 134, 136, 155, 161, 217, 218, 219,
                           223, 239})
LOK_RULES = frozenset({45, 241, 204, 205, 207, 208, 209})
LOK_TARGETS = frozenset({35, 68, 70, 71, 78, 87, 99, 103, 126, 162, 163, 215, 219, 237, 238, 239})
SHIVAJI_TARGETS = frozenset({34, 59, 88, 130, 147, 148, 149, 154, 159, *range(202, 211), 212, 220, 221})
# the glyphs that the xdevng reader always reads through their second-file row
XDEVNG_DIRECT = frozenset(set(range(35, 41)) | set(range(58, 63)) | {70, 73} | set(range(93, 97)) |
                          {102, 111, 113, 122, 126, 166, 167} | set(range(169, 172)) | set(range(174, 178)) |
                          set(range(179, 182)) | {191} | set(range(207, 210)) | set(range(213, 216)) |
                          {218, 219, 222, 223} | set(range(225, 228)) | set(range(229, 240)) |
                          {241, 243, 245, 247, 248, 251, 253, 255})
SL30_FONTS: dict[str, dict] = {
    "krutien": {"files": ("krudev04.prv", "krudev05.prv", "krudev06.prv"), "kind": "search",
                "full_after": KRUTI_PAIRS},
    "kruti": {"files": ("krudev01.prv", "krudev02.prv", "krudev03.prv"), "kind": "search",
              "full_after": KRUTI_PAIRS | {146}},
    "kalakar": {"files": ("kaldev01.prv", "kaldev02.prv", "kaldev03.prv"), "kind": "search",
                "full_after": KRUTI_PAIRS | {146}},
    "indica": {"files": ("inddev01.prv", "inddev02.prv", "inddev03.prv"), "kind": "search",
               "full_after": NEWSPAPER_PAIRS, "rules": {164, 184}},
    "isfoc": {"files": ("ismdev01.prv", "ismdev02.prv", "ismdev03.prv"), "kind": "search", "index_reader": True,
              "mirror": True, "rules": ISFOC_RULES, "targets": ISFOC_TARGETS},
    "isfocdvmar": {"files": ("ismdev13.prv", "ismdev14.prv", "ismdev15.prv"), "kind": "search", "index_reader": True,
                   "mirror": True, "rules": ISFOC_RULES, "targets": ISFOC_TARGETS},
    "dvw": {"files": ("ismdev10.prv", "ismdev11.prv", "ismdev12.prv"), "kind": "search", "index_reader": True,
            "mirror": True, "rules": ISFOC_RULES, "targets": ISFOC_TARGETS - {132}},
    "sl40": {"files": ("shrdev03.prv", None, "shrdev03.prv"), "kind": "search", "nukta_before": True},
    "Shree51": {"files": ("shrdev07.prv", None, "shrdev07.prv"), "kind": "search", "nukta_before": True},
    "jagran": {"files": ("jagdev01.prv", "jagdev02.prv", "jagdev03.prv"), "kind": "search",
               "full_after": NEWSPAPER_PAIRS, "rules": {85, 184}},
    # MARmith0 and LokWeb: the held-sign readers (a row past 255 by its low eight bits, the target set through the
    # second file, a lead glyph with the pair byte as the full letter); mithi's writer finds the half-rakar glyphs
    # of its letters through the rows from 256 on, which its file mirrors
    "mithi": {"files": ("mthdev01.prv", "mthdev02.prv", "mthdev03.prv"), "kind": "search", "index_reader": True,
              "mirror": True, "rules": MITHI_RULES, "targets": MITHI_TARGETS, "spacer_marks": True},
    "lok": {"files": ("lokdev01.prv", "lokdev02.prv", "lokdev03.prv"), "kind": "search", "index_reader": True,
            "rules": LOK_RULES, "targets": LOK_TARGETS, "spacer_marks": True},
    # Manjusha and Krishna: a row up to 255 reads as its index, a later row as its second-file text; no stem rule
    "kesari": {"files": ("ksrdev01.prv", "ksrdev02.prv", "ksrdev03.prv"), "kind": "search", "full_after": frozenset()},
    "dunia": {"files": ("dundev01.prv", "dundev02.prv", "dundev03.prv"), "kind": "search", "full_after": frozenset(),
              "rules": {43}},
    # Shivaji01: the target set through the second file, a lead glyph with the stem "a" as the full letter
    "shivaji": {"files": ("shvdev01.prv", "shvdev02.prv", "shvdev03.prv"), "kind": "search",
                "targets": SHIVAJI_TARGETS},
    # (the readers below complete no half form from their row, except webdunia's three and xdevng's lead glyphs;
    # kautilya, itr and xdevng have no rule for the nukta: their writers write it where sl30 has it, before its letter)
    "sulipi": {"files": ("suldev01.prv", "suldev02.prv", "suldev03.prv"), "kind": "search",
               "full_after": frozenset(), "rules": {36, 164, 172}},
    "kautilya": {"files": ("kaudev01.prv", "kaudev02.prv", "kaudev03.prv"), "kind": "search",
                 "full_after": frozenset(), "rules": {226}, "nukta_before": True},
    "itr": {"files": ("itrdev01.prv", "itrdev02.prv", "itrdev03.prv"), "kind": "search",
            "full_after": frozenset(), "rules": {255}, "nukta_before": True},
    "webdunia": {"files": ("dundev04.prv", "dundev05.prv", "dundev06.prv"), "kind": "search",
                 "full_after": frozenset({139, 180, 210}), "rules": {85}},
    "xdevng": {"files": ("xdvdev01.prv", "xdvdev02.prv", "xdvdev03.prv"), "kind": "search",
               "targets": XDEVNG_DIRECT, "halves_outside_targets": True, "nukta_before": True},
}


# -- the families ----------------------------------------------------------------------------------------
# (file, first row, rows, reverse-lookup rows?, lead-byte file pair?)

def build(maps_dir: str) -> list[tuple[str, int, list[bytes], dict]]:
    def m(name: str) -> GlyphMap:
        return glyphmap.load(os.path.join(maps_dir, name + ".tsv"))

    sl30, suchi = m("sl30"), m("suchi")
    out: list[tuple[str, int, list[bytes], dict]] = []

    su01, su02, su03 = hub_rows(sl30, suchi)
    out.append(("sucdev01.prv", 0, su01, {"reverse": True, "leads_with": "sucdev02.prv"}))
    out.append(("sucdev02.prv", 0, su02, {}))
    out.append(("sucdev03.prv", 0, su03, {}))

    # suchi40 keeps the suchi codes; its sequences are the engines' own. One file, read both ways.
    # Every byte from 123 on is its own row, so text with codes outside the map passes unchanged too.
    m("suchi40")
    out.append(("sucdev06.prv", 123, [bytes([b]) for b in range(123, 256)], {"reverse": True}))

    nukta = frozenset({"nukta"})
    for key, f01, f03, first, limit in (
            ("swadeshpremier", "swddev01.prv", "swddev03.prv", 123, 122),
            ("swadeshpremierdevoe", "swddev05.prv", "swddev07.prv", 0, 32),
            ("Winkeybank", "wnkbprv01.prv", "wnkbprv03.prv", 0, 32)):
        font = m(key)
        out.append((f01, first, forward(font, suchi, first, limit, nukta), {}))
        # the hub's nukta (230, 245) is written by the engine after the letter, never by a row
        out.append((f03, first, forward(suchi, font, first, limit, nukta), {}))

    for key, f04, f06 in (("dvb", "ismdev04.prv", "ismdev06.prv"),
                          ("dvb30", "ismdev07.prv", "ismdev09.prv"),
                          ("dvbw", "ismdev16.prv", "ismdev18.prv")):
        font = m(key)
        out.append((f04, 123, reverse(font, suchi, 123), {"reverse": True}))
        out.append((f06, 123, forward(suchi, font, 123, 122, nukta), {}))

    akruti = m("akruti")
    a01, a02 = reverse_with_targets(akruti, suchi, always_target={180, 192, 199, 252},
                                    stem_halves={200, 203, 232}, marks={244: 128},
                                    targets={199: (253, 125), 252: (152, 125)})
    out.append(("akrdev01.prv", 123, a01, {"reverse": True, "leads_with": "akrdev02.prv"}))
    out.append(("akrdev02.prv", 123, a02, {}))
    out.append(("akrdev03.prv", 123, forward(suchi, akruti, 123, 122, nukta), {}))

    aps = m("aps")
    p01, p02 = reverse_with_targets(aps, suchi, always_target=set(), stem_halves={150, 153, 208, 213},
                                    marks={244: 138}, targets={})
    out.append(("apsdev01.prv", 123, p01, {"reverse": True, "leads_with": "apsdev02.prv"}))
    out.append(("apsdev02.prv", 123, p02, {}))
    # aps has no nukta rule: its nukta goes through the table like any glyph
    out.append(("apsdev03.prv", 123, forward(suchi, aps, 123, 122), {}))

    # the later Akruti faces read one table each way; the nukta is written and read by the engines' rules
    for key, f13, f15 in (("akrutifreebi", "akrdev13.prv", "akrdev15.prv"),
                          ("akrutioffice2", "akrdev22.prv", "akrdev23.prv")):
        font = m(key)
        out.append((f13, 123, with_rule_rows(forward(font, suchi, 123, 122, nukta), font, 123), {}))
        out.append((f15, 123, forward(suchi, font, 123, 122, nukta), {}))

    winkey = m("winkey")
    w01, w02 = reverse_with_overflow(winkey, suchi, rule_bytes={226})
    out.append(("wnkdev01.prv", 123, w01, {"reverse": True, "leads_with": "wnkdev02.prv"}))
    out.append(("wnkdev02.prv", 123, w02, {}))
    # winkey has no nukta rule of its own: its nukta goes through the table like any glyph
    out.append(("wnkdev03.prv", 123, forward(suchi, winkey, 123, 122), {}))

    # sl30-group families: both directions are forward lookups from row 0 (row b = the text of byte b). The
    # hub's nukta is written by the engines after the letter, never by a row, except in MarathiSharada, whose
    # engine looks it up like any glyph.
    for key, f01, f03, full in SL30_FAMILIES:
        font = m(key)
        out.append((f01, 0, forward(font, sl30, 0, 32, full_rows=full), {}))
        rows = forward(sl30, font, 0, 32, frozenset() if key in NUKTA_BY_ROW else nukta)
        # sl30's ख़ and ख़् in one glyph: the letter, then the nukta that these readers take after its letter (the
        # hubs' order, nukta first, would put the nukta on the letter before)
        typed_nukta = font.role_of("nukta")
        if key not in NUKTA_BY_ROW and typed_nukta is not None:
            for b, letter in ((152, "ख"), (153, "ख्")):
                rows[b] = _b(_spell(font, letter, f"sl30 byte {b}") + typed_nukta.codes)
        out.append((f03, 0, rows, {}))
    # the newspaper faces whose readers are forward lookups too but load a second file beside the first (it holds
    # no targets: every row is "/")
    for key, f01, f02, f03 in SL30_FORWARD_WITH_SECOND:
        font = m(key)
        rows = forward(font, sl30, 0, 32)
        out.append((f01, 0, rows, {"leads_with": f02}))
        out.append((f02, 0, [prvrows.NO_TARGET] * len(rows), {}))
        out.append((f03, 0, forward(sl30, font, 0, 32, nukta), {}))

    out += sl30fonts.build(maps_dir)
    # the sl30-group fonts of the Kruti Dev, newspaper, DV-TT and SHREE-DEV-0708 layouts
    for key, spec in SL30_FONTS.items():
        out.extend(sl30_font_files(key, m(key), sl30, spec))
    return out


# (family, font-to-sl30 file, sl30-to-font file, the half forms its reader completes itself)
SL30_FAMILIES = (
    ("jmjteleprinter", "jmjdev01.prv", "jmjdev03.prv", frozenset()),
    ("tarunbharat", "tbddev01.prv", "tbddev03.prv", frozenset()),
    ("udgam", "udgdev01.prv", "udgdev03.prv", frozenset()),
    ("uni", "unidev01.prv", "unidev03.prv", frozenset()),
    ("mahatimes", "mahdev01.prv", "mahdev03.prv", frozenset({114, 125, 147, 153, 159, 178})),
    ("mgshree", "mgsdev01.prv", "mgsdev03.prv", frozenset()),
    ("Shree1SilverComm", "slpdev05.prv", "slpdev07.prv", frozenset()),
    ("Aalekh", "alkdev01.prv", "alkdev03.prv", frozenset()),
    ("prakashak", "prkdev01.prv", "prkdev03.prv", frozenset({101, 195, 198, 200, 201, 203, 204, 205, 207, 251})),
    ("MarathiSharada", "Shardadev01.prv", "Shardadev03.prv", frozenset()),
    ("winkeymono", "wnkdev04.prv", "wnkdev06.prv", frozenset()),
    ("shashwati", "shsdev01.prv", "shsdev06.prv", frozenset()),
    ("shreepireted", "slpdev01.prv", "slpdev03.prv", frozenset()),
    ("Dvonil", "dvodev01.prv", "dvodev03.prv", frozenset()),
    ("macamruta", "amrdev01.prv", "amrdev03.prv", frozenset()),
    ("isfocsd", "ismdev19.prv", "ismdev20.prv", frozenset({77, 98, 100, 139, 142, 144, 169, 171, 172, 179, 181})),
)
# The writers that look the nukta up like any glyph (they have no rule that writes it after its letter).
NUKTA_BY_ROW = frozenset({"MarathiSharada", "macamruta"})


# (family, font-to-sl30 file, its second file, sl30-to-font file)
SL30_FORWARD_WITH_SECOND = (
    ("naidunia", "dundev07.prv", "dundev08.prv", "dundev09.prv"),
    ("tamvo", "tamvodev01.prv", "tamvodev02.prv", "tamvodev03.prv"),
    ("sahara", "sahdev01.prv", "sahdev02.prv", "sahdev03.prv"),
)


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
    args = ap.parse_args(argv)
    try:
        files = build(args.maps)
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

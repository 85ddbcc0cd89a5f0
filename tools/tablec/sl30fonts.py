"""Rows of the pair tables of the sl30-group fonts of the akruti layout (apsmono, akrutimono, akrutifree, akrutipub,
akshar, millenium) and of milan, au and shreelipi10_bhiwandi (the row contracts "sl30 akruti", "sl30 akruti shared",
"sl30 positional" and "sl30 milan" of the family table).

Two row contracts:
  * positional (milan, au, shreelipi10_bhiwandi both ways, and every akruti hub-to-font file): row b holds the
    other side's text of byte b;
  * akruti font-to-hub (two files, read by a reverse lookup from row 0): row r holds the font byte that reads as
    sl30 byte r (a second font byte of the same reading goes to row 256 + r, whose low eight bits are r again);
    bytes of the engine's target-row set and bytes whose reading is more than one sl30 byte go to rows from 256
    on, with that reading in the row-aligned second file. A half form that the font completes with its stem has
    the full letter in the second file: that makes it a lead byte, which the engine joins with its stem.
"""

from __future__ import annotations

import glyphmap
import prvrows
from glyphmap import DOTTED, GlyphMap

NUKTA = "\u093c"
HALANT = "\u094d"
STEMLESS_RAKAR = set("टठडढ")

# Sign clusters that sl30 writes with two glyphs.
SL30_PARTS = {
    DOTTED + "ो": [DOTTED + "ा", DOTTED + "े"],
    DOTTED + "ौ": [DOTTED + "ा", DOTTED + "ै"],
    DOTTED + "ॉ": [DOTTED + "ा", DOTTED + "ॅ"],
    DOTTED + "ुँ": [DOTTED + "ु", DOTTED + "ँ"],
    DOTTED + "्ल": [DOTTED + HALANT, "ल"],
    DOTTED + "्न": [DOTTED + HALANT, "न"],
}


class MapFault(Exception):
    pass


def spell_sl30(sl30: GlyphMap, text: str, what: str) -> tuple[int, ...]:
    """sl30 bytes for a font glyph's text: the map's own spelling, with the sign clusters sl30 writes in two
    glyphs, a consonant with the rakar (171, or 173 under the letters without a stem) and a nukta letter (the
    nukta 181 before the letter)."""
    codes = _spell(sl30, text)
    if codes is None:
        raise MapFault(f"{what}: sl30 has no glyph or spelling for {text!r}")
    return codes


def _spell(sl30: GlyphMap, text: str) -> tuple[int, ...] | None:
    bare = text.split("#", 1)[0]
    own = sl30.by_text(text) or sl30.by_text(bare)
    if own is not None:
        return own.codes
    if bare in SL30_PARTS:
        parts = [_spell(sl30, p) for p in SL30_PARTS[bare]]
        return None if None in parts else tuple(b for p in parts for b in p)
    if NUKTA in bare and not bare.startswith(DOTTED):
        rest = _spell(sl30, bare.replace(NUKTA, "", 1))
        return None if rest is None else (181,) + rest
    if len(bare) >= 3 and bare.endswith(HALANT + "र") and bare[0] != DOTTED:
        head = _spell(sl30, bare[:-2])
        if head is not None:
            return head + ((173,) if bare[-3] in STEMLESS_RAKAR else (171,))
    return sl30.spell(text)


def font_to_sl30(font: GlyphMap, sl30: GlyphMap, full_rows: frozenset[int] = frozenset()) -> list[bytes]:
    """Positional rows 0-255: the sl30 text of each font byte (bytes up to 32 pass through the engines). The half
    forms in `full_rows` give their full letter: the reader adds the halant itself where no stem follows."""
    singles = font.singles()
    rows = []
    for b in range(256):
        g = singles.get(b)
        if b in full_rows:
            if g is None or not g.bare.endswith(HALANT):
                raise MapFault(f"{font.name} byte {b}: the reader completes it as a half form, the map does not")
            rows.append(bytes(spell_sl30(sl30, g.bare[:-1], f"{font.name} byte {b} ({g.where})")))
        elif b <= 32:
            rows.append(b"")
        elif g is None:
            rows.append(bytes([b]) if 33 <= b <= 122 else b"")
        elif g.silent:
            rows.append(b"")
        else:
            rows.append(bytes(spell_sl30(sl30, g.text, f"{font.name} byte {b} ({g.where})")))
    return rows


def sl30_to_font(sl30: GlyphMap, font: GlyphMap, skip_roles=frozenset({"nukta"})) -> list[bytes]:
    """Positional rows 0-255: the font text of each sl30 byte; the marks and the nukta (which the engines write
    themselves) stay empty."""
    singles = sl30.singles()
    rows = []
    for b in range(256):
        g = singles.get(b)
        if b <= 32:
            rows.append(b"")
        elif g is None:
            rows.append(bytes([b]) if 33 <= b <= 122 else b"")
        elif g.silent or g.role in skip_roles:
            rows.append(b"")
        else:
            codes = font.spell(g.text)
            if codes is None:
                raise MapFault(f"{font.name} has no glyph or spelling for sl30 byte {b} {g.text!r}")
            rows.append(bytes(codes))
    return rows


def akruti_to_sl30(font: GlyphMap, sl30: GlyphMap, stem: int, target_set: set[int],
                   high_rows_read: bool = False) -> tuple[list[bytes], list[bytes]]:
    """The two row-aligned files of an akruti font-to-hub pair (see the module's text). A byte is placed at the
    row of its own reading, else 256 rows further, else (a half form) at the row of its full letter; a byte that
    fits none of them, and every byte of the target-row set, takes a row from 256 on with its text."""
    singles = font.singles()
    full_of = {g.codes[0]: g for g in font.glyphs if len(g.codes) == 2 and g.codes[1] == stem and not g.silent}
    source: dict[int, bytes] = {}
    target: dict[int, bytes] = {}
    high: list[tuple[int, bytes]] = []

    def full_text(b: int) -> tuple[int, ...] | None:
        full = full_of.get(b)
        return None if full is None else spell_sl30(sl30, full.text, f"{font.name} {full.where}")

    # Glyphs without text (the end glyph of the hooked letters) take row 0 and then row 256: the row index that
    # the engine appends for them is the byte 0, which appends nothing. Without a row they would be copied.
    for b, g in sorted(singles.items()):
        if b > 32 and g.silent and b not in target_set:
            row = 0 if 0 not in source else 256
            if row in source:
                raise MapFault(f"{g.where}: {font.name} has more than two glyphs without text")
            source[row] = bytes([b])
    # In the map's order: the glyph listed first of two with one reading takes the row of that reading, and it is
    # also the one that writing picks.
    order = list(dict.fromkeys([g.codes[0] for g in font.glyphs if len(g.codes) == 1 and not g.readonly] +
                               list(full_of)))
    for b in order:
        g = singles.get(b)
        if b <= 32 or (g is not None and g.silent):
            continue
        own = spell_sl30(sl30, g.text, f"{font.name} byte {b} ({g.where})") if g is not None else None
        full = full_text(b) if g is None or g.role == "half form" else None
        if b in target_set:
            high.append((b, bytes(own if own is not None else full)))
            continue
        rows = []
        if own is not None and len(own) == 1:
            rows += [own[0], own[0] + 256]
        if full is not None and len(full) == 1:
            rows += [full[0], full[0] + 256]
        row = next((r for r in rows if r not in source and 0 < r <= prvrows.LAST_ROW), None)
        if row is None:
            if full is None and high_rows_read:
                high.append((b, bytes(own)))  # the engine takes the text of a row from 256 on
                continue
            if full is None:
                raise MapFault(f"{g.where}: {font.name} byte {b} reads as {list(own)}, which no free row can "
                               f"give (its engine takes a table text only for the bytes of its target-row set)")
            high.append((b, bytes(full)))
            continue
        source[row] = bytes([b])
        if full is not None:
            target[row] = bytes(full)
        elif row >= 256 and high_rows_read:
            target[row] = bytes(own)  # the engine appends this row's text, not its index
    row = 256
    for b, text in high:
        while row in source:
            row += 1
        if row > prvrows.LAST_ROW:
            raise MapFault(f"{font.name}: more rows than the table holds")
        source[row] = bytes([b])
        target[row] = text
        row += 1
    last = max(source)
    first = [source.get(k, b"") for k in range(last + 1)]
    second = [target.get(k, prvrows.NO_TARGET) for k in range(last + 1)]
    return first, second


def milan_rows(sl30: GlyphMap, font: GlyphMap) -> list[bytes]:
    """sl30 to milan. The writer's rules take two rows for more than their glyph: after ज्ज् (130) it drops the
    bar and writes the halant 178 itself, so row 130 is the full ज्ज; for प्र (224) it writes 112 before the row and
    59 62 after it, so row 224 is empty. sl30 passes ASCII punctuation through, where milan has letters on most
    punctuation keys: a mark sl30 has no glyph of is written as milan's glyph of that mark (sl30 "!" as 209)."""
    rows = sl30_to_font(sl30, font)
    rows[130] = bytes(font.spell("ज्ज") or b"")
    rows[224] = b""
    own = sl30.singles()
    for b in range(33, 127):
        if b in own:
            continue
        g = font.by_text(chr(b))
        if g is not None:
            rows[b] = bytes(g.codes)
    return rows

"""Glyph maps: one readable file per layout (a hub or a font), and the spelling of text in a layout.

A map row is: bytes (decimal, space separated) TAB text TAB role TAB basis TAB note. The text is the
Devanagari the glyph stands for; signs sit on the dotted circle (U+25CC), text before the circle comes
before its cluster (the reph). "text#tag" names a glyph variant of the same text. Rows whose role is
"read" are spellings that only the font-to-hub engine's own rules read; they never give a table row.
The tag "#alt" marks a glyph that reads as its text but is never written for it: the layout has another
spelling of the text that its typists use (Kruti Dev typists type नहीं as "ugha", not with the glyph ीं).

Directives:
  @base NAME        start from the single-byte rows of another map (its byte codes and meanings);
                    a later row for the same byte or the same text replaces the inherited one.
"""

from __future__ import annotations

import os
from dataclasses import dataclass, field

DOTTED = "\u25cc"

# Roles whose rows carry no text (their table rows stay empty).
SILENT_ROLES = {"mark", "spacer", "part"}

# The tag of a glyph that is read but never written (another spelling of its text is the one typists use).
ALTERNATE_TAG = "#alt"

# A glyph of this role that another layout cannot spell is left out of that layout's text (no hub has a code for
# it: the multiplication sign, typographic quotes).
SYMBOL_ROLE = "symbol"

# Text that a layout may spell from smaller glyphs when it has no glyph of its own for it.
DECOMPOSE = {
    "आ": ["अ", DOTTED + "ा"],
    "ई": ["इ", "र्" + DOTTED],
    "ऐ": ["ए", DOTTED + "े"],
    "ओ": ["अ", DOTTED + "ा", DOTTED + "े"],
    "औ": ["अ", DOTTED + "ा", DOTTED + "ै"],
    "ऑ": ["अ", DOTTED + "ा", DOTTED + "ॅ"],
    "ऍ": ["ए", DOTTED + "ॅ"],
    "ॲ": ["अ", DOTTED + "ॅ"],
    DOTTED + "ो": [DOTTED + "ा", DOTTED + "े"],
    DOTTED + "ौ": [DOTTED + "ा", DOTTED + "ै"],
    DOTTED + "ॉ": [DOTTED + "ा", DOTTED + "ॅ"],
    DOTTED + "िं": [DOTTED + "ि"],
    DOTTED + "ें": [DOTTED + "े", DOTTED + "ं"],
    "र्" + DOTTED + "े": [DOTTED + "े", "र्" + DOTTED],
    "र्" + DOTTED + "ें": [DOTTED + "े", "र्" + DOTTED + "ं"],
    DOTTED + "ैं": [DOTTED + "ै", DOTTED + "ं"],
    "र्" + DOTTED + "ै": [DOTTED + "ै", "र्" + DOTTED],
    "र्" + DOTTED + "ैं": [DOTTED + "ै", "र्" + DOTTED + "ं"],
    DOTTED + "ीं": [DOTTED + "ी", DOTTED + "ं"],
    "र्" + DOTTED + "ी": [DOTTED + "ी", "र्" + DOTTED],
    "र्" + DOTTED + "ीं": [DOTTED + "ी", "र्" + DOTTED + "ं"],
    "र्" + DOTTED + "ं": ["र्" + DOTTED, DOTTED + "ं"],
    DOTTED + "्रु": [DOTTED + "्र", DOTTED + "ु"],
    DOTTED + "्रू": [DOTTED + "्र", DOTTED + "ू"],
    DOTTED + "्रु#t": [DOTTED + "्र#t", DOTTED + "ु"],
    DOTTED + "्रू#t": [DOTTED + "्र#t", DOTTED + "ू"],
    DOTTED + "्व": [DOTTED + "्", "व"],
    DOTTED + "्व#t": [DOTTED + "्", "व"],
    DOTTED + "्य": [DOTTED + "्", "य"],
    # pre-base i glyphs that carry the reph: the hubs write the reph behind the cluster
    "र्" + DOTTED + "ि": [DOTTED + "ि", "र्" + DOTTED],
    "र्" + DOTTED + "िं": [DOTTED + "ि", "र्" + DOTTED + "ं"],
    DOTTED + "ो": [DOTTED + "ा", DOTTED + "े"],
    DOTTED + "ौ": [DOTTED + "ा", DOTTED + "ै"],
    DOTTED + "ुँ": [DOTTED + "ु", DOTTED + "ँ"],
    "॥": ["।", "।"],
    DOTTED + "्ल": [DOTTED + "्", "ल#m"],
    # the vowel ऌ is written as the Marathi ल with the sign vocalic R
    "ऌ": ["ल#m", DOTTED + "ृ"],
    # the II sign with candrabindu (with or without the reph) in one glyph
    DOTTED + "ीँ": [DOTTED + "ी", DOTTED + "ँ"],
    "र्" + DOTTED + "ीँ": ["र्" + DOTTED + "ी", DOTTED + "ँ"],
    # the hubs write the nukta before its letter
    "ख़": [DOTTED + "़", "ख"],
    "ख़्": [DOTTED + "़", "ख्"],
}


class MapError(Exception):
    pass


@dataclass
class Glyph:
    codes: tuple[int, ...]
    text: str          # with its #tag, if any
    role: str
    basis: str
    note: str
    where: str         # file:line, for messages

    @property
    def bare(self) -> str:
        return self.text.split("#", 1)[0]

    @property
    def silent(self) -> bool:
        return self.role in SILENT_ROLES or self.text == ""

    @property
    def readonly(self) -> bool:
        return self.role == "read"

    @property
    def alternate(self) -> bool:
        """Read as its text, never written for it (typists spell the text otherwise)."""
        return self.text.endswith(ALTERNATE_TAG)


@dataclass
class GlyphMap:
    name: str
    glyphs: list[Glyph] = field(default_factory=list)

    # -- lookups -------------------------------------------------------------------------------------
    def singles(self) -> dict[int, Glyph]:
        out: dict[int, Glyph] = {}
        for g in self.glyphs:
            if len(g.codes) == 1 and not g.readonly:
                out[g.codes[0]] = g
        return out

    def writable(self) -> list[Glyph]:
        return [g for g in self.glyphs if not g.readonly and not g.silent and not g.alternate]

    def by_text(self, text: str) -> Glyph | None:
        """The first writable glyph with exactly this text (tag included)."""
        for g in self.writable():
            if g.text == text:
                return g
        return None

    def role_of(self, role: str) -> Glyph | None:
        for g in self.writable():
            if g.role == role and "#" not in g.text:
                return g
        return None

    # -- spelling ------------------------------------------------------------------------------------
    def spell(self, text: str) -> tuple[int, ...] | None:
        """Bytes of this layout for a text (a glyph text of some other layout), or None."""
        g = self.by_text(text)
        if g is not None:
            return g.codes
        bare = text.split("#", 1)[0]
        if bare != text:
            g = self.by_text(bare)
            if g is not None:
                return g.codes
        for g in self.writable():
            if g.bare == bare:
                return g.codes             # another variant of the same text
        for key in (text, bare):
            if key in DECOMPOSE:
                parts = [self.spell(p) for p in DECOMPOSE[key]]
                if all(p is not None for p in parts):
                    return tuple(b for p in parts for b in p)
        if bare.count(DOTTED) > 1 and bare.startswith(DOTTED):
            # one glyph for two signs: the signs one after the other
            parts = [self.spell(DOTTED + p) for p in bare.split(DOTTED)[1:]]
            if all(p is not None for p in parts):
                return tuple(b for p in parts for b in p)
        if DOTTED in bare or not bare:
            return None
        if all(33 <= ord(c) <= 126 for c in bare):
            return tuple(ord(c) for c in bare)   # ASCII punctuation passes through every layout
        if len(bare) > 1 and "\u0940" <= bare[-1] <= "\u094c" or len(bare) > 1 and bare[-1] in "\u093e\u0962\u0963":
            # a letter with a sign after it, in two glyphs
            letter, sign = self.spell(bare[:-1]), self.spell(DOTTED + bare[-1])
            if letter is not None and sign is not None:
                return letter + sign
        if "\u093c" in bare:
            # a letter with the nukta in one glyph: the nukta, then the letter (as the hubs write it)
            nukta, letter = self.spell(DOTTED + "\u093c"), self.spell(bare.replace("\u093c", ""))
            if nukta is not None and letter is not None:
                return nukta + letter
        return self._spell_cluster(bare)

    def _spell_cluster(self, text: str) -> tuple[int, ...] | None:
        """Spelling of a consonant cluster from letters, half forms and conjuncts: the longest piece
        first, trying shorter ones where the rest of the cluster cannot be spelled."""
        if not text:
            return ()
        for j in range(len(text), 0, -1):
            codes = self._letter(text[:j])
            if codes is not None:
                rest = self._spell_cluster(text[j:])
                if rest is not None:
                    return codes + rest
        return None

    def _letter(self, piece: str) -> tuple[int, ...] | None:
        g = self.by_text(piece)
        if g is not None:
            return g.codes
        halant = "\u094d"
        stem = self.role_of("stem")
        sign_halant = self.by_text(DOTTED + halant)
        if piece.endswith(halant) and len(piece) > 1:
            # a half form: the full letter and the halant
            full = self.by_text(piece[:-1])
            if full is not None and sign_halant is not None and len(piece) == 2:
                return full.codes + sign_halant.codes
        elif stem is not None:
            half = self.by_text(piece + halant)
            if half is not None and len(half.codes) == 1 and half.role == "half form":
                return half.codes + stem.codes
        if len(piece) == 3 and piece.endswith(halant + "र"):
            # a consonant with the rakar: the letter and the rakar sign (its form under a letter
            # without a stem, where the layout has one)
            full = self._letter(piece[0])
            if full is not None:
                stemless = stem is None or full[-len(stem.codes):] != stem.codes
                for sign in ((DOTTED + "्र#t", DOTTED + "्र") if stemless else (DOTTED + "्र",)):
                    r = self.by_text(sign)
                    if r is not None:
                        return full + r.codes
        return None


def _parse_codes(field_: str, where: str) -> tuple[int, ...]:
    try:
        codes = tuple(int(x) for x in field_.split())
    except ValueError:
        raise MapError(f"{where}: bytes must be decimal numbers: {field_!r}")
    if not codes:
        raise MapError(f"{where}: a row needs at least one byte")
    for c in codes:
        if not 0 <= c <= 255:
            raise MapError(f"{where}: byte {c} is outside 0-255")
    return codes


def load(path: str, _seen: tuple[str, ...] = ()) -> GlyphMap:
    name = os.path.splitext(os.path.basename(path))[0]
    if name in _seen:
        raise MapError(f"{path}: @base loop through {' -> '.join(_seen + (name,))}")
    gm = GlyphMap(name)
    with open(path, encoding="utf-8") as fh:
        lines = fh.read().splitlines()
    for n, line in enumerate(lines, 1):
        where = f"{os.path.basename(path)}:{n}"
        if not line.strip() or line.startswith("#"):
            continue
        if line.startswith("@base"):
            parts = line.split()
            if len(parts) != 2:
                raise MapError(f"{where}: @base takes one map name")
            base = load(os.path.join(os.path.dirname(path), parts[1] + ".tsv"), _seen + (name,))
            for g in base.glyphs:
                if len(g.codes) == 1 and not g.readonly:
                    gm.glyphs.append(Glyph(g.codes, g.text, g.role, "base " + parts[1], g.note, g.where))
            continue
        f = line.split("\t")
        if len(f) < 3:
            raise MapError(f"{where}: a row needs bytes, text and role (TAB separated)")
        f += [""] * (5 - len(f))
        g = Glyph(_parse_codes(f[0], where), f[1].strip(), f[2].strip(), f[3].strip(), f[4].strip(), where)
        # a row of this file replaces an inherited row for the same byte, and a single-byte row of this file
        # also the inherited glyph of the same text (the glyph has moved)
        moved = not g.readonly and len(g.codes) == 1 and g.text
        gm.glyphs = [o for o in gm.glyphs
                     if not (o.basis.startswith("base ") and
                             (o.codes == g.codes or (moved and o.text == g.text)))]
        gm.glyphs.append(g)
    _check(gm)
    return gm


def _check(gm: GlyphMap) -> None:
    seen: dict[tuple[int, ...], Glyph] = {}
    for g in gm.glyphs:
        if g.readonly:
            continue
        if g.codes in seen:
            raise MapError(f"{g.where}: bytes {' '.join(map(str, g.codes))} are already defined at "
                           f"{seen[g.codes].where}")
        seen[g.codes] = g

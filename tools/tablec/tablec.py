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
from glyphmap import GlyphMap  # noqa: E402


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
        out.append((f03, 0, forward(sl30, font, 0, 32, frozenset() if key == "MarathiSharada" else nukta), {}))

    out += sl30fonts.build(maps_dir)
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

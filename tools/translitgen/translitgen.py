#!/usr/bin/env python3
"""Generates the transliteration engine's data from its readable sources.

  translitgen.py nameparts <name_parts.tsv> <out.cpp>
      The name-part tables (start, plain, end and word parts in Marathi and Hindi) as C++ arrays.
  translitgen.py dict <dictionary.tsv> <marathi|hindi> <out-folder>
      The installed dictionary of one language: the 23 bucket files "<n>_hash.dll" and the empty
      "user_dict.dll" and "dicten.dll".

Devanagari is written in the sources as Unicode and converted to ISCII (IS 13194:1991) here; "{AE}" stands
for a raw byte. In a language column "=" means "as in the Marathi column" and "-" means "no entry".
"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "common"))
from generated import write_atomically  # noqa: E402

STORED_WORD_SHIFT = 0x60  # the same constant as the library's kStoredWordShift
BUCKETS = 23

ISCII = {}
for byte, chars in [
    (0xA1, "ँ"), (0xA2, "ं"), (0xA3, "ः"),
    (0xA4, "अ"), (0xA5, "आ"), (0xA6, "इ"), (0xA7, "ई"), (0xA8, "उ"), (0xA9, "ऊ"), (0xAA, "ऋ"),
    (0xAB, "ऎ"), (0xAC, "ए"), (0xAD, "ऐ"), (0xAE, "ऍ"), (0xAF, "ऒ"), (0xB0, "ओ"), (0xB1, "औ"), (0xB2, "ऑ"),
    (0xB3, "क"), (0xB4, "ख"), (0xB5, "ग"), (0xB6, "घ"), (0xB7, "ङ"), (0xB8, "च"), (0xB9, "छ"), (0xBA, "ज"),
    (0xBB, "झ"), (0xBC, "ञ"), (0xBD, "ट"), (0xBE, "ठ"), (0xBF, "ड"), (0xC0, "ढ"), (0xC1, "ण"), (0xC2, "त"),
    (0xC3, "थ"), (0xC4, "द"), (0xC5, "ध"), (0xC6, "न"), (0xC7, "ऩ"), (0xC8, "प"), (0xC9, "फ"), (0xCA, "ब"),
    (0xCB, "भ"), (0xCC, "म"), (0xCD, "य"), (0xCE, "य़"), (0xCF, "र"), (0xD0, "ऱ"), (0xD1, "ल"), (0xD2, "ळ"),
    (0xD3, "ऴ"), (0xD4, "व"), (0xD5, "श"), (0xD6, "ष"), (0xD7, "स"), (0xD8, "ह"),
    (0xDA, "ा"), (0xDB, "ि"), (0xDC, "ी"), (0xDD, "ु"), (0xDE, "ू"), (0xDF, "ृ"), (0xE0, "ॆ"), (0xE1, "े"),
    (0xE2, "ै"), (0xE3, "ॅ"), (0xE4, "ॊ"), (0xE5, "ो"), (0xE6, "ौ"), (0xE7, "ॉ"), (0xE8, "्"), (0xE9, "़"),
    (0xEA, "।"),
]:
    ISCII[chars] = bytes([byte])
# Precomposed nukta letters.
for char, base in [("क़", 0xB3), ("ख़", 0xB4), ("ग़", 0xB5), ("ज़", 0xBA), ("ड़", 0xBF), ("ढ़", 0xC0), ("फ़", 0xC9)]:
    ISCII[char] = bytes([base, 0xE9])


def to_iscii(text, where):
    out = bytearray()
    i = 0
    while i < len(text):
        m = re.match(r"\{([0-9A-Fa-f]{2})\}", text[i:])
        if m:
            out.append(int(m.group(1), 16))
            i += len(m.group(0))
            continue
        ch = text[i]
        if ch in ISCII:
            out += ISCII[ch]
        elif ord(ch) < 0x80:
            out.append(ord(ch))
        else:
            sys.exit(f"{where}: no ISCII byte for {ch!r} (U+{ord(ch):04X})")
        i += 1
    return bytes(out)


def rows(path):
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            yield f"{path}:{number}", line.split("\t")


def language_text(cells, column, where):
    marathi = cells[column]
    hindi = cells[column + 1] if len(cells) > column + 1 else "="
    return {
        "marathi": None if marathi == "-" else marathi,
        "hindi": None if hindi == "-" else (marathi if hindi == "=" else hindi),
    }


FAMILIES = [("start", "Start"), ("plain", "Plain"), ("end", "End"), ("word", "Word")]


def name_parts(source, target):
    tables = {(family, lang): [] for family, _ in FAMILIES for lang in ("marathi", "hindi")}
    for where, cells in rows(source):
        if len(cells) < 3:
            sys.exit(f"{where}: expected family, key and spellings")
        family, key = cells[0], cells[1]
        if family not in dict(FAMILIES):
            sys.exit(f"{where}: unknown family {family!r}")
        if not key or not ("a" <= key[0] <= "z") or not key.isascii() or key != key.lower():
            sys.exit(f"{where}: a key is lower-case English starting with a letter")
        for lang, text in language_text(cells, 2, where).items():
            if text is None:
                continue
            iscii = to_iscii(text, where)
            if not iscii or len(key) + len(iscii) > 18:
                sys.exit(f"{where}: {key} and its {lang} spelling must fit 18 bytes together")
            tables[(family, lang)].append((key, iscii))

    out = [f"// Generated from {os.path.basename(source)} by translitgen.py; do not edit.",
           '#include "engine.h"', "", "namespace karvelo::translit {", "", "namespace {", "",
           "struct LetterSpan {", "  unsigned short first;", "  unsigned short count;", "};", ""]
    for family, name in FAMILIES:
        for lang in ("marathi", "hindi"):
            entries = tables[(family, lang)]
            # Grouped by first letter, each letter's entries in their source order.
            entries = sorted(entries, key=lambda e: e[0][0])
            tables[(family, lang)] = entries
            ident = f"k{name}{lang.capitalize()}"
            out.append(f"constexpr NamePart {ident}[] = {{")
            for key, iscii in entries:
                data = key.encode("ascii") + iscii
                chars = ", ".join(f"'\\x{b:02X}'" for b in data)
                out.append(f"    {{{len(key)}, {len(iscii)}, {{{chars}}}}},  // {key}")
            out.append("};")
            spans = []
            for letter in "abcdefghijklmnopqrstuvwxyz":
                idx = [i for i, (k, _) in enumerate(entries) if k[0] == letter]
                spans.append((idx[0], len(idx)) if idx else (0, 0))
            out.append(f"constexpr LetterSpan {ident}Letters[26] = {{")
            out.append("    " + ", ".join(f"{{{a}, {b}}}" for a, b in spans) + ",")
            out.append("};")
            out.append("")
    out.append("struct Table {")
    out.append("  const NamePart* entries;")
    out.append("  std::size_t count;")
    out.append("  const LetterSpan* letters;")
    out.append("};")
    out.append("")
    out.append("Table table(PartFamily family, bool hindi) {")
    out.append("  switch (family) {")
    for family, name in FAMILIES:
        out.append(f"    case PartFamily::{name}:")
        out.append(f"      return hindi ? Table{{k{name}Hindi, std::size(k{name}Hindi), k{name}HindiLetters}}")
        out.append(f"                   : Table{{k{name}Marathi, std::size(k{name}Marathi), k{name}MarathiLetters}};")
    out.append("  }")
    out.append("  return {};")
    out.append("}")
    out.append("")
    out.append("}  // namespace")
    out.append("")
    out.append("NamePartRange namePartsAt(PartFamily family, bool hindi, unsigned char letter) {")
    out.append("  if (letter < 'a' || letter > 'z') return {};")
    out.append("  const Table t = table(family, hindi);")
    out.append("  const LetterSpan span = t.letters[letter - 'a'];")
    out.append("  return {t.entries + span.first, span.count};")
    out.append("}")
    out.append("")
    out.append("NamePartRange namePartsAll(PartFamily family, bool hindi) {")
    out.append("  const Table t = table(family, hindi);")
    out.append("  return {t.entries, t.count};")
    out.append("}")
    out.append("")
    out.append("}  // namespace karvelo::translit")
    write_atomically(target, ("\n".join(out) + "\n").encode("ascii"))


def dictionary(source, language, folder):
    if language not in ("marathi", "hindi"):
        sys.exit("language is marathi or hindi")
    buckets = [bytearray() for _ in range(BUCKETS)]
    seen = set()
    for where, cells in rows(source):
        if len(cells) < 2:
            sys.exit(f"{where}: expected an English word and its spellings")
        english = cells[0]
        if not english or english != english.lower() or any(not (0x21 <= ord(c) <= 0x8F) or c == "." for c in english):
            sys.exit(f"{where}: {english!r} is not a storable lower-case English word")
        text = language_text(cells, 1, where)[language]
        if text is None:
            continue
        iscii = to_iscii(text, where)
        if not iscii or b" " in iscii or b"\r" in iscii or b"\n" in iscii:
            sys.exit(f"{where}: the spelling of {english!r} must be one ISCII word")
        if (english, iscii) in seen:
            sys.exit(f"{where}: {english!r} is listed twice with the same spelling")
        seen.add((english, iscii))
        raw = english.encode("ascii")
        stored = bytes((b + STORED_WORD_SHIFT) % 256 for b in raw)
        buckets[sum(raw) % BUCKETS] += stored + b" " + iscii + b"\r\n"
    os.makedirs(folder, exist_ok=True)
    for number, content in enumerate(buckets):
        write_atomically(os.path.join(folder, f"{number}_hash.dll"), bytes(content))
    for name in ("user_dict.dll", "dicten.dll"):
        write_atomically(os.path.join(folder, name), b"")


def main(argv):
    if len(argv) == 4 and argv[1] == "nameparts":
        name_parts(argv[2], argv[3])
    elif len(argv) == 5 and argv[1] == "dict":
        dictionary(argv[2], argv[3], argv[4])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)

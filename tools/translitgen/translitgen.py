#!/usr/bin/env python3
"""Generates the transliteration engine's data from its readable sources.

  translitgen.py nameparts <name_parts.tsv> <out.cpp>
      The name-part tables (start, plain, end and word parts in Marathi and Hindi) as C++ arrays.
  translitgen.py dict <dictionary.tsv> <marathi|hindi> <out-folder> [--rules <rulespell>]
      The installed dictionary of one language: the 23 bucket files "<n>_hash.dll" and the empty
      "user_dict.dll" and "dicten.dll". The source is checked first and nothing is written when a row is
      faulty; with --rules, the rows are also checked against the rule spelling that the rulespell tool
      reports (a spelling the rules already give, or a word the address expander rewrites, is refused).

Devanagari is written in the sources as Unicode and converted to ISCII (IS 13194:1991) here; "{AE}" stands
for a raw byte. In a language column "=" means "as in the Marathi column" and "-" means "no entry".
"""
import os
import re
import subprocess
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
            line = line.rstrip("\r\n")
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


# A dictionary line, its CR LF included, fits the library's classic 50-byte line buffer with its zero byte.
LINE_LIMIT = 49
# Bytes that end a word in a phrase: a word holding one is never looked up whole.
WORD_SEPARATORS = " -;*.,"

CONSONANTS = set("कखगघङचछजझञटठडढणतथदधनऩपफबभमयय़रऱलळऴवशषसह") | set("क़ख़ग़ज़ड़ढ़फ़")
VOWEL_SIGNS = set("ािीुूृॆेैॅॊोौॉ")
NASALS = set("ँंः")


def devanagari_fault(text):
    """Why a Devanagari spelling is not a well-formed word, or None."""
    previous = None
    for ch in text:
        if ch in VOWEL_SIGNS and previous not in CONSONANTS and previous != "़":
            return f"the vowel sign {ch!r} does not follow a consonant"
        if ch == "्" and previous not in CONSONANTS and previous != "़":
            return "a virama does not follow a consonant"
        if ch == "़" and previous not in CONSONANTS:
            return "a nukta does not follow a consonant"
        if ch in NASALS and (previous is None or previous in NASALS or previous == "्"):
            return f"{ch!r} does not follow a letter or a vowel sign"
        previous = ch
    return None


def rule_spellings(rules, words):
    """{word: (expanded, {"marathi": iscii, "hindi": iscii})} as the library spells the words without a
    dictionary, from the rulespell tool."""
    if not words:
        return {}
    done = subprocess.run([rules], input="".join(w + "\n" for w in words).encode("ascii"),
                          stdout=subprocess.PIPE, check=False)
    lines = done.stdout.decode("latin-1").splitlines()
    if done.returncode != 0 or len(lines) != len(words):
        sys.exit(f"{rules}: the rule spellings could not be had")
    out = {}
    for word, line in zip(words, lines):
        expanded, marathi, hindi = line.split("\t")
        out[word] = (expanded, {"marathi": bytes.fromhex(marathi), "hindi": bytes.fromhex(hindi)})
    return out


def check_dictionary(source, rules=None):
    """Reads and checks the dictionary source. Returns [(where, english, {language: iscii or None})] or exits
    with every fault found: a word that cannot be stored or looked up, a word listed twice, a spelling that is
    not one well-formed ISCII word, a line beyond the line format's limit, and a spelling that the rules
    already give (the dictionary keeps only what the rules get wrong)."""
    faults = []
    entries = []
    first_row = {}
    for where, cells in rows(source):
        if len(cells) != 3 or not all(cells):
            faults.append(f"{where}: expected three cells: an English word, its Marathi and its Hindi spelling")
            continue
        english = cells[0]
        if (not english or english != english.lower() or not english.isascii()
                or any(not (0x21 <= ord(c) <= 0x7E) or c in WORD_SEPARATORS for c in english)):
            faults.append(f"{where}: {english!r} is not one storable lower-case English word")
            continue
        if english in first_row:
            faults.append(f"{where}: {english!r} is listed twice (first at {first_row[english]})")
            continue
        first_row[english] = where
        if cells[1] == "-" and cells[2] == "=":
            faults.append(f"{where}: {english!r}: Hindi \"=\" needs a Marathi spelling")
            continue
        if cells[1] == "-" and cells[2] == "-":
            faults.append(f"{where}: {english!r} has no spelling in either language")
            continue
        spellings = {}
        for language, text in language_text(cells, 1, where).items():
            if text is None:
                spellings[language] = None
                continue
            fault = devanagari_fault(text)
            missing = [ch for ch in text if ch not in ISCII]
            if missing:
                faults.append(f"{where}: {english!r}: no ISCII byte for {missing[0]!r} (U+{ord(missing[0]):04X})")
                continue
            if fault:
                faults.append(f"{where}: {english!r}: {language} {text!r}: {fault}")
                continue
            iscii = to_iscii(text, where)
            length = len(english) + 1 + len(iscii) + 2
            if length > LINE_LIMIT:
                faults.append(f"{where}: {english!r}: the {language} line takes {length} bytes, more than "
                              f"{LINE_LIMIT}")
                continue
            spellings[language] = iscii
        entries.append((where, english, spellings))
    if rules:
        spelt = rule_spellings(rules, [english for _, english, _ in entries])
        for where, english, spellings in entries:
            expanded, by_rules = spelt[english]
            if expanded != english:
                faults.append(f"{where}: {english!r} is never looked up: the address expander makes it "
                              f"{expanded!r}")
            for language, iscii in spellings.items():
                if iscii is not None and iscii == by_rules[language]:
                    faults.append(f"{where}: {english!r}: the rules already spell the {language} word so; write "
                                  f"\"-\" in that column")
    if faults:
        sys.exit("\n".join(faults))
    return entries


def dictionary(source, language, folder, rules=None):
    if language not in ("marathi", "hindi"):
        sys.exit("language is marathi or hindi")
    buckets = [bytearray() for _ in range(BUCKETS)]
    for _, english, spellings in check_dictionary(source, rules):
        iscii = spellings.get(language)
        if iscii is None:
            continue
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
    elif len(argv) in (5, 7) and argv[1] == "dict" and (len(argv) == 5 or argv[5] == "--rules"):
        dictionary(argv[2], argv[3], argv[4], argv[6] if len(argv) == 7 else None)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)

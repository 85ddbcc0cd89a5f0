#!/usr/bin/env python3
"""Generates the toolkit's text databases from data/ui.

  uidatagen.py --source DIR --captions OUT/captions.dll --messages OUT/Devmsg.dll --glyphrecode PROG --tables DIR

captions.tsv becomes captions.dll (one table per form: CAPID, CAPDV, CAPHN, CAPEN) and messages.tsv becomes
Devmsg.dll (table MsgSrvr: MSGID, MSGDV, MSGHN, MSGEN). Devanagari is written in the sources in Unicode: a
caption or message is stored in ISCII (IS 13194:1991), the code its script's FontCodeIP names; the tip of an
image button (a "swf" row) is drawn as stored in the tip face DVB-TTMarvikEN, so it is stored in that face's
layout (DVB-TT Surekh), converted from ISCII by the engine itself (glyphrecode). Each file is written under a
temporary name and renamed into place, and records its sources and this generator in MSysKarveloInfo.
"""
import argparse
import os
import sqlite3
import subprocess
import sys
import tempfile
import unicodedata

ISCII_CODE = 1000105
TIP_FACE_CODE = 1140104  # DVB-TT Surekh, the layout of the tip face DVB-TTMarvikEN

LETTERS = [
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
]
ISCII = {ch: bytes([b]) for b, ch in LETTERS}
ISCII.update({chr(0x0966 + d): bytes([0xF1 + d]) for d in range(10)})
ISCII["\u200d"] = bytes([0xE9])  # after a halant: the soft halant (half form), as in दुसऱ्या
SAFE_ASCII = set(" .,;:?!'\"()-/*<>|\\[]`")


def to_iscii(text, where):
    out = bytearray()
    for ch in unicodedata.normalize("NFD", text):
        if ch in ISCII:
            out += ISCII[ch]
        elif ch in SAFE_ASCII or ch.isdigit() and ord(ch) < 0x80:
            out.append(ord(ch))
        else:
            sys.exit(f"{where}: no ISCII byte for {ch!r} (U+{ord(ch):04X})")
    return bytes(out)


def to_tip_face(iscii, glyphrecode, tables, where):
    run = subprocess.run([glyphrecode, "--from", str(ISCII_CODE), "--to", str(TIP_FACE_CODE), "--data", tables],
                         input=iscii, capture_output=True)
    if run.returncode != 0 or not run.stdout:
        sys.exit(f"{where}: the engine refused the tip text: {run.stderr.decode(errors='replace').strip()}")
    return run.stdout


def latin1(data):
    """Bytes as the database layer stores 8-bit text: each byte through Windows-1252 into UTF-8."""
    undefined = {0x81, 0x8D, 0x8F, 0x90, 0x9D}
    return "".join(chr(b) if b in undefined else bytes([b]).decode("cp1252") for b in data)


def rows(path):
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            yield f"{os.path.basename(path)}:{number}", line


def read_captions(path, glyphrecode, tables):
    forms = {}
    form = None
    for where, line in rows(path):
        if line.startswith("[") and line.endswith("]"):
            form = line[1:-1]
            if form in forms:
                sys.exit(f"{where}: the form {form} has two blocks")
            forms[form] = []
            continue
        cells = line.split("\t")
        if form is None or len(cells) != 4:
            sys.exit(f"{where}: expected a [form] line or four TAB-separated cells")
        capid, dv, hn, en = cells
        if any(capid == row[0] for row in forms[form]):
            sys.exit(f"{where}: {capid} appears twice in {form}")
        dv, hn = to_iscii(dv, where), to_iscii(hn, where)
        if capid.startswith("swf"):
            dv, hn = (to_tip_face(t, glyphrecode, tables, where) for t in (dv, hn))
        forms[form].append((capid, latin1(dv), latin1(hn), en))
    return forms


def read_messages(path):
    messages = []
    for where, line in rows(path):
        cells = line.split("\t")
        if len(cells) != 4 or not (cells[0].startswith("msg") and len(cells[0]) == 6 and cells[0][3:].isdigit()):
            sys.exit(f"{where}: expected msgNNN and three texts")
        if any(cells[0] == m[0] for m in messages):
            sys.exit(f"{where}: {cells[0]} appears twice")
        messages.append((cells[0], latin1(to_iscii(cells[1], where)), latin1(to_iscii(cells[2], where)), cells[3]))
    return messages


def write_database(target, source, build):
    folder = os.path.dirname(target) or "."
    os.makedirs(folder, exist_ok=True)
    fd, tmp = tempfile.mkstemp(dir=folder, prefix="." + os.path.basename(target) + ".")
    os.close(fd)
    try:
        db = sqlite3.connect(tmp)
        db.execute("CREATE TABLE MSysKarveloInfo (Key TEXT NOT NULL PRIMARY KEY, Value TEXT)")
        db.executemany("INSERT INTO MSysKarveloInfo VALUES (?, ?)",
                       [("Source", source), ("Generator", "tools/uidatagen/uidatagen.py")])
        build(db)
        db.commit()
        db.close()
        os.chmod(tmp, 0o644)
        os.replace(tmp, target)
    except BaseException:
        os.unlink(tmp)
        raise


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--source", required=True)
    p.add_argument("--captions", required=True)
    p.add_argument("--messages", required=True)
    p.add_argument("--glyphrecode", required=True)
    p.add_argument("--tables", required=True)
    a = p.parse_args()

    forms = read_captions(os.path.join(a.source, "captions.tsv"), a.glyphrecode, a.tables)
    messages = read_messages(os.path.join(a.source, "messages.tsv"))

    def captions(db):
        for form, entries in forms.items():
            q = '"' + form.replace('"', '""') + '"'
            db.execute(f"CREATE TABLE {q} (CAPID TEXT COLLATE NOCASE, CAPDV TEXT, CAPHN TEXT, CAPEN TEXT)")
            db.executemany(f"INSERT INTO {q} VALUES (?, ?, ?, ?)", entries)

    def msgsrvr(db):
        db.execute("CREATE TABLE MsgSrvr (MSGID TEXT COLLATE NOCASE PRIMARY KEY, MSGDV TEXT, MSGHN TEXT, MSGEN TEXT)")
        db.executemany("INSERT INTO MsgSrvr VALUES (?, ?, ?, ?)", messages)

    write_database(a.captions, "data/ui/captions.tsv", captions)
    write_database(a.messages, "data/ui/messages.tsv", msgsrvr)


if __name__ == "__main__":
    main()

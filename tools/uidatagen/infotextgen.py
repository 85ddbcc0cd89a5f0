#!/usr/bin/env python3
"""Writes the information texts of the wizard's script page from their Unicode sources.

  infotextgen.py --source DIR --language language.tsv --out DIR --glyphrecode PROG --tables DIR

Each DIR/lumbo<script>.txt becomes OUT/lumbo<script>.txt, the plain 8-bit text that the script page shows whole
in the display face of its script (the FontName of language.tsv). So the text is stored in that face's code,
the script's FontCodeOP: Devanagari goes to ISCII (the FontCodeIP) and from there through the engine itself
(glyphrecode) into the face's layout; English, whose two codes are the same, stays plain ASCII. The shown text
is the whole file, so it carries no line naming its source: this docstring and the build rule do.
"""
import argparse
import os
import subprocess
import sys

from uidatagen import ISCII_CODE, to_iscii


def scripts(language):
    """script -> (FontCodeIP, FontCodeOP), from the per-script font settings."""
    codes = {}
    with open(language, encoding="utf-8") as f:
        for line in f:
            cells = line.rstrip("\n").split("\t")
            if line.startswith("#") or len(cells) != 9:
                continue
            codes[cells[0]] = (int(cells[7]), int(cells[8]))
    return codes


def encode(text, code_ip, code_op, glyphrecode, tables, where):
    if code_ip != ISCII_CODE:
        if not text.isascii():
            sys.exit(f"{where}: the script's code {code_ip} takes plain ASCII text only")
        return text.encode("ascii")
    data = to_iscii(text, where)
    if code_op == code_ip:
        return data
    run = subprocess.run([glyphrecode, "--from", str(code_ip), "--to", str(code_op), "--data", tables],
                         input=data, capture_output=True)
    if run.returncode != 0 or not run.stdout:
        sys.exit(f"{where}: the engine refused the text: {run.stderr.decode(errors='replace').strip()}")
    return run.stdout


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--source", required=True)
    p.add_argument("--language", required=True)
    p.add_argument("--out", required=True)
    p.add_argument("--glyphrecode", required=True)
    p.add_argument("--tables", required=True)
    a = p.parse_args()
    os.makedirs(a.out, exist_ok=True)
    for script, (code_ip, code_op) in scripts(a.language).items():
        name = f"lumbo{script}.txt"
        source = os.path.join(a.source, name)
        with open(source, encoding="utf-8") as f:
            text = f.read()
        data = encode(text, code_ip, code_op, a.glyphrecode, a.tables, source)
        target = os.path.join(a.out, name)
        with open(target + ".tmp", "wb") as f:
            f.write(data)
        os.replace(target + ".tmp", target)


if __name__ == "__main__":
    main()

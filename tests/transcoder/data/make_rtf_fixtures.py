#!/usr/bin/env python3
"""Writes the LibreOffice-made RTF fixtures of the RTF road's tests.

    python3 make_rtf_fixtures.py

writes two flat OpenDocument texts by hand and has LibreOffice save them as RTF:

    soffice --headless --convert-to rtf lo-mixed.dvbw.fodt
    soffice --headless --convert-to rtf lo-mixed.unicode.fodt

Both hold the same document: an English heading in bold and an English paragraph in Liberation Serif, three
lines of Marathi, and a table of two rows whose first column is English and whose second is Marathi.
lo-mixed.dvbw holds the Marathi in the legacy face DVBW-TTSurekh, as the bytes of marathi.dvbw.txt (made from
marathi.utf8.txt by make_fixtures.py); lo-mixed.unicode holds it as Unicode text in Noto Sans Devanagari. The
Marathi lines are the first three of marathi.utf8.txt (Marathi sentences about Maharashtra, Pune,
Sant Dnyaneshwar and the Sahyadri forts, written for these tests), the table cells the words मराठी and पुणे.
lo-mixed.txt is the true text of both, line by line, as LibreOffice writes a text file of it (a table cell a
line).
"""
import subprocess
from pathlib import Path

HERE = Path(__file__).resolve().parent
ENGLISH = ["Test document", "The price rose by 12.5 percent in 2024; see page 3."]
CELLS = [("Item 1.5", "मराठी"), ("Total: 42", "पुणे")]


def esc(t):
    return t.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def cp1252(b):
    # Windows-1252, its five undefined bytes standing for the C1 controls of the same value.
    return "".join(chr(c) if c in (0x81, 0x8D, 0x8F, 0x90, 0x9D) else bytes([c]).decode("cp1252") for c in b)


def main():
    utf8 = (HERE / "marathi.utf8.txt").read_text(encoding="utf-8").split("\n")[:3]
    dvbw = [l for l in (HERE / "marathi.dvbw.txt").read_bytes().split(b"\r\n") if l][:3]
    # The table's words in DVBW-TT Surekh: cut from the sample lines, where they stand alone between blanks.
    words = {w: None for _, w in CELLS}
    for u, d in zip((HERE / "marathi.utf8.txt").read_text(encoding="utf-8").split("\n"),
                    [l for l in (HERE / "marathi.dvbw.txt").read_bytes().split(b"\r\n") if l]):
        for w in words:
            uw, dw = u.split(" "), d.split(b" ")
            if words[w] is None and w in uw and len(uw) == len(dw):
                words[w] = dw[uw.index(w)]
    missing = [w for w, b in words.items() if b is None]
    if missing:
        raise SystemExit(f"no DVBW-TT Surekh form found for {missing}")
    for name, face, marathi, cell in (
            ("lo-mixed.dvbw", "DVBW-TTSurekh", [cp1252(l) for l in dvbw], lambda w: cp1252(words[w])),
            ("lo-mixed.unicode", "Noto Sans Devanagari", utf8, lambda w: w)):
        def m(t):
            return f'<text:span text:style-name="M">{esc(t)}</text:span>'
        rows = "".join(
            f'<table:table-row><table:table-cell office:value-type="string"><text:p>{esc(e)}</text:p></table:table-cell>'
            f'<table:table-cell office:value-type="string"><text:p>{m(cell(w))}</text:p></table:table-cell></table:table-row>'
            for e, w in CELLS)
        fodt = f"""<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:font-face-decls>
  <style:font-face style:name="{face}" svg:font-family="'{face}'"/>
  <style:font-face style:name="Liberation Serif" svg:font-family="'Liberation Serif'"/>
 </office:font-face-decls>
 <office:styles>
  <style:style style:name="Standard" style:family="paragraph"><style:text-properties style:font-name="Liberation Serif"/></style:style>
 </office:styles>
 <office:automatic-styles>
  <style:style style:name="M" style:family="text"><style:text-properties style:font-name="{face}" style:font-name-complex="{face}" fo:font-size="14pt"/></style:style>
  <style:style style:name="B" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
 </office:automatic-styles>
 <office:body><office:text>
  <text:p><text:span text:style-name="B">{esc(ENGLISH[0])}</text:span></text:p>
  <text:p>{esc(ENGLISH[1])}</text:p>
  {"".join(f"<text:p>{m(l)}</text:p>" for l in marathi)}
  <table:table table:name="T"><table:table-column table:number-columns-repeated="2"/>{rows}</table:table>
 </office:text></office:body>
</office:document>
"""
        (HERE / f"{name}.fodt").write_text(fodt, encoding="utf-8")
        subprocess.run(["soffice", "-env:UserInstallation=file:///tmp/karvelo-fixture-profile", "--headless",
                        "--convert-to", "rtf", "--outdir", str(HERE), str(HERE / f"{name}.fodt")], check=True,
                       capture_output=True)
    truth = ENGLISH + utf8 + [x for row in CELLS for x in row]
    (HERE / "lo-mixed.txt").write_text("\n".join(truth) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()

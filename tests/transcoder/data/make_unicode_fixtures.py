#!/usr/bin/env python3
"""Writes the Unicode Word document and workbook of the conversion job's tests and has LibreOffice save them.

    python3 make_unicode_fixtures.py

writes marathi.unicode.fodt and marathi.sheets.fods (flat OpenDocument, written here by hand) from the Marathi
sample marathi.utf8.txt of this folder and the Hindi sentences below, and has LibreOffice save them as
OOXML:

    soffice --headless --convert-to docx:"MS Word 2007 XML" marathi.unicode.fodt
    soffice --headless --convert-to xlsx:"Calc MS Excel 2007 XML" marathi.sheets.fods

marathi.unicode.docx: a heading whose Devanagari is 16-point bold in Mangal through the complex-script properties
alone (its Latin size and weight are the default 12-point regular), the sample's lines as body text in Noto Sans
Devanagari with an English word in Liberation Serif, and a header in Mangal.
marathi.sheets.xlsx: three worksheets: "Marathi" (the sample's first sentences in Mangal, bold 14 points in the
first row, and numbers), "Hindi" (Hindi sentences in Noto Sans Devanagari) and "Numbers" (numbers and English only).
"""
import subprocess
from pathlib import Path

HERE = Path(__file__).resolve().parent
LINES = [l for l in (HERE / "marathi.utf8.txt").read_text(encoding="utf-8").split("\n") if l.strip()]
HEADING = "महाराष्ट्र राज्य"
# Hindi sentences of a newspaper page (the Jagran/Bhaskar paragraph of a web browser's Indic test pages, as the
# project's font notes decode it).
HINDI = ["मंगल गृह सौरमंडल में सूर्य से चौथा ग्रह है।", "इसके तल की आभा रक्तिम है", "सौरमंडल के ग्रह दो तरह के होते हैं",
         "जिनका तल आभासीय होता है"]


def esc(t):
    return t.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.3"')
FACES = """ <office:font-face-decls>
  <style:font-face style:name="Mangal" svg:font-family="Mangal"/>
  <style:font-face style:name="Noto Sans Devanagari" svg:font-family="'Noto Sans Devanagari'"/>
  <style:font-face style:name="Liberation Serif" svg:font-family="'Liberation Serif'"/>
 </office:font-face-decls>"""


def fodt():
    body = "\n".join(f'  <text:p text:style-name="B">{esc(l)} <text:span text:style-name="E">Karvelo</text:span></text:p>'
                     for l in LINES[:3])
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<office:document {NS} office:mimetype="application/vnd.oasis.opendocument.text">
{FACES}
 <office:styles>
  <style:style style:name="Standard" style:family="paragraph"><style:text-properties style:font-name="Liberation Serif" fo:font-size="12pt" style:font-name-complex="Mangal" style:font-size-complex="12pt"/></style:style>
 </office:styles>
 <office:automatic-styles>
  <style:style style:name="H" style:family="paragraph" style:parent-style-name="Standard"><style:text-properties style:font-name-complex="Mangal" style:font-size-complex="16pt" style:font-weight-complex="bold"/></style:style>
  <style:style style:name="B" style:family="paragraph" style:parent-style-name="Standard"><style:text-properties style:font-name-complex="Noto Sans Devanagari"/></style:style>
  <style:style style:name="E" style:family="text"><style:text-properties style:font-name="Liberation Serif"/></style:style>
  <style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm"/></style:page-layout>
 </office:automatic-styles>
 <office:master-styles>
  <style:master-page style:name="Standard" style:page-layout-name="pm1">
   <style:header><text:p>{esc("पान")}</text:p></style:header>
  </style:master-page>
 </office:master-styles>
 <office:body><office:text>
  <text:p text:style-name="H">{esc(HEADING)}</text:p>
{body}
 </office:text></office:body>
</office:document>
"""


def cell(value):
    if isinstance(value, (int, float)):
        return f'<table:table-cell office:value-type="float" office:value="{value}"><text:p>{value}</text:p></table:table-cell>'
    return f'<table:table-cell office:value-type="string"><text:p>{esc(value)}</text:p></table:table-cell>'


def sheet(name, rows, styles=None):
    styles = styles or {}
    out = [f'  <table:table table:name="{name}"><table:table-column table:number-columns-repeated="2"/>']
    for r, row in enumerate(rows):
        style = f' table:style-name="{styles[r]}"' if r in styles else ""
        cells = "".join(cell(v).replace("<table:table-cell ", f"<table:table-cell{style} ", 1) for v in row)
        out.append(f"   <table:table-row>{cells}</table:table-row>")
    out.append("  </table:table>")
    return "\n".join(out)


def fods():
    sentences = [s.strip() + "." for s in LINES[0].split(".") if s.strip()]
    marathi = sheet("Marathi", [[sentences[0], 1], [sentences[1], 2.5]], {0: "MB", 1: "M"})
    hindi = sheet("Hindi", [[w, i + 1] for i, w in enumerate(HINDI)], {i: "N" for i in range(len(HINDI))})
    numbers = sheet("Numbers", [["Total", 42], ["Pune", 7]])
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<office:document {NS} office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
{FACES}
 <office:automatic-styles>
  <style:style style:name="MB" style:family="table-cell"><style:text-properties style:font-name-complex="Mangal" style:font-size-complex="14pt" style:font-weight-complex="bold" fo:font-size="14pt" fo:font-weight="bold"/></style:style>
  <style:style style:name="M" style:family="table-cell"><style:text-properties style:font-name-complex="Mangal"/></style:style>
  <style:style style:name="N" style:family="table-cell"><style:text-properties style:font-name-complex="Noto Sans Devanagari"/></style:style>
 </office:automatic-styles>
 <office:body><office:spreadsheet>
{marathi}
{hindi}
{numbers}
 </office:spreadsheet></office:body>
</office:document>
"""


def main():
    (HERE / "marathi.unicode.fodt").write_text(fodt(), encoding="utf-8")
    (HERE / "marathi.sheets.fods").write_text(fods(), encoding="utf-8")
    for source, target in (("marathi.unicode.fodt", 'docx:MS Word 2007 XML'),
                           ("marathi.sheets.fods", 'xlsx:Calc MS Excel 2007 XML')):
        subprocess.run(["soffice", "-env:UserInstallation=file:///tmp/karvelo-fixtures-profile", "--headless",
                        "--convert-to", target, "--outdir", str(HERE), str(HERE / source)], check=True)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the Marathi samples of the demo (scripts/demo) from tests/transcoder/data/marathi.dvbw.txt.

    make_samples.py

marathi.dvbw.txt is that text as it stands: Marathi sentences written for the tests (marathi.utf8.txt there) that our
engine wrote into DVBW-TT Surekh from ISCII, lines ended by CR LF. Nobody typed these bytes in the font.
marathi.dvbw.docx is a Word document LibreOffice saves from a flat OpenDocument text written here: an English
heading in Liberation Serif, then each line of the text as a paragraph set in DVBW-TTSurekh, 14 pt
(soffice --headless --convert-to docx:"MS Word 2007 XML").
tests/transcoder/data/marathi.unlisted.docx is the same document with the face renamed "Sahyadri Old Dev", a
face no font list knows (the converter would have to ask which code its text is in).
"""
import zipfile
import shutil
import subprocess
import tempfile
from pathlib import Path
from xml.sax.saxutils import escape

HERE = Path(__file__).resolve().parent
source = HERE.parent.parent / "tests" / "transcoder" / "data" / "marathi.dvbw.txt"
shutil.copyfile(source, HERE / "marathi.dvbw.txt")
lines = [l for l in source.read_bytes().split(b"\r\n") if l]
# Word keeps a legacy font's bytes as the Windows ANSI characters of the same numbers (the five bytes ANSI leaves
# undefined as the control characters of those numbers).
def ansi(b):
    return "".join(bytes([c]).decode("cp1252") if c not in (0x81, 0x8D, 0x8F, 0x90, 0x9D) else chr(c) for c in b)


paras = "\n".join(f'  <text:p><text:span text:style-name="M">{escape(ansi(l))}</text:span></text:p>'
                  for l in lines)
fodt = f"""<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:font-face-decls>
  <style:font-face style:name="DVBW-TTSurekh" svg:font-family="DVBW-TTSurekh"/>
  <style:font-face style:name="Liberation Serif" svg:font-family="'Liberation Serif'"/>
 </office:font-face-decls>
 <office:styles>
  <style:style style:name="Standard" style:family="paragraph"><style:text-properties style:font-name="Liberation Serif"/></style:style>
 </office:styles>
 <office:automatic-styles>
  <style:style style:name="M" style:family="text"><style:text-properties style:font-name="DVBW-TTSurekh" fo:font-size="14pt"/></style:style>
 </office:automatic-styles>
 <office:body><office:text>
  <text:p>Marathi sample</text:p>
{paras}
 </office:text></office:body>
</office:document>
"""
with tempfile.TemporaryDirectory() as tmp:
    (Path(tmp) / "marathi.dvbw.fodt").write_text(fodt, encoding="utf-8")
    subprocess.run(["soffice", "--headless", f"-env:UserInstallation=file://{tmp}/profile", "--convert-to",
                    "docx:MS Word 2007 XML", "--outdir", tmp, f"{tmp}/marathi.dvbw.fodt"], check=True,
                   capture_output=True)
    shutil.copyfile(Path(tmp) / "marathi.dvbw.docx", HERE / "marathi.dvbw.docx")

unlisted = HERE.parent.parent / "tests" / "transcoder" / "data" / "marathi.unlisted.docx"
with zipfile.ZipFile(HERE / "marathi.dvbw.docx") as src, zipfile.ZipFile(unlisted, "w", zipfile.ZIP_DEFLATED) as dst:
    for item in src.infolist():
        data = src.read(item.filename)
        if item.filename.endswith(".xml"):
            data = data.replace(b"DVBW-TTSurekh", b"Sahyadri Old Dev")
        dst.writestr(item, data)

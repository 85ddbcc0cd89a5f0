#!/usr/bin/env python3
"""Writes the Marathi fixtures of the format converter's tests from marathi.utf8.txt.

    make_fixtures.py ISCII_FILE DVBW_FILE

ISCII_FILE is marathi.utf8.txt in ISCII (tests/support's utf8ToIscii), DVBW_FILE the same text in the DVBW-TT
Surekh layout (glyphrecode --from 1000105 --to 1500104, checked to come back to the same ISCII). Out of them come
  marathi.dvbw.txt   the text in DVBW-TTSurekh as our engine writes it (nobody typed these bytes), lines ended by
                     CR LF as a Windows editor saves them;
  marathi.dvbw.rtf   the same as an RTF document (a font table, the text in that font, \\'hh escapes, \\par);
  marathi.dvbw.sla   a Scribus 1.5 publication with the text in one frame, set in DVBW-TTSurekh, and an English
                     heading in Arial.
"""
import sys
from pathlib import Path

here = Path(__file__).parent
dvbw = Path(sys.argv[2]).read_bytes()
lines = [l for l in dvbw.split(b"\n") if l]

(here / "marathi.dvbw.txt").write_bytes(b"\r\n".join(lines) + b"\r\n")

def rtf_text(b):
    out = []
    for c in b:
        if c in b"\\{}":
            out.append("\\" + chr(c))
        elif c >= 0x80 or c < 0x20:
            out.append("\\'%02x" % c)
        else:
            out.append(chr(c))
    return "".join(out)

rtf = ["{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 DVBW-TTSurekh;}{\\f1\\fswiss Arial;}}",
       "{\\info{\\title Marathi sample}}", "\\pard\\plain\\f0\\fs28 "]
rtf.append("\\par\n".join(rtf_text(l) for l in lines))
rtf.append("\\par\n}\n")
(here / "marathi.dvbw.rtf").write_bytes("\n".join(rtf).encode("ascii"))

def xml_text(b):
    s = b.decode("cp1252", errors="strict") if all(c not in (0x81, 0x8d, 0x8f, 0x90, 0x9d) for c in b) else None
    if s is None:
        s = "".join(chr(c) if c in (0x81, 0x8d, 0x8f, 0x90, 0x9d) else bytes([c]).decode("cp1252") for c in b)
    return s.replace("&", "&amp;").replace("\"", "&quot;").replace("<", "&lt;").replace(">", "&gt;")

story = ["\t\t\t\t<DefaultStyle/>", "\t\t\t\t<ITEXT FONT=\"Arial\" CH=\"Marathi sample\"/>", "\t\t\t\t<para/>"]
for l in lines:
    story.append("\t\t\t\t<ITEXT FONT=\"DVBW-TTSurekh\" FONTSIZE=\"16\" CH=\"%s\"/>" % xml_text(l))
    story.append("\t\t\t\t<para/>")
story.append("\t\t\t\t<trail/>")
template = (here / "../../pubconv/two_stories.sla").read_text(encoding="utf-8").split("\n")
head = [l for l in template[:13]]
frame = template[13]
page = [l for l in head if "<PAGE " in l][0]
head = [l for l in head if "<PAGE " not in l and "<!--" not in l and "Red" not in l]
head[2] = head[2].replace('ANZPAGES="2"', 'ANZPAGES="1"').replace('TITLE="Two stories"', 'TITLE="Marathi sample"')
frame = frame.replace('NEXTITEM="1002"', 'NEXTITEM="-1"').replace('HEIGHT="200"', 'HEIGHT="500"')
sla = head + [page, frame, "\t\t\t<StoryText>"] + story + ["\t\t\t</StoryText>", "\t\t</PAGEOBJECT>",
                                                          "\t</DOCUMENT>", "</SCRIBUSUTF8NEW>", ""]
(here / "marathi.dvbw.sla").write_text("\n".join(sla), encoding="utf-8")

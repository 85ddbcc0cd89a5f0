#!/usr/bin/env python3
"""Makes the text-road fixtures: text files saved by LibreOffice, in Unicode and in legacy fonts.

    make_text_fixtures.py INSTALL_FOLDER      (e.g. build/app: glyphrecode and ConvDll)

Run from anywhere; writes beside this script. Needs LibreOffice (soffice) and Python 3.

The true texts (UTF-8, LF):
  true.marathi.txt  Maharashtra government words, as read off real DVB(W)-TT Surekh text (legacylipi,
                    src/legacylipi/mappings/dvb_tt.py DVB_TT_WORD_PATTERNS, MIT licence), set six to a line;
  true.mixed.txt    some of the same words with English, digits and punctuation, written for these tests.

What is made from them, each by LibreOffice from an HTML document this script writes:
  lo.mixed.utf8.txt   true.mixed.txt as LibreOffice saves Unicode text:
                      soffice --headless --convert-to 'txt:Text (encoded):UTF8,CRLF'   (a byte-order mark, CR LF)
  lo.marathi.utf8.txt true.marathi.txt the same way, with LF line ends ('...:UTF8,LF')
  lo.marathi.kruti.txt true.marathi.txt in Kruti Dev 010 (code 1370103) as our engine writes it, saved as Windows
                      text with CR LF:
                      soffice --headless --convert-to 'txt:Text (encoded):MS_1252,CRLF'
  lo.words.kruti.txt  every word of true.marathi.txt on a line of its own, in Kruti Dev 010, CR LF
Nobody typed the Kruti Dev bytes: they come from the true text through ISCII (the code chart of IS 13194 below) and glyphrecode --from 1000105 --to 1370103; each is checked to come back to the same ISCII.
"""
import subprocess
import sys
import tempfile
from pathlib import Path

here = Path(__file__).resolve().parent
tools = Path(sys.argv[1]).resolve()
KRUTI = 1370103
ISCII = 1000105

# IS 13194:1991: the characters of the ISCII bytes 0xA1 onwards (0: no character of its own). Only the letters and
# signs of the true texts are needed; the fixtures are checked to read back through the engine.
ISCII_FROM_A1 = ([0x0901, 0x0902, 0x0903, 0x0905, 0x0906, 0x0907, 0x0908, 0x0909, 0x090A, 0x090B, 0x090E, 0x090F,
                  0x0910, 0x090D, 0x0912, 0x0913, 0x0914, 0x0911]
                 + list(range(0x0915, 0x0929 + 1)) + list(range(0x092A, 0x092F + 1))
                 + [0x095F, 0x0930, 0x0931, 0x0932, 0x0933, 0x0934, 0x0935, 0x0936, 0x0937, 0x0938, 0x0939, 0,
                    0x093E, 0x093F, 0x0940, 0x0941, 0x0942, 0x0943, 0x0946, 0x0947, 0x0948, 0x0945, 0x094A, 0x094B,
                    0x094C, 0x0949, 0x094D, 0x093C, 0x0964])
TO_ISCII = {chr(u): bytes([0xA1 + i]) for i, u in enumerate(ISCII_FROM_A1) if u}
FROM_ISCII = {v: k for k, v in TO_ISCII.items()}


def to_iscii(text: str) -> bytes:
    out = b"".join(TO_ISCII[c] if c in TO_ISCII else c.encode("ascii") for c in text)
    assert "".join(FROM_ISCII.get(bytes([b]), chr(b)) for b in out) == text, text
    return out


def recode(data: bytes, src: int, trg: int) -> bytes:
    return subprocess.run([str(tools / "glyphrecode"), "--from", str(src), "--to", str(trg), "--data",
                           str(tools / "ConvDll")], input=data, capture_output=True, check=True).stdout


def kruti(line: str) -> str:
    iscii = to_iscii(line)
    font = recode(iscii, ISCII, KRUTI)
    assert recode(font, KRUTI, ISCII) == iscii, line
    return font.decode("cp1252")


def saved_by_libreoffice(name: str, lines, filter_options: str):
    with tempfile.TemporaryDirectory() as work:
        doc = Path(work) / (Path(name).stem + ".html")
        body = "".join("<p>%s</p>" % l.replace("&", "&amp;").replace("<", "&lt;") for l in lines)
        doc.write_text('<html><head><meta charset="utf-8"></head><body>%s</body></html>' % body, encoding="utf-8")
        subprocess.run(["soffice", "--headless", "--convert-to", "txt:Text (encoded):" + filter_options,
                        "--outdir", work, str(doc)], check=True, capture_output=True)
        (here / name).write_bytes((Path(work) / (doc.stem + ".txt")).read_bytes())


marathi = (here / "true.marathi.txt").read_text(encoding="utf-8").splitlines()
mixed = (here / "true.mixed.txt").read_text(encoding="utf-8").splitlines()
saved_by_libreoffice("lo.mixed.utf8.txt", mixed, "UTF8,CRLF")
saved_by_libreoffice("lo.marathi.utf8.txt", marathi, "UTF8,LF")
saved_by_libreoffice("lo.marathi.kruti.txt", [kruti(l) for l in marathi], "MS_1252,CRLF")
saved_by_libreoffice("lo.words.kruti.txt", [kruti(w) for l in marathi for w in l.split()], "MS_1252,CRLF")

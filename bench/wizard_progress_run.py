#!/usr/bin/env python3
"""Scripted runs of the wizard's progress page on a large text file and a long Word document, with the times of
their progress events.

    bench/wizard_progress_run.py PROGRAM_FOLDER [--mb 10] [--stop-after 3.0]
                                                [--paragraphs 5000] [--docx-stop-after 1.0]

PROGRAM_FOLDER holds ConvertWizard (an install folder, or the build's app/ folder). The run makes a text file of
Marathi typed in Kruti Dev 010 (the typed lines of tests/transcoder/data/typed, repeated to the size asked) and a
Word document of as many paragraphs as asked (eight typed words each, a run in Kruti Dev 010), and for each starts
the program offscreen twice with a script of actions (KARVELO_WIZARD_SCRIPT, wizard/scriptdriver.h): once
converting the whole input into DV-TT Surekh, once pressing Stop after the given time and confirming it. It records
every new value of the progress bar with its time and prints: the run's time, the number of bar moves, the largest
gap between two moves, and how long the confirmed Stop took to end the run (from the answer to the stop question to
the question that follows the stopped run). --mb 0 or --paragraphs 0 leaves that input out. A tool for figures, not
a test.
"""
import argparse
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import zipfile
from xml.sax.saxutils import escape

SOURCE = pathlib.Path(__file__).resolve().parent.parent
TYPED = SOURCE / "tests" / "transcoder" / "data" / "typed" / "kruti.typed.txt"


# The document kinds: the connect string and the format the settings name.
KINDS = {"txt": ("TXT;", "Text"), "docx": ("DOC;", "Word document")}


def script(infile, outfile, bar, stop_ms):
    connect, name = KINDS[infile.suffix[1:]]
    lines = [
        "standin", "wait 1 20000", "click 1 swfNext", "wait 2",
        "click 2 optNonWeb", f"set 2 txtFileNmIp {infile}", "set 2 cmbCodeIp Kruti Dev 010",
        f"descriptor ip ConnectStr {connect}", f"descriptor ip FileName {infile}", "descriptor ip Code 1370103",
        f"registry Input FileName {infile}", f"registry Input FormatSelected {name}", "click 2 cmdOk", "wait 3",
        f"set 3 txtFileNmOp {outfile}", "set 3 cmbCodeOp DV-TT Surekh",
        f"descriptor op ConnectStr {connect}", f"descriptor op FileName {outfile}", "descriptor op Code 1130103",
        f"registry Output FileName {outfile}", "registry Output CodeSelected DV-TT Surekh",
        f"registry Output FormatSelected {name}", "click 3 cmdOk", "wait 4",
        f"watch 4 ProgressBar1 {bar}",
    ]
    if stop_ms is not None:
        lines += ["answer Ok", "answer Cancel", f"at {stop_ms} click 4 swfStop"]
    else:
        lines += ["answer Cancel"]
    lines += ["click 4 swfStart", "wait 2 600000", "quit"]
    return "\n".join(lines) + "\n"


def run(program_folder, home, infile, stop_ms):
    tag = ("stop" if stop_ms is not None else "whole") + "-" + infile.suffix[1:]
    bar = home / f"bar-{tag}.txt"
    log = home / f"driver-{tag}.log"
    (home / "script.txt").write_text(script(infile, home / f"out-{tag}{infile.suffix}", bar, stop_ms))
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", KARVELO_REGISTRY=str(home / "registry.ini"),
               XDG_RUNTIME_DIR=str(home / "run"), XDG_STATE_HOME=str(home / "state"),
               KARVELO_WIZARD_SCRIPT=str(home / "script.txt"), KARVELO_WIZARD_LOG=str(log))
    subprocess.run([str(program_folder / "ConvertWizard")], env=env, cwd=home, timeout=900, check=False)
    events = [tuple(int(x) for x in l.split()) for l in bar.read_text().splitlines() if l.strip()]
    entries = [l.split(" ", 1) for l in log.read_text().splitlines()]
    return events, [(int(t), what) for t, what in entries]


def report(name, events, entries):
    errors = [what for _, what in entries if what.startswith("error")]
    if errors:
        print(f"{name}: driver errors: {errors}")
    moves = [e for e in events if e[1] > 0]
    if not moves:
        print(f"{name}: no progress events")
        return
    times = [e[0] / 1000.0 for e in moves]
    gaps = [b - a for a, b in zip(times, times[1:])] or [0.0]
    print(f"{name}: {len(moves)} bar moves over {(times[-1] - times[0]) / 1000:.2f} s, "
          f"largest gap {max(gaps):.1f} ms, median gap {sorted(gaps)[len(gaps) // 2]:.1f} ms, "
          f"last value {moves[-1][1]} of {moves[-1][2]}")
    asked = {what.split()[1]: t for t, what in entries if what.startswith("message ")}
    if "msg021" in asked and "msg067" in asked:
        print(f"{name}: Stop confirmed at {asked['msg021'] / 1000:.2f} s, run ended (msg067 asked) "
              f"{asked['msg067'] - asked['msg021']} ms later")


def typed_docx(path, paragraphs):
    """A Word document of `paragraphs` paragraphs, each eight typed words in a run in Kruti Dev 010."""
    words = [w.decode("cp1252") for w in TYPED.read_bytes().split(b"\r\n") if w]
    run = ('<w:p><w:r><w:rPr><w:rFonts w:ascii="Kruti Dev 010" w:hAnsi="Kruti Dev 010"/></w:rPr>'
           '<w:t xml:space="preserve">{}</w:t></w:r></w:p>')
    body = "".join(run.format(escape(" ".join(words[(p * 8 + k) % len(words)] for k in range(8))))
                   for p in range(paragraphs))
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                   '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Default Extension="xml" ContentType="application/xml"/>'
                   '<Override PartName="/word/document.xml" ContentType="application/'
                   'vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>')
        z.writestr("_rels/.rels",
                   '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                   '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
                   'relationships/officeDocument" Target="word/document.xml"/></Relationships>')
        z.writestr("word/document.xml",
                   '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                   '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>'
                   + body + "</w:body></w:document>")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program_folder", type=pathlib.Path)
    parser.add_argument("--mb", type=float, default=10.0)
    parser.add_argument("--stop-after", type=float, default=3.0)
    parser.add_argument("--paragraphs", type=int, default=5000)
    parser.add_argument("--docx-stop-after", type=float, default=1.0)
    args = parser.parse_args()
    program = args.program_folder.resolve()
    home = pathlib.Path(tempfile.mkdtemp(prefix="karvelo-progress-run-"))
    try:
        (home / "run").mkdir(mode=0o700)
        if args.mb > 0:
            typed = TYPED.read_bytes()
            size = int(args.mb * 1024 * 1024)
            infile = home / "large.txt"
            with open(infile, "wb") as out:
                written = 0
                while written < size:
                    out.write(typed)
                    written += len(typed)
            print(f"text input: {written} bytes of Kruti Dev 010 text")
            report("text, whole run", *run(program, home, infile, None))
            report("text, stopped run", *run(program, home, infile, int(args.stop_after * 1000)))
        if args.paragraphs > 0:
            infile = home / "long.docx"
            typed_docx(infile, args.paragraphs)
            print(f"Word input: {args.paragraphs} paragraphs of Kruti Dev 010 text, {infile.stat().st_size} bytes")
            report("Word, whole run", *run(program, home, infile, None))
            report("Word, stopped run", *run(program, home, infile, int(args.docx_stop_after * 1000)))
    finally:
        shutil.rmtree(home, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())

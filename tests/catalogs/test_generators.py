"""The generators of the catalogs' data refuse sources that the catalogs would misread, and write nothing then."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
FONTDBGEN = os.path.join(ROOT, "tools", "fontdbgen", "fontdbgen.py")
FORMATLISTGEN = os.path.join(ROOT, "tools", "formatlistgen", "formatlistgen.py")


def run(*args):
    return subprocess.run([sys.executable, *args], capture_output=True, text=True)


class FormatListGenerator(unittest.TestCase):
    HEAD = "[IP]\nText file\tTXT;\tText files\t*.txt\t02\n[02]\nText file\tTXT;\tText files\t*.txt\t02\n[WI]\n"

    def generate(self, wi_lines):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        source = os.path.join(folder, "formats.tsv")
        with open(source, "w", encoding="utf-8") as f:
            f.write(self.HEAD + wi_lines)
        out = os.path.join(folder, "out")
        return run(FORMATLISTGEN, "--source", source, "--out", out), out

    def test_a_good_list_is_written_line_by_line(self):
        result, out = self.generate("Word document\tDOC;\tWord documents (*.docx)\t*.docx\t02\n")
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(os.path.join(out, "formatWI.dll"), "rb") as f:
            self.assertEqual(f.read(), b"Word document,DOC;,Word documents (*.docx)|*.docx,02\n")
        self.assertEqual(sorted(os.listdir(out)), ["format02.dll", "formatIP.dll", "formatWI.dll"])

    def test_faulty_lines_are_refused(self):
        cases = {
            "a comma in a field": "Word, document\tDOC;\tWord\t*.docx\t02\n",
            "a pipe in a description": "Word\tDOC;\tWord|docs\t*.docx\t02\n",
            "no pattern": "Word\tDOC;\tWord\t\t02\n",
            "item data not two digits": "Word\tDOC;\tWord\t*.docx\t2\n",
            "an output list that does not exist": "Word\tDOC;\tWord\t*.docx\t03\n",
            "a character outside Windows-1252": "शब्द\tDOC;\tWord\t*.docx\t02\n",
            "too few cells": "Word\tDOC;\t*.docx\t02\n",
        }
        for what, line in cases.items():
            with self.subTest(what):
                result, out = self.generate(line)
                self.assertEqual(result.returncode, 1)
                self.assertFalse(os.path.exists(out))


class FontDatabaseGenerator(unittest.TestCase):
    def generate(self, extra_codes):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        source = os.path.join(folder, "fontdb")
        shutil.copytree(os.path.join(ROOT, "data", "fontdb"), source)
        with open(os.path.join(source, "fontcode.tsv"), "a", encoding="utf-8") as f:
            f.write(extra_codes)
        main = os.path.join(folder, "Main.dll")
        return run(FONTDBGEN, "--source", source, "--main", main, "--user", os.path.join(folder, "User.dll")), main

    def test_the_installed_sources_generate(self):
        result, main = self.generate("")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(os.path.exists(main))

    def test_list_types_that_would_be_misread_are_refused(self):
        cases = {
            # "IP02" holds "02": a code that only converts from would join an output list 02.
            "an output list that a whole value reads into": "1990103\tTwo\tIP NW 02\t02\t\n",
            "an output list that no code is in": "1990103\tFive\tIP NW 01\t05\t\n",
            "an output type that is no list type": "1990103\tOdd\tIP NW 01\tZZ\t\n",
            "a whole value other than the three": "1990103\tWhole\t=IPNW\t01\t\n",
            "an unknown list type": "1990103\tUnknown\tIP XY 01\t01\t\n",
        }
        for what, rows in cases.items():
            with self.subTest(what):
                result, main = self.generate(rows)
                self.assertEqual(result.returncode, 1, what)
                self.assertIn("fontcode.tsv", result.stderr)
                self.assertFalse(os.path.exists(main))


if __name__ == "__main__":
    unittest.main()

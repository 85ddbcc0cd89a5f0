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
    TEXT = "TXT;\tText file\tdocument\ttext\t-\ttxt\t-\ttxt\t-\tTXT\tText files\t02\t-\n"
    WORD = "DOC;\t{name}\tdocument\tword\t-\t{input}\tdoc\tdocx\t-\tDOC\t{description}\t{item}\t-\n"

    def generate(self, word, wi_lines="Word document\n"):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        source = os.path.join(folder, "formats.tsv")
        with open(source, "w", encoding="utf-8") as f:
            f.write("[formats]\n" + self.TEXT + word + "[IP]\nText file\n[02]\nText file\n[WI]\n" + wi_lines)
        out = os.path.join(folder, "out")
        return run(FORMATLISTGEN, "--source", source, "--out", out, "--registry", os.path.join(out, "t.inc")), out

    def word(self, name="Word document", input="docx", description="Word documents", item="02"):
        return self.WORD.format(name=name, input=input, description=description, item=item)

    def test_a_good_list_is_written_line_by_line(self):
        result, out = self.generate(self.word())
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(os.path.join(out, "formatWI.dll"), "rb") as f:
            self.assertEqual(f.read(), b"Word document,DOC;,Word documents (*.docx;*.doc)|*.docx;*.doc,02\n")
        self.assertEqual(sorted(os.listdir(out)), ["format02.dll", "formatIP.dll", "formatWI.dll", "t.inc"])
        with open(os.path.join(out, "t.inc"), encoding="utf-8") as f:
            self.assertEqual(f.readline(), "// Generated from formats.tsv by formatlistgen.py; do not edit.\n")

    def test_faulty_lines_are_refused(self):
        cases = {
            "a comma in a field": (self.word(name="Word, document"), "Word, document\n"),
            "a pipe in a description": (self.word(description="Word|docs"), "Word document\n"),
            "no pattern": (self.word(input="-"), "Word document\n"),
            "item data not two digits": (self.word(item="2"), "Word document\n"),
            "an output list that does not exist": (self.word(item="03"), "Word document\n"),
            "a character outside Windows-1252": (self.word(name="शब्द"), "शब्द\n"),
            "too few cells": ("DOC;\tWord document\tdocument\tword\t-\tdocx\n", "Word document\n"),
            "a list entry naming no format": (self.word(), "Word file\n"),
            "an unknown road": (self.word().replace("\tword\t", "\tpdf\t"), "Word document\n"),
            "a refused format that is offered": (self.word().replace("\t-\n", "\trefused\n"), "Word document\n"),
        }
        for what, (word, wi_lines) in cases.items():
            with self.subTest(what):
                result, out = self.generate(word, wi_lines)
                self.assertEqual(result.returncode, 1)
                self.assertFalse(os.path.exists(out))


class FolderProgramFormatTable(unittest.TestCase):
    """The section [FORMAT] becomes filters97.dll; a row that would not agree with its format is refused."""

    FORMATS = FormatListGenerator.TEXT + FormatListGenerator.WORD.format(
        name="Word document", input="docx", description="Word documents", item="02")
    GOOD = "Text Files\tTXT;\ttxt\tDEFAULT\tTEXT\tTEXT\nWord 97\tDOC;\tdoc\tWORDINST\t-\tWORD\n" \
           "Word Files\tDOC;\tdocx\t-\tWORD\t-\n"

    def generate(self, rows):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        source = os.path.join(folder, "formats.tsv")
        with open(source, "w", encoding="utf-8") as f:
            f.write("[formats]\n" + self.FORMATS + "[IP]\nText file\n[WI]\nText file\n[02]\nText file\n[FORMAT]\n" + rows)
        target = os.path.join(folder, "filters97.dll")
        return run(FORMATLISTGEN, "--source", source, "--filters", target, "--password", "abcd12"), target

    def test_the_rows_carry_the_formats_connect_strings_and_patterns(self):
        import sqlite3
        result, target = self.generate(self.GOOD)
        self.assertEqual(result.returncode, 0, result.stderr)
        db = sqlite3.connect(target)
        self.assertEqual(db.execute("SELECT * FROM FORMAT ORDER BY FormatType").fetchall(),
                         [("Text Files", "*.txt", "DEFAULT", "TEXT", "TEXT", "TXT;"),
                          ("Word 97", "*.doc", "WORDINST", None, "WORD", "DOC;"),
                          ("Word Files", "*.docx", None, "WORD", None, "DOC;")])
        db.close()

    def test_faulty_rows_are_refused(self):
        cases = {
            "an unknown format": self.GOOD + "PDF\tPDF;\tpdf\t-\tWORD\t-\n",
            "an extension the format does not have": self.GOOD + "Odd\tTXT;\tdoc\t-\tTEXT\t-\n",
            "an input offered under an output extension only": self.GOOD.replace("\tdoc\tWORDINST", "\trtf\tWORDINST"),
            "a quote in a type": self.GOOD + "Bob's\tTXT;\ttxt\t-\tTEXT\t-\n",
            "a type given twice": self.GOOD + "text files\tTXT;\ttxt\t-\tTEXT\t-\n",
            "an output group with no row": self.GOOD.replace("TEXT\tTEXT", "TEXT\tPAGES"),
            "an input row without its output group": self.GOOD.replace("DEFAULT\tTEXT\tTEXT", "DEFAULT\tTEXT\t-"),
            "an unknown input condition": self.GOOD.replace("WORDINST", "ALWAYS"),
            "no DEFAULT row": self.GOOD.replace("DEFAULT", "WORDINST"),
        }
        for what, rows in cases.items():
            with self.subTest(what):
                result, target = self.generate(rows)
                self.assertEqual(result.returncode, 1, what)
                self.assertFalse(os.path.exists(target))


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

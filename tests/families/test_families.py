"""Checks of the family table (data/families/families.toml) and of what is generated from it."""

import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools", "tablec"))
sys.path.insert(0, os.path.join(ROOT, "tools", "families"))

import familytable  # noqa: E402
import tablec  # noqa: E402

TABLE = os.path.join(ROOT, "data", "families", "families.toml")
MAPS = os.path.join(ROOT, "data", "glyphmaps")
FAMILYGEN = os.path.join(ROOT, "tools", "families", "familygen.py")
FONTDBGEN = os.path.join(ROOT, "tools", "fontdbgen", "fontdbgen.py")


def run(*args):
    return subprocess.run([sys.executable, *args], capture_output=True, text=True)


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


# A made-up family: the dvb layout under another name, run by the dvb engines (as dvb30 is), with a code and a face.
MADE_UP = "\n" + read(os.path.join(HERE, "made_up_family.toml"))


class Readme(unittest.TestCase):
    def test_the_readme_table_is_the_one_the_family_table_gives(self):
        result = run(FAMILYGEN, "readme", os.path.join(ROOT, "README.md"), "--check")
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_a_changed_table_is_found(self):
        with tempfile.TemporaryDirectory() as d:
            readme = os.path.join(d, "README.md")
            shutil.copy(os.path.join(ROOT, "README.md"), readme)
            text = read(readme).replace("| dvbw | DVBW-TTSurekh |", "| dvbw | DVBW-TT Surekh |")
            with open(readme, "w", encoding="utf-8") as f:
                f.write(text)
            result = run(FAMILYGEN, "readme", readme, "--check")
            self.assertEqual(result.returncode, 1)
            self.assertIn("--write", result.stderr)
            self.assertEqual(run(FAMILYGEN, "readme", readme, "--write").returncode, 0)
            self.assertEqual(run(FAMILYGEN, "readme", readme, "--check").returncode, 0)


class MadeUpFamily(unittest.TestCase):
    """A family is its entry in the table and its glyph map: in a copy of the table and the maps, with nothing else
    changed, the new family reaches every generated view."""

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp()
        cls.table = os.path.join(cls.dir, "families.toml")
        with open(cls.table, "w", encoding="utf-8") as f:
            f.write(read(TABLE) + MADE_UP)
        cls.maps = os.path.join(cls.dir, "glyphmaps")
        shutil.copytree(MAPS, cls.maps)
        shutil.copy(os.path.join(MAPS, "dvb.tsv"), os.path.join(cls.maps, "zzdemo.tsv"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir)

    def generate(self, what, path):
        result = run(FAMILYGEN, "--table", self.table, what, path)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_the_compiler_writes_its_tables_by_its_row_contract(self):
        files = {name: (first, rows) for name, first, rows, _ in tablec.build(self.maps, self.table)}
        dvb = {name: (first, rows) for name, first, rows, _ in tablec.build(MAPS)}
        self.assertEqual(files["zzdev01.prv"], dvb["ismdev04.prv"])
        self.assertEqual(files["zzdev03.prv"], dvb["ismdev06.prv"])
        self.assertEqual(set(files) - set(dvb), {"zzdev01.prv", "zzdev03.prv"})

    def test_the_engine_tables_hold_its_row_and_pairs(self):
        out = os.path.join(self.dir, "engine")
        self.generate("engine", out)
        self.assertIn('{199, "zzdemo", "ZzdemoConverter", Hub::Suchi, "DvbConverter", "DvbToSuchi", "SuchiToDvb"},',
                      read(os.path.join(out, "family_rows.inc")))
        pairs = read(os.path.join(out, "pair_rows.inc"))
        self.assertIn('{"zzdemo", "suchi", "zzdev01.prv", RowStyle::Suchi, 123, "Error@10", nullptr, nullptr, false},',
                      pairs)
        self.assertIn('{"suchi", "zzdemo", "zzdev03.prv", RowStyle::Suchi, 123, "Error@11", nullptr, nullptr, false},',
                      pairs)

    def test_the_tests_the_publication_faces_and_the_readme_have_it(self):
        self.generate("tests", os.path.join(self.dir, "families.h"))
        self.assertIn('{"zzdemo", 1990104},', read(os.path.join(self.dir, "families.h")))
        self.generate("pubfaces", os.path.join(self.dir, "faces.inc"))
        self.assertIn('{1990104, "ZZ Demo"},', read(os.path.join(self.dir, "faces.inc")))
        readme = os.path.join(self.dir, "README.md")
        shutil.copy(os.path.join(ROOT, "README.md"), readme)
        result = run(FAMILYGEN, "--table", self.table, "readme", readme, "--write")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("| zzdemo | ZZ Demo | a made-up family of the tests; unverified |", read(readme))

    def test_the_font_database_has_its_code_and_face(self):
        main, user = os.path.join(self.dir, "Main.dll"), os.path.join(self.dir, "User.dll")
        result = run(FONTDBGEN, "--source", os.path.join(ROOT, "data", "fontdb"), "--main", main, "--user", user,
                     "--families", self.table)
        self.assertEqual(result.returncode, 0, result.stderr)
        db = sqlite3.connect(main)
        self.addCleanup(db.close)
        code = db.execute("SELECT Font_Code, DefaultFont FROM FontCode WHERE Font_Code_Id = 1990104").fetchall()
        self.assertEqual(code, [("ZZ Demo", "ZZ Demo")])
        self.assertEqual(db.execute("SELECT Font_Code FROM FontList WHERE Font_Name = 'ZZ Demo'").fetchall(),
                         [("ZZ Demo",)])


class Faults(unittest.TestCase):
    """An entry that would make two families meet, or that no part of the build could read, stops the build with a
    message that names it."""

    def load_with(self, replace, by):
        text = read(TABLE)
        self.assertIn(replace, text)
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "families.toml")
            with open(path, "w", encoding="utf-8") as f:
                f.write(text.replace(replace, by, 1))
            return familytable.load(path)

    def test_faulty_entries_are_refused(self):
        cases = [
            # (what, text of the table, replaced by, the message)
            ("a key given twice", 'key = "dvb"\n', 'key = "dvbw"\n', "dvbw: the key is given twice"),
            ("a FamilyId given twice", "ids = [114]", "ids = [150]", "FamilyId 150"),
            ("an unknown hub", 'hub = "suchi"\nengines = ["DvbToSuchi"', 'hub = "such"\nengines = ["DvbToSuchi"',
             "hub 'such'"),
            ("a byte outside 0-255", '"full_rows" = "159"', '"full_rows" = "159-300"', "outside 0-255"),
            ("a byte set that is no set", '"full_rows" = "159"', '"full_rows" = "159,"', "no byte nor range"),
            ("a pair given twice", 'from = "dvb"\nto = "suchi"', 'from = "dvbw"\nto = "suchi"',
             "the pair dvbw -> suchi is given twice"),
            ("an unknown row style", 'style = "suchi"', 'style = "such"', "pair style 'such'"),
            ("no engines", 'engines = ["DvbToSuchi", "SuchiToDvb"]\n', "", "no engines"),
        ]
        for what, replace, by, message in cases:
            with self.subTest(what):
                with self.assertRaisesRegex(familytable.FamilyError, message):
                    self.load_with(replace, by)

    def test_an_unknown_row_contract_stops_the_compiler(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "families.toml")
            with open(path, "w", encoding="utf-8") as f:
                f.write(read(TABLE).replace('"kind" = "suchi reverse"', '"kind" = "suchi backwards"', 1))
            with self.assertRaisesRegex(tablec.CompileError, "no row contract is called 'suchi backwards'"):
                tablec.build(MAPS, path)

    def test_a_family_without_a_glyph_map_stops_the_compiler(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "families.toml")
            with open(path, "w", encoding="utf-8") as f:
                f.write(read(TABLE) + MADE_UP)
            with self.assertRaisesRegex(tablec.CompileError, "family zzdemo: it has no glyph map zzdemo.tsv"):
                tablec.build(MAPS, path)


if __name__ == "__main__":
    unittest.main()

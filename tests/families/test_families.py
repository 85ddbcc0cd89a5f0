"""Checks of the family table (data/families/families.toml) and of what is generated from it."""

import os
import re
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


class RulePieces(unittest.TestCase):
    """A rule set given as named pieces: the compiler reads their union, the engine's header has the union and
    each piece (a piece of one byte as that byte, of more as a byte set)."""

    def header(self, table):
        with tempfile.TemporaryDirectory() as d:
            result = run(FAMILYGEN, "--table", table, "engine", d)
            self.assertEqual(result.returncode, 0, result.stderr)
            return read(os.path.join(d, "family_bytes.h"))

    def namespace(self, header, key):
        start = header.index(f"namespace {key} {{")
        return header[start:header.index(f"}}  // namespace {key}", start)]

    def members(self, block, name):
        """The bytes of the generated ByteSet `name` ("ByteSet{a, b} | ByteSet::Range(c, d)")."""
        line = re.search(rf"inline constexpr ByteSet {name} = (.*);", block).group(1)
        out = set()
        for part in line.split(" | "):
            numbers = [int(n) for n in re.findall(r"\d+", part)]
            out.update(range(numbers[0], numbers[1] + 1) if part.startswith("ByteSet::Range") else numbers)
        return out

    def test_the_compiler_reads_the_union_and_the_engine_each_piece(self):
        fams = {f["key"]: f["contract"] for f in familytable.families(TABLE)}
        cases = [
            # (family, the compiler's rule set, the pieces)
            ("indica", {164, 184}, {"spacer": {164}, "nukta_after": {184}}),
            ("jagran", {85, 184}, {"spacer": {85}, "nukta_after": {184}}),
            ("sulipi", {36, 164, 172}, {"nukta_after": {36}, "spacer": {164}, "second_spacer": {172}}),
            ("dunia", {43}, {"nukta_after": {43}}),
            ("isfoc", {204, 205, 207, 208, 209}, {"i_reph": {204, 208}, "i_anusvara": {207},
                                                 "i_reph_anusvara": {205, 209}}),
            ("mithi", {120, 162, 163, 164, 165}, {"i_reph": {120, 164}, "i_reph_anusvara": {162, 165},
                                                  "i_anusvara": {163}}),
        ]
        header = self.header(TABLE)
        for key, union, pieces in cases:
            with self.subTest(key):
                self.assertEqual(fams[key]["rules"], union)
                self.assertEqual(fams[key]["rule_pieces"], pieces)
                block = self.namespace(header, key)
                self.assertEqual(self.members(block, "kRules"), union)
                for name, members in pieces.items():
                    if len(members) == 1:
                        self.assertIn(f"inline constexpr uint8_t k{familytable.camel(name)} = {min(members)};", block)
                    else:
                        self.assertEqual(self.members(block, f"k{familytable.camel(name)}"), members)

    def test_a_piece_of_several_bytes_is_a_byte_set(self):
        with tempfile.TemporaryDirectory() as d:
            table = os.path.join(d, "families.toml")
            text = read(TABLE).replace('{"nukta_after" = "36", "spacer" = "164", "second_spacer" = "172"}',
                                       '{"nukta_after" = "36", "spacers" = "164 172 200-205"}', 1)
            with open(table, "w", encoding="utf-8") as f:
                f.write(text)
            block = self.namespace(self.header(table), "sulipi")
            contract = {f["key"]: f["contract"] for f in familytable.families(table)}["sulipi"]
        self.assertEqual(contract["rules"], frozenset({36, 164, 172, *range(200, 206)}))
        self.assertIn("inline constexpr ByteSet kSpacers = ByteSet{164, 172} | ByteSet::Range(200, 205);", block)
        self.assertIn("inline constexpr uint8_t kNuktaAfter = 36;", block)


class FaceOrder(unittest.TestCase):
    """The families' faces in the font database come in the table's face order."""

    @staticmethod
    def table(order, families):
        """A family table of `families` ({key: [(code name, [faces])]}), in that order, with face_order `order`."""
        lines = [f"face_order = [{', '.join(repr(k).replace(chr(39), chr(34)) for k in order)}]"]
        for n, (key, codes) in enumerate(families.items()):
            lines += ["[[family]]", f'key = "{key}"', f"ids = [{900 + n}]", 'class = "C"', 'hub = "sl30"',
                      'engines = ["A", "B"]', 'layout = ""', "checked = false", 'contract = {"kind" = "x"}']
            for name, faces in codes:
                lines += ["[[family.font_code]]", f'name = "{name}"',
                          "faces = [" + ", ".join(f'["{f}", "", ""]' for f in faces) + "]"]
        with tempfile.NamedTemporaryFile("w", suffix=".toml", delete=False, encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        try:
            return familytable.load(f.name)
        finally:
            os.unlink(f.name)

    def test_the_faces_come_in_the_authored_order(self):
        families = {"a": [("A1", ["a1", "shared"]), ("A2", ["a2"])], "b": [("B", ["b"])],
                    "c": [("C", ["c", "Shared", "c2"])]}
        cases = [
            # (face order, the faces with their codes as listed)
            ([], [("a1", "A1"), ("shared", "A1"), ("Shared", "C"), ("a2", "A2"), ("b", "B"), ("c", "C"),
                  ("c2", "C")]),
            (["c", "a"], [("c", "C"), ("Shared", "C"), ("shared", "A1"), ("c2", "C"), ("a1", "A1"), ("a2", "A2"),
                          ("b", "B")]),
            (["b"], [("b", "B"), ("a1", "A1"), ("shared", "A1"), ("Shared", "C"), ("a2", "A2"), ("c", "C"),
                     ("c2", "C")]),
        ]
        for order, listed in cases:
            with self.subTest(order=order):
                rows = familytable.faces_in_order(self.table(order, families))
                self.assertEqual([(face, code) for face, _, _, code in rows], listed)

    def test_the_font_database_lists_them_so(self):
        with tempfile.TemporaryDirectory() as d:
            table = os.path.join(d, "families.toml")
            with open(table, "w", encoding="utf-8") as f:
                f.write(read(TABLE).replace("face_order = [", 'face_order = ["indica", ', 1)
                        .replace(', "indica", "jagran"', ', "jagran"', 1) + MADE_UP)
            main, user = os.path.join(d, "Main.dll"), os.path.join(d, "User.dll")
            result = run(FONTDBGEN, "--source", os.path.join(ROOT, "data", "fontdb"), "--main", main, "--user",
                         user, "--families", table)
            self.assertEqual(result.returncode, 0, result.stderr)
            db = sqlite3.connect(main)
            self.addCleanup(db.close)
            faces = [name for (name,) in db.execute("SELECT Font_Name FROM FontList ORDER BY rowid")]
        self.assertEqual(faces[:4], ["Chanakya", "Bhaskar", "DV-TTSurekh", "DV-TTYogesh"])
        shree = [i for i, face in enumerate(faces) if face.startswith("SHREE-DEV-07")]
        self.assertEqual([faces[i] for i in shree], ["SHREE-DEV-0708"] * 2 + ["SHREE-DEV-0714"] * 2)
        self.assertEqual(shree, list(range(shree[0], shree[0] + 4)))
        # a family that the order does not name comes after those it names (and after the families before it in
        # the file that the order does not name either), before the other faces
        self.assertGreater(faces.index("ZZ Demo"), faces.index("Marathi Sharada"))
        self.assertEqual(faces[faces.index("ZZ Demo") + 1], "Mangal")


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
            ("a rule piece without a byte", '"rules" = {"spacer" = "164", "nukta_after" = "184"}',
             '"rules" = {"spacer" = "", "nukta_after" = "184"}', "spacer: a piece holds at least one byte"),
            ("a rule piece outside 0-255", '"rules" = {"spacer" = "164", "nukta_after" = "184"}',
             '"rules" = {"spacer" = "164", "nukta_after" = "284"}', "outside 0-255"),
            ("a rule piece named as another byte set", '"rules" = {"spacer" = "164", "nukta_after" = "184"}',
             '"rules" = {"spacer" = "164", "full_after" = "184"}', "'full_after'"),
            ("a rule piece named in capitals", '"rules" = {"spacer" = "164", "nukta_after" = "184"}',
             '"rules" = {"Spacer" = "164", "nukta_after" = "184"}', "'Spacer'"),
            ("an empty table of rule pieces", '"rules" = {"spacer" = "226"}', '"rules" = {}', "names at least one"),
            ("a byte set that is no text", '"full_rows" = "159"', '"full_rows" = 159', "a text of bytes"),
            ("an unknown family in the face order", 'face_order = ["isfoc", ', 'face_order = ["isfocc", ',
             "no family is called 'isfocc'"),
            ("a family twice in the face order", 'face_order = ["isfoc", ', 'face_order = ["isfoc", "isfoc", ',
             "'isfoc' is given twice"),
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

"""Checks of the table compiler: the reader model, what it refuses, and the rows the engines rely on."""

import contextlib
import io
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools", "tablec"))

import glyphmap  # noqa: E402
import prvrows  # noqa: E402
import tablec  # noqa: E402

MAPS = os.path.join(ROOT, "data", "glyphmaps")


class RowReaderModel(unittest.TestCase):
    def test_reads_rows_as_the_engine_does(self):
        cases = [
            # (file bytes, first row, rows, counter)
            (b"ab\ncd\nef\n", 0, {0: b"ab", 1: b"cd", 2: b"ef", 3: b""}, 4),
            (b"ab\ncd\nef\n", 123, {123: b"ab", 124: b"cd", 125: b"ef", 126: b""}, 127),
            (b"ab\r\ncd", 0, {0: b"ab", 1: b"cd"}, 2),
            (b"0123456789\nx", 0, {0: b"012345678", 1: b"9", 2: b"x"}, 3),
            (b"012345678\nx", 0, {0: b"012345678", 1: b"", 2: b"x"}, 3),
        ]
        for data, first, rows, counter in cases:
            with self.subTest(data=data, first=first):
                self.assertEqual(prvrows.read(data, first), (rows, counter))

    def test_stops_at_row_399(self):
        rows, counter = prvrows.read(b"\n".join([b"a"] * 450), 0)
        self.assertEqual(max(rows), 399)
        self.assertEqual(counter, 400)


class Refusals(unittest.TestCase):
    def test_rows_the_reader_would_break(self):
        bad = [(b"a\0b", "byte 0"), (b"a\nb", "byte 10"), (b"ab\r", "ending in 13"),
               (b"123456789", "read as two rows"), (b"1234567890", "10 bytes, a row holds at most 9")]
        for row, why in bad:
            with self.subTest(row=row):
                # the message names the file, the row and what is wrong with it
                with self.assertRaisesRegex(prvrows.TableError, "^t.prv row 124: .*" + why):
                    prvrows.encode([b"x", row], 123, "t.prv")

    def test_more_rows_than_fit(self):
        prvrows.encode([b"x"] * 277, 123, "t.prv")
        with self.assertRaisesRegex(prvrows.TableError, "t.prv: 278 rows from row 123 pass row 399"):
            prvrows.encode([b"x"] * 278, 123, "t.prv")

    def test_shadowed_reverse_row(self):
        rows, counter = prvrows.read(b"\n".join([b"", b"ab", b"c", b"a"]), 0)
        with self.assertRaisesRegex(prvrows.TableError, "row 3 starts with byte 97, which row 1"):
            prvrows.check_reverse(rows, 0, counter, "t.prv")

    def test_too_many_lead_bytes(self):
        # 99 targets plus the row after the last one, which the loader also counts, fit; one more does not
        source, counter = prvrows.read(b"\n".join(bytes([65 + k % 50]) for k in range(99)), 0)
        target, tcounter = prvrows.read(b"\n".join([b"x"] * 99), 0)
        prvrows.check_leads(source, target, 0, tcounter, "t")
        target, tcounter = prvrows.read(b"\n".join([b"x"] * 100), 0)
        with self.assertRaisesRegex(prvrows.TableError, "t: 101 lead-byte candidates, only 100 fit"):
            prvrows.check_leads(source, target, 0, tcounter, "t")


class MapFaults(unittest.TestCase):
    def load(self, text):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "m.tsv")
            with open(path, "w", encoding="utf-8") as fh:
                fh.write(text)
            return glyphmap.load(path)

    def test_a_byte_defined_twice(self):
        with self.assertRaisesRegex(glyphmap.MapError, "m.tsv:2: bytes 65 are already defined at m.tsv:1"):
            self.load("65\tअ\tvowel\n65\tइ\tvowel\n")

    def test_bytes_out_of_range(self):
        with self.assertRaisesRegex(glyphmap.MapError, "outside 0-255"):
            self.load("256\tअ\tvowel\n")

    def test_a_glyph_without_a_spelling_stops_the_build(self):
        with tempfile.TemporaryDirectory() as d:
            for name in os.listdir(MAPS):
                with open(os.path.join(MAPS, name), encoding="utf-8") as src:
                    text = src.read()
                if name == "dvbw.tsv":
                    text = "\n".join(l for l in text.split("\n") if not l.startswith("227\t"))
                with open(os.path.join(d, name), "w", encoding="utf-8") as dst:
                    dst.write(text)
            with self.assertRaisesRegex(tablec.CompileError, "dvbw? has no glyph or spelling for "):
                tablec.build(d)


class CommandLine(unittest.TestCase):
    def test_a_fault_stops_the_run_and_writes_nothing(self):
        with tempfile.TemporaryDirectory() as maps, tempfile.TemporaryDirectory() as out:
            for name in os.listdir(MAPS):
                with open(os.path.join(MAPS, name), encoding="utf-8") as src:
                    text = src.read()
                if name == "dvbw.tsv":
                    text = "\n".join(l for l in text.split("\n") if not l.startswith("227\t"))
                with open(os.path.join(maps, name), "w", encoding="utf-8") as dst:
                    dst.write(text)
            err = io.StringIO()
            with contextlib.redirect_stderr(err):
                self.assertEqual(tablec.main(["--maps", maps, "--out", out]), 1)
            self.assertRegex(err.getvalue(), "^tablec: .*has no glyph or spelling for ")
            self.assertEqual(os.listdir(out), [])
            # and the same maps unbroken write every file
            self.assertEqual(tablec.main(["--maps", MAPS, "--out", out]), 0)
            self.assertEqual(len(os.listdir(out)), len(tablec.build(MAPS)))


class CompiledTables(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.files = {name: (first, rows) for name, first, rows, _ in tablec.build(MAPS)}

    def row(self, name, r):
        first, rows = self.files[name]
        return list(rows[r - first])

    def test_every_file_of_every_pair_is_written(self):
        expected = {"sucdev01.prv", "sucdev02.prv", "sucdev03.prv", "sucdev06.prv", "swddev01.prv",
                    "swddev03.prv", "swddev05.prv", "swddev07.prv", "wnkbprv01.prv", "wnkbprv03.prv",
                    "ismdev04.prv", "ismdev06.prv", "ismdev07.prv", "ismdev09.prv", "ismdev16.prv",
                    "ismdev18.prv", "wnkdev01.prv", "wnkdev02.prv", "wnkdev03.prv"}
        expected |= {"krudev01.prv", "krudev02.prv", "krudev03.prv", "krudev04.prv", "krudev05.prv", "krudev06.prv",
                     "kaldev01.prv", "kaldev02.prv", "kaldev03.prv"}
        expected |= {"inddev01.prv", "inddev02.prv", "inddev03.prv", "jagdev01.prv", "jagdev02.prv", "jagdev03.prv"}
        expected |= {"ismdev01.prv", "ismdev02.prv", "ismdev03.prv", "ismdev13.prv", "ismdev14.prv", "ismdev15.prv",
                     "ismdev10.prv", "ismdev11.prv", "ismdev12.prv", "shrdev03.prv", "shrdev07.prv"}
        self.assertEqual(set(self.files), expected)

    def test_suchi_files_start_where_their_pairs_read(self):
        for name in ("sucdev06.prv", "swddev01.prv", "swddev03.prv", "ismdev04.prv", "wnkdev01.prv"):
            self.assertEqual(self.files[name][0], 123, name)
        for name in ("swddev05.prv", "swddev07.prv", "wnkbprv01.prv", "wnkbprv03.prv", "sucdev01.prv"):
            self.assertEqual(self.files[name][0], 0, name)

    def test_hub_rows_hold_the_codes_the_hub_rules_pin(self):
        # sl30 byte -> suchi text (sucdev03) for codes whose meaning the hub converters fix
        pinned = {123: [190], 161: [238], 114: [227], 169: [123], 170: [124], 171: [125], 107: [159, 226],
                  239: [137], 167: [139], 109: [226], 111: [252], 188: [162, 226, 125], 224: [175, 226, 125],
                  242: [186, 226, 125], 195: [168, 226, 125], 240: [157], 72: [253], 92: [152]}
        for sl30, suchi in pinned.items():
            with self.subTest(sl30=sl30):
                self.assertEqual(self.row("sucdev03.prv", sl30), suchi)
        # suchi half form + stem: the row of the half form gives the full sl30 letter
        for half_row, full in ((187, 73), (193, 79), (221, 90), (223, 91), (241, 103)):
            with self.subTest(half=half_row):
                self.assertEqual(self.row("sucdev02.prv", half_row), [full])
        # a half form whose full letter is two sl30 bytes must not join (the stem becomes the AA sign)
        self.assertEqual(self.row("sucdev02.prv", 196), [47])

    def test_font_rows_keep_the_engine_pins(self):
        # dvbw: the stem, the pre-base i and KA read back to the suchi codes the dvbw rules use
        self.assertEqual(self.row("ismdev16.prv", 226), [214])
        self.assertEqual(self.row("ismdev16.prv", 252), [215])
        self.assertEqual(self.row("ismdev16.prv", 253), [219])
        # dvb writes KA with its spacer, for ReorderDvbMarks to move signs before it
        self.assertEqual(self.row("ismdev06.prv", 253), [141, 250])
        # swadeshpremier: its stem is 251, its nukta 226 has no row (the engine places it)
        self.assertEqual(self.row("swddev03.prv", 226), [251])
        self.assertEqual(self.row("swddev01.prv", 226), [])

    def test_sl30_font_rows(self):
        # Kruti Dev: row j of the font-to-sl30 file is the font byte that reads as sl30 byte j (क d, the pre-base i
        # f, the reph Z, क्र by its own glyph), the sl30-to-font file writes them back, and the half forms that the
        # engine completes with "k" read the full letter from the second file (ख् [ -> ख, ष् " -> ष)
        for sl30, font in ((72, 100), (111, 102), (169, 90), (167, 97), (109, 107), (38, 65), (44, 93)):
            with self.subTest(sl30=sl30):
                self.assertEqual(self.row("krudev04.prv", sl30), [font])
                self.assertEqual(self.row("krudev06.prv", sl30), [font])
        self.assertEqual(self.row("krudev05.prv", 187), [73])
        self.assertEqual(self.row("krudev05.prv", 238), [102])
        self.assertEqual(self.row("krudev05.prv", 72), list(b"/"))
        # a font glyph whose reading is two sl30 bytes has a row from 256 on with that reading beside it
        first, rows = self.files["krudev04.prv"]
        r = next(k for k, row in enumerate(rows) if list(row) == [216])
        self.assertGreaterEqual(r, 256)
        self.assertEqual(self.row("krudev05.prv", r), [72, 171])
        # sl30 writes the nukta before its letter; the table writes ख़ as Kruti Dev typists do, nukta last
        self.assertEqual(self.row("krudev06.prv", 152), [91, 107, 43])
        # a spacing glyph without text that the engine does not drop sits at row 0, whose index appends nothing
        self.assertEqual(self.row("inddev01.prv", 0), [85])
        self.assertIn(self.row("jagdev01.prv", 0), ([124], [164], [239]))
        # the newspaper faces' pair set: a half form's row gives the full letter beside it (घ् 131 -> घ)
        self.assertEqual(self.row("inddev02.prv", 191), [75])


if __name__ == "__main__":
    unittest.main()

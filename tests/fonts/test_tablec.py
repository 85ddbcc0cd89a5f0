"""Checks of the table compiler: the reader model, what it refuses, the rows the engines rely on, and the
manifest of the installed tables."""

import contextlib
import hashlib
import io
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools", "tablec"))

import glyphmap  # noqa: E402
import manifest  # noqa: E402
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

    def test_an_alternate_glyph_is_read_but_never_written(self):
        gm = self.load("85\tन्\thalf form\n117\tन\tconsonant\n233\tन्न#alt\tconjunct\n"
                       "104\t\u25cc\u0940\tvowel sign\n97\t\u25cc\u0902\tanusvara\n200\t\u25cc\u0940\u0902#alt\tvowel sign\n")
        # read: the glyph keeps its byte and its text
        self.assertEqual(gm.singles()[233].bare, "न्न")
        self.assertEqual(gm.singles()[200].bare, "\u25cc\u0940\u0902")
        # written: from the parts that typists use, whether the text is asked for bare or tagged
        self.assertEqual(gm.spell("न्न"), (85, 117))
        self.assertEqual(gm.spell("न्न#alt"), (85, 117))
        self.assertIsNone(gm.by_text("न्न#alt"))
        self.assertEqual(tablec._hub_spell(gm, "\u25cc\u0940\u0902"), (104, 97))

    def test_kruti_dev_writes_what_typists_type_and_reads_both(self):
        files = {name: rows for name, _, rows, _ in tablec.build(MAPS)}
        sl30 = glyphmap.load(os.path.join(MAPS, "sl30.tsv"))
        kruti = glyphmap.load(os.path.join(MAPS, "krutien.tsv"))
        # sl30 text into Kruti Dev: the typists' spelling (त्त् 217, न्न "Uu", ीं "ha", द्द 237, the reph and the
        # anusvara "Za")
        for text, typed in (("त्त्", [217]), ("न्न", [85, 117]), ("\u25cc\u0940\u0902", [104, 97]), ("द्द", [237]),
                            ("र्\u25cc\u0902", [90, 97])):
            with self.subTest(text=text):
                (b,) = sl30.spell(text)
                self.assertEqual(list(files["krudev06.prv"][b]), typed)
        # Kruti Dev into sl30: the alternate glyphs are read as the same text
        read = files["krudev04.prv"]
        for alt in (159, 204, 233, 200, 177, 153):
            with self.subTest(byte=alt):
                self.assertTrue(any(row == bytes([alt]) for row in read), f"{alt} has no row")
                self.assertTrue(kruti.singles()[alt].alternate)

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
            self.assertEqual(sorted(os.listdir(out)), sorted(name for name, *_ in tablec.build(MAPS)))


class Manifest(unittest.TestCase):
    def folder(self, files):
        d = tempfile.TemporaryDirectory()
        self.addCleanup(d.cleanup)
        for name, data in files.items():
            with open(os.path.join(d.name, name), "wb") as f:
                f.write(data)
        return d.name

    def test_lists_size_and_sha256_of_each_file_in_name_order_and_counts_them(self):
        files = {"b.prv": b"x\ny", "a.prv": b"", "setkarvelo.txt": b"[Language]\r\n1\r\n"}
        d = self.folder(files)
        self.assertEqual(manifest.main(["--folder", d, "setkarvelo.txt", "b.prv", "a.prv"]), 0)
        with open(os.path.join(d, "manifest.txt"), "rb") as f:
            lines = f.read().decode().split("\n")
        self.assertRegex(lines[0], "^# Generated from .* by tools/tablec/manifest.py; do not edit.$")
        rows = [l for l in lines if l and not l.startswith("#")]
        self.assertEqual(rows, [f"{n}\t{len(files[n])}\t{hashlib.sha256(files[n]).hexdigest()}"
                                for n in ("a.prv", "b.prv", "setkarvelo.txt")])
        self.assertEqual(lines[-2:], ["# 3 files", ""])

    def test_a_fault_stops_the_run_and_writes_nothing(self):
        d = self.folder({"a.prv": b"a"})
        for names in (["a.prv", "gone.prv"], ["a.prv", "tab\tname"], ["../a.prv"], ["manifest.txt"]):
            with self.subTest(names=names):
                err = io.StringIO()
                with contextlib.redirect_stderr(err):
                    self.assertEqual(manifest.main(["--folder", d] + names), 1)
                self.assertRegex(err.getvalue(), "^manifest: ")
                self.assertEqual(sorted(os.listdir(d)), ["a.prv"])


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
                    "ismdev18.prv", "wnkdev01.prv", "wnkdev02.prv", "wnkdev03.prv",
                    "auldev01.prv", "auldev03.prv", "apsdev04.prv", "apsdev05.prv", "apsdev06.prv",
                    "akrdev19.prv", "akrdev20.prv", "akrdev21.prv", "akrdev04.prv", "akrdev05.prv",
                    "akrdev06.prv", "akrdev07.prv", "akrdev08.prv", "akrdev09.prv", "akrdev10.prv",
                    "akrdev11.prv", "akrdev12.prv", "shrdev04.prv", "shrdev06.prv",
                    "aksdev01.prv", "aksdev02.prv", "aksdev03.prv", "mildev01.prv", "mildev03.prv"}
        expected |= {"akrdev01.prv", "akrdev02.prv", "akrdev03.prv", "apsdev01.prv", "apsdev02.prv", "apsdev03.prv"}
        expected |= {"akrdev13.prv", "akrdev15.prv", "akrdev22.prv", "akrdev23.prv"}
        for _, to_hub, from_hub, _ in tablec.SL30_FAMILIES:
            expected |= {to_hub, from_hub}
        expected |= {"krudev01.prv", "krudev02.prv", "krudev03.prv", "krudev04.prv", "krudev05.prv", "krudev06.prv",
                     "kaldev01.prv", "kaldev02.prv", "kaldev03.prv"}
        expected |= {"inddev01.prv", "inddev02.prv", "inddev03.prv", "jagdev01.prv", "jagdev02.prv", "jagdev03.prv"}
        expected |= {"ismdev01.prv", "ismdev02.prv", "ismdev03.prv", "ismdev13.prv", "ismdev14.prv", "ismdev15.prv",
                     "ismdev10.prv", "ismdev11.prv", "ismdev12.prv", "shrdev03.prv", "shrdev07.prv"}
        expected |= {"mthdev01.prv", "mthdev02.prv", "mthdev03.prv", "lokdev01.prv", "lokdev02.prv", "lokdev03.prv",
                     "ksrdev01.prv", "ksrdev02.prv", "ksrdev03.prv", "dundev01.prv", "dundev02.prv", "dundev03.prv",
                     "shvdev01.prv", "shvdev02.prv", "shvdev03.prv"}
        for _, *names in tablec.SL30_FORWARD_WITH_SECOND:
            expected |= set(names)
        expected |= {"suldev01.prv", "suldev02.prv", "suldev03.prv", "kaudev01.prv", "kaudev02.prv", "kaudev03.prv",
                     "itrdev01.prv", "itrdev02.prv", "itrdev03.prv", "dundev04.prv", "dundev05.prv", "dundev06.prv",
                     "xdvdev01.prv", "xdvdev02.prv", "xdvdev03.prv"}
        self.assertEqual(set(self.files), expected)

    def test_rows_of_the_faces_derived_from_their_rules(self):
        # (file, row, bytes): the codes that the engine rules of these faces pin, where the tables must put them
        cases = [
            # Dvonil: the eyelash र् "o" reads as sl30's half र्, and क्र as क and the rakar
            ("dvodev01.prv", 111, [232]), ("dvodev01.prv", 199, [72, 173]), ("dvodev03.prv", 96, [216]),
            # naidunia: the pre-base i 212 and the anusvara 207 that the reader folds into the i with anusvara; "U"
            # reads as nothing; every row of the second file is "/"
            ("dundev09.prv", 111, [212]), ("dundev09.prv", 167, [207]), ("dundev07.prv", 85, []),
            ("dundev07.prv", 201, [181]), ("dundev08.prv", 72, list(b"/")),
            # sahara: the rakar forms and the rakar 212 read as the letter and the rakar; its i is "g", its anusvara "i"
            ("sahdev01.prv", 183, [73]), ("sahdev01.prv", 212, [171]), ("sahdev01.prv", 244, [204]),
            ("sahdev03.prv", 111, [103]), ("sahdev03.prv", 167, [105]),
            # sulipi: no glyph of the i with anusvara (the writer sets the anusvara 162 after the letter)
            ("suldev03.prv", 113, [111]), ("suldev03.prv", 167, [162]),
            # kautilya writes the nukta where sl30 has it (its writer has no rule for it)
            ("kaudev03.prv", 181, [43]),
            # itr: न्न is 215
            ("itrdev03.prv", 222, [215]), ("itrdev01.prv", 222, [215]),
            # webdunia: the half forms that "t" completes give their full letter beside them (भ् 210 -> भ)
            ("dundev06.prv", 109, [116]),
            # macamruta: ो and ौ in one glyph, and the rakar moved off 171
            ("amrdev01.prv", 58, [109, 123]), ("amrdev01.prv", 171, [109, 161]), ("amrdev03.prv", 171, [145]),
            # isfocsd: a half form of the reader's list reads as its full letter (the reader adds the halant when no
            # stem 204 follows), and the writer spells that letter as the half form and the stem
            ("ismdev19.prv", 77, [74]), ("ismdev19.prv", 204, [109]), ("ismdev20.prv", 74, [77, 204]),
            ("ismdev19.prv", 240, []),
        ]
        for name, r, expected in cases:
            with self.subTest(file=name, row=r):
                self.assertEqual(self.row(name, r), expected)
        first, rows = self.files["dundev04.prv"]
        r = next(k for k, row in enumerate(rows) if list(row) == [210])
        self.assertEqual(self.row("dundev05.prv", r), [94])
        # xdevng: a half form outside the direct set reads as its full letter beside ":" (क् -> क)
        first, rows = self.files["xdvdev01.prv"]
        r = next(k for k, row in enumerate(rows) if list(row) == [183])
        self.assertEqual(self.row("xdvdev02.prv", r), [72])

    def test_akruti_glyphs_read_through_the_second_file(self):
        first, rows = self.files["akrdev01.prv"]
        _, targets = self.files["akrdev02.prv"]
        target = {row[0]: bytes(targets[k]) for k, row in enumerate(rows) if row and targets[k] != b"/"}
        # क्र and फ्र as the writing rules read them; the rakar half forms with the stem as full letters
        self.assertEqual(target[199], bytes([253, 125]))
        self.assertEqual(target[252], bytes([152, 125]))
        self.assertEqual(target[200], bytes([162, 226, 125]))
        # a glyph of the target set that is one hub byte reads as that byte; the hook reads as the mark
        self.assertEqual(target[192], bytes([rows.index(bytes([192])) + first]))
        self.assertEqual(self.row("akrdev01.prv", 244), [128])

    def test_glyphs_of_the_writing_rules_read_as_the_text_they_are_written_for(self):
        # the bracketed hub text of a "read" row gives the row of its byte in a one-file font-to-hub table
        self.assertEqual(self.row("akrdev22.prv", 199), [253, 125])
        self.assertEqual(self.row("akrdev22.prv", 231), [211])
        self.assertEqual(self.row("akrdev13.prv", 248), [251, 190])
        # and the writer's own table never writes those bytes for a single hub byte
        for name in ("akrdev15.prv", "akrdev23.prv"):
            first, rows = self.files[name]
            self.assertNotIn(bytes([199]), rows, name)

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

    def test_au_rows_keep_the_engine_pins(self):
        # au -> sl30 (positional): the bar, the pre-base i and the reph; the spacers carry no text; the conjuncts
        # whose following 230 the au rules swallow read as full conjuncts
        for au, sl30 in ((230, [109]), (231, [111]), (252, [169]), (164, []), (85, []), (159, [108]),
                         (153, [107]), (114, [247])):
            with self.subTest(au=au):
                self.assertEqual(self.row("auldev01.prv", au), sl30)
        # sl30 -> au: KA, the full conjuncts with their 230, the half श्र् as 159 alone (the reader adds its halant;
        # spelled श् and र् it read back as श् and the eyelash ऱ्), the nukta and the marks left to the engine
        for sl30, au in ((72, [183]), (108, [159, 230]), (251, [159]), (247, [114, 230]), (181, []), (36, []),
                         (62, [])):
            with self.subTest(sl30=sl30):
                self.assertEqual(self.row("auldev03.prv", sl30), au)

    def test_milan_rows_keep_the_engine_pins(self):
        # milan -> sl30 (positional): the body of क and फ reads as the letter (the writer sets it before a rakar and
        # the hook after the next letter), the hook carries no text, the stem is the bar, the halant, the rakar, the
        # i and anusvara the writer sets for an i with anusvara, and the halfs of the rules' sequences
        for milan, sl30 in ((107, [72]), (102, [92]), (58, []), (59, [109]), (60, [178]), (62, [171]),
                            (57, [111]), (39, [167]), (178, [178]), (75, [187]), (72, [244]), (70, [205])):
            with self.subTest(milan=milan):
                self.assertEqual(self.row("mildev01.prv", milan), sl30)
        # sl30 -> milan: KA and PHA with the hook, a letter with a stem as its half and 59, ख as the 35 of the
        # rules' ख़, the full ज्ज for 130 (the writer drops the bar after it and sets 178 before a letter), nothing
        # for प्र (the writer sets 112 and 59 62), the rules' sequences, the glyphs of ह्व and द्ग (the rules read
        # their spellings as ञ्च् and द्घ), the nukta and the marks left to the engine
        for sl30, milan in ((72, [107, 58]), (92, [102, 58]), (77, [99, 59]), (73, [35, 59]), (130, [106, 106, 59]),
                            (224, []), (184, [107, 107, 58]), (152, [35, 59, 165]), (245, [72, 70, 59]),
                            (136, [233]), (210, [232]), (211, [100, 60, 103, 59]), (171, [62]), (109, [59]),
                            (181, []), (182, []), (36, []), (62, [])):
            with self.subTest(sl30=sl30):
                self.assertEqual(self.row("mildev03.prv", sl30), milan)
        # sl30 passes ASCII punctuation through; milan has letters on those keys and its marks on high codes
        for sl30, milan in ((33, [209]), (40, [179]), (41, [180]), (46, [186]), (63, [198])):
            with self.subTest(sl30=sl30):
                self.assertEqual(self.row("mildev03.prv", sl30), milan)

    def test_akshar_rows_keep_the_engine_pins(self):
        # sl30 -> akshar (positional): KA and PHA as head, join and end, the i and II forms after 201, the bar
        for sl30, akshar in ((72, [66, 201, 69]), (92, [123, 201, 69]), (111, [201, 202]), (113, [201, 203]),
                             (114, [201, 210]), (110, [246, 202]), (109, [201]), (167, [198])):
            with self.subTest(sl30=sl30):
                self.assertEqual(self.row("aksdev03.prv", sl30), akshar)
        # akshar -> sl30 (row r: the font byte that reads as sl30 r): the target-row bytes and the rakar half forms
        # from row 256 on, with their reading in the shared second file; the hub-to-font file holds the same font
        # bytes there, for the writer's half-form rule (ग्र is 79 201)
        first, rows = self.files["aksdev01.prv"]
        _, targets = self.files["aksdev02.prv"]
        _, back = self.files["aksdev03.prv"]
        high = {rows[r - first][0]: (r, list(targets[r])) for r in range(256, len(rows)) if rows[r - first]}
        for akshar, sl30 in ((66, [148]), (189, [104]), (79, [74, 171])):
            with self.subTest(akshar=akshar):
                self.assertEqual(high[akshar][1], sl30)
                self.assertEqual(list(back[high[akshar][0]]), [akshar])
        self.assertEqual(list(rows[0 - first]), [69])  # the end glyph carries no text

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

    def test_small_sl30_font_rows(self):
        # MARmith0: the pre-base i "u" at sl30's i; the half-rakar glyph ग्र् (192) reads ग and the rakar from the
        # second file, and the writer finds it at the same row of its own file (mirrored from row 256 on)
        self.assertEqual(self.row("mthdev01.prv", 111), [117])
        first, rows = self.files["mthdev01.prv"]
        r = next(k for k, row in enumerate(rows) if list(row) == [192])
        self.assertGreaterEqual(r, 256)
        self.assertEqual(self.row("mthdev02.prv", r), [74, 171])
        self.assertEqual(self.row("mthdev03.prv", r), [192])
        # Krishna writes ख़ as its own ख and the nukta right after it (what its reader takes as the nukta)
        self.assertEqual(self.row("dundev03.prv", 152), [194, 43])
        # LokWeb: DV-TT's spacer 242 reads as nothing (row 0); 241 and the opening bytes have no row (the rules
        # drop or read them)
        self.assertEqual(self.row("lokdev01.prv", 0), [242])
        first, rows = self.files["lokdev01.prv"]
        for b in (241, 204, 207):
            self.assertNotIn(bytes([b]), rows)
        # Shivaji01: the full क "k" is sl30's क; its half form @ reads the full letter with the stem
        self.assertEqual(self.row("shvdev01.prv", 72), [107])
        first, rows = self.files["shvdev01.prv"]
        r = rows.index(bytes([64]))
        self.assertEqual(self.row("shvdev02.prv", r), [72])
        # Manjusha: क is "e" (its rakar form 228 is the writer's own rule)
        self.assertEqual(self.row("ksrdev03.prv", 72), [101])


if __name__ == "__main__":
    unittest.main()


class Sl30GroupTables(unittest.TestCase):
    """Rows of the sl30-group families, whose files are read by forward lookup both ways."""

    @classmethod
    def setUpClass(cls):
        cls.files = {name: rows for name, _, rows, _ in tablec.build(MAPS)}

    def test_rows(self):
        cases = [
            # the half form of a reader that completes it itself gives its full letter (त्त = 206 109) ...
            ("mahdev01.prv", 125, [206, 109]),
            # ... and the same glyph read by a plain lookup gives the half form
            ("mgsdev01.prv", 125, [206]),
            # a letter with the nukta in one glyph reads as the hub writes it: the nukta first
            ("unidev01.prv", 149, [181, 193]),
            # a glyph no hub has a code for, and a spacer, read as nothing
            ("unidev01.prv", 38, []),
            ("unidev01.prv", 164, []),
            # two signs in one glyph: the stem and the rakar
            ("unidev01.prv", 253, [109, 171]),
            # the pre-base i with reph: the reph after the i (the reader has no rule to put it behind the cluster)
            ("mgsdev01.prv", 237, [111, 169]),
            # sl30 text into the font: a glyph sl30 has and the font spells (ङ्म as ङ + halant + म)
            ("unidev03.prv", 141, [190, 247, 215]),
            # the hub's nukta has no row: the writer puts the font's nukta after its letter itself
            ("unidev03.prv", 181, []),
        ]
        for name, row, expected in cases:
            with self.subTest(file=name, row=row):
                self.assertEqual(list(self.files[name][row]), expected)

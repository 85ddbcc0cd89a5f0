// Text that people typed in legacy fonts, end to end through the conversion job: the typed bytes of
// tests/transcoder/data/typed (where each comes from, and where its reading comes from, is in the README there) in
// a text file, an RTF document set in the font's face, a Word document whose runs are in that face and an SQLite
// table, each converted into Unicode (1040109) and into ISCII, and back into the font (from ISCII; the Word
// document from Unicode). Every output is read by a reader of its own (python3 for Unicode text, sqlite3 for
// tables, the test's ISCII chart, the RTF and the document's XML) and compared with the reading written out beside
// the typed bytes, never with what our engine makes of them.
#include <QApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "conversionjob.h"
#include "cp1252.h"
#include "fixtures.h"
#include "iscii_unicode.h"
#include "jobsuite.h"
#include "programs.h"
#include "readers.h"
#include "runner.h"

namespace {

namespace fs = std::filesystem;
using karvelo::ConversionJob;
using karvelo::test::docxPackage;
using karvelo::test::para;
using karvelo::test::readFile;
using karvelo::test::wordRun;
using karvelo::test::writeFile;
using karvelo::testsupport::haveProgram;
using karvelo::testsupport::isciiToUtf8;
using karvelo::testsupport::run;

const fs::path kApp = KARVELO_APP_DIR;
const fs::path kTyped = fs::path(KARVELO_SOURCE_DIR) / "tests" / "transcoder" / "data" / "typed";
constexpr int32_t kIscii = 1000105, kUnicode = 1040109;

// One font's typed text: the fixture's name, the font's code and face, the readings of the lines that our writer
// spells otherwise than the typist did (they must still read as typed once written), and of those whose nukta the
// writer cannot set (they read without it once written).
struct TypedFont {
  const char* key;
  int32_t code;
  const char* face;
  std::set<std::string> spelledOtherwise;
  std::set<std::string> nuktaLost;
};

std::ostream& operator<<(std::ostream& out, const TypedFont& f) { return out << f.key; }

const std::vector<TypedFont>& typedFonts() {
  static const std::vector<TypedFont> fonts = {
      // The typist set कृ as क and the sign `; our writer uses the face's single glyph 151, which its rule for KA
      // with the vocalic R sets.
      {"kruti", 1370103, "Kruti Dev 010", {"कृषि"}, {}},
      {"dvtt", 1130103, "DV-TTSurekh", {}, {}},
      {"dvbw", 1500104, "DVBW-TTSurekh", {}, {}},
      // These lines were typed without the spacing glyph U that Jagran typists usually set after र and ह, with the
      // single श (o) and the alternate ल and द (¶ ¼) in places, and फ़िल्म without the spacing glyph after फ; our
      // writer sets them as the face's typists mostly do (ÖæÚUÌ, àæ×æü, ×¢»Ü, çÈ¸¤Ë×; tests/fonts/typed). The nukta
      // is written right after its letter, as typed.
      {"jagran", 1430103, "Jagran",
       {"भारत", "हैं", "नहीं", "ग्रह", "हिंदी", "शर्मा", "मंगल", "घर", "और", "ख़बर", "ज़रा", "फ़िल्म", "मंगल ग्रह"},
       {}},
  };
  return fonts;
}

// The lines of a text, line ends (CR, LF, or both) dropped, empty lines left out.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    if (end > start) out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// What follows the last heading of a converted text (its rule line).
std::string afterHeading(const std::string& text) {
  const size_t at = text.rfind(karvelo::kHeadingRule);
  EXPECT_NE(at, std::string::npos) << "no heading";
  return at == std::string::npos ? text : text.substr(at + std::string(karvelo::kHeadingRule).size());
}

// A text with क़ ख़ ग़ ज़ ड़ ढ़ फ़ य़ (U+0958..U+095F) as the letter and the nukta: the normalized spelling, which is the
// same text (Unicode keeps those eight out of composition).
std::string nuktaSpelledOut(const std::string& utf8) {
  static const char* const base[] = {"क", "ख", "ग", "ज", "ड", "ढ", "फ", "य"};
  std::string out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    // U+0958..U+095F is E0 A5 98..9F in UTF-8.
    if (i + 2 < utf8.size() && utf8.compare(i, 2, "\xE0\xA5") == 0 && static_cast<unsigned char>(utf8[i + 2]) >= 0x98 &&
        static_cast<unsigned char>(utf8[i + 2]) <= 0x9F) {
      out += std::string(base[static_cast<unsigned char>(utf8[i + 2]) - 0x98]) + "\u093C";
      i += 2;
    } else {
      out += utf8[i];
    }
  }
  return out;
}

std::vector<std::string> readings(const std::vector<std::string>& iscii) {
  std::vector<std::string> out;
  for (const std::string& line : iscii) out.push_back(isciiToUtf8(line));
  return out;
}

std::vector<std::string> narrowed(const std::vector<std::string>& utf8) {
  std::vector<std::string> out;
  for (const std::string& line : utf8) out.push_back(karvelo::cp1252::fromUtf8(line));
  return out;
}

std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
  return out;
}

std::string unhex(const std::string& text) {
  std::string out;
  for (size_t i = 0; i + 1 < text.size(); i += 2) out.push_back(static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16)));
  return out;
}

// The text of an RTF document as a reader of RTF sees it, paragraph by paragraph: \uN escapes as the characters
// they name (their fallback character skipped), \'hh as the byte hh, the destinations (font table, colours,
// styles, information, \* groups) left out.
std::string rtfText(const std::string& rtf) {
  std::string out;
  std::vector<bool> skipping{false};
  auto utf8 = [&out](uint32_t c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    } else {
      out += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
              static_cast<char>(0x80 | (c & 0x3F))};
    }
  };
  size_t skipNext = 0;
  for (size_t i = 0; i < rtf.size();) {
    const char c = rtf[i];
    if (c == '{') {
      skipping.push_back(skipping.back());
      ++i;
      continue;
    }
    if (c == '}') {
      if (skipping.size() > 1) skipping.pop_back();
      ++i;
      continue;
    }
    if (c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c != '\\') {
      if (skipNext) {
        --skipNext;
      } else if (!skipping.back()) {
        out += c;
      }
      ++i;
      continue;
    }
    // A control symbol or word.
    const char next = i + 1 < rtf.size() ? rtf[i + 1] : '\0';
    if (next == '\'') {
      if (skipNext) {
        --skipNext;
      } else if (!skipping.back()) {
        out += static_cast<char>(std::stoi(rtf.substr(i + 2, 2), nullptr, 16));
      }
      i += 4;
      continue;
    }
    if (next == '*') {
      skipping.back() = true;
      i += 2;
      continue;
    }
    if (!std::isalpha(static_cast<unsigned char>(next))) {
      if (!skipping.back() && (next == '\\' || next == '{' || next == '}')) out += next;
      i += 2;
      continue;
    }
    size_t j = i + 1;
    while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j]))) ++j;
    const std::string word = rtf.substr(i + 1, j - i - 1);
    size_t k = j;
    if (k < rtf.size() && (rtf[k] == '-' || std::isdigit(static_cast<unsigned char>(rtf[k])))) ++k;
    while (k < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[k]))) ++k;
    const std::string number = rtf.substr(j, k - j);
    if (k < rtf.size() && rtf[k] == ' ') ++k;
    i = k;
    if (word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "info") {
      skipping.back() = true;
    } else if (skipping.back()) {
      continue;
    } else if (word == "par" || word == "line") {
      out += "\r\n";
    } else if (word == "tab") {
      out += '\t';
    } else if (word == "u") {
      const int n = std::stoi(number);
      utf8(static_cast<uint32_t>(n < 0 ? n + 65536 : n));
      skipNext = 1;
    }
  }
  return out;
}

// An RTF document as a word processor saves text typed in `face`: a font table naming the face, a paragraph a line,
// the bytes above 127 as \'hh.
std::string typedRtf(const std::vector<std::string>& typed, const std::string& face) {
  std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 " + face +
                    ";}{\\f1\\fswiss\\fcharset0 Arial;}}\r\n\\pard\\plain\\f0\\fs28 ";
  static const char digits[] = "0123456789abcdef";
  for (const std::string& line : typed) {
    for (unsigned char c : line) {
      if (c == '\\' || c == '{' || c == '}') {
        rtf += {'\\', static_cast<char>(c)};
      } else if (c >= 0x80 || c < 0x20) {
        rtf += {'\\', '\'', digits[c >> 4], digits[c & 15]};
      } else {
        rtf += static_cast<char>(c);
      }
    }
    rtf += "\\par\r\n";
  }
  return rtf + "}\r\n";
}

// The UTF-8 text of a file as python3 decodes it (strictly: a file that is not UTF-8 is an error there), or
// nothing when it cannot.
std::optional<std::string> pythonUtf8(const fs::path& file) {
  if (!haveProgram("python3")) return std::nullopt;
  return run("python3 -c 'import sys; sys.stdout.buffer.write(open(sys.argv[1], encoding=\"utf-8\", "
             "errors=\"strict\", newline=\"\").read().encode(\"utf-8\"))' '" +
             file.string() + "'");
}

// The values of one column of an SQLite table, by row order, as sqlite3 gives them: their bytes, from hex().
std::vector<std::string> sqliteColumn(const fs::path& db, const std::string& table) {
  std::vector<std::string> out;
  for (const std::string& line : lines(run("sqlite3 '" + db.string() + "' 'SELECT hex(Word) FROM " + table +
                                           " ORDER BY Line'")))
    out.push_back(unhex(line));
  return out;
}

QApplication& app() { return karvelo::testsupport::offscreenApp("typed_text_test"); }

// One settings store and state folder for the whole program: the converters of the process keep the store they
// first read.
const fs::path& suiteFolder() { return karvelo::testsupport::suiteFolder("typed"); }

class TypedText : public ::testing::TestWithParam<TypedFont> {
 protected:
  void SetUp() override {
    if (!fs::exists(kApp / "libGlyphRecoder.so") || !fs::exists(kApp / "Main.dll"))
      GTEST_SKIP() << "the engine or the font lists are not built";
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    dir = suiteFolder() / name;
    fs::create_directories(dir);
    app();
    karvelo::ui::setFormRunner(&runner);
    module = std::make_shared<karvelo::TranscoderModule>();
    module->messageBox = [this](const std::string& id) { messages.push_back(id); };
    typed = lines(readFile(kTyped / (std::string(GetParam().key) + ".typed.txt")));
    reading = lines(readFile(kTyped / (std::string(GetParam().key) + ".reading.txt")));
    ASSERT_EQ(typed.size(), reading.size()) << "a reading for every typed line";
  }
  void TearDown() override {
    module.reset();
    karvelo::ui::setFormRunner(nullptr);
    if (!dir.empty()) fs::remove_all(dir);
  }

  // Runs one conversion job and says whether it finished.
  void convert(const fs::path& in, int32_t inCode, const fs::path& out, int32_t outCode, const std::string& table = "") {
    ConversionJob job(kApp, module);
    job.input = {in.string(), table, inCode};
    job.output = {out.string(), table.empty() ? "" : "Out", outCode};
    const karvelo::ConvertResult result = job.run();
    ASSERT_EQ(ConversionJob::resultWord(result), "True")
        << in.filename() << " " << inCode << " -> " << outCode << (messages.empty() ? "" : ": " + messages.back());
    // Nobody is asked anything; the RTF road shows its progress window, as it does for every host with a window.
    for (const QString& form : runner.shown) EXPECT_EQ(form.toStdString(), "frmTxtProgress") << "no question is asked";
    runner.shown.clear();
  }

  // What an output says, line by line, against the written-out reading.
  void expectReading(const std::vector<std::string>& said, const std::string& where,
                     const std::vector<std::string>& expected) {
    ASSERT_EQ(said.size(), expected.size()) << where;
    for (size_t i = 0; i < expected.size(); ++i)
      EXPECT_EQ(nuktaSpelledOut(said[i]), expected[i]) << where << ", line " << i + 1 << ", typed " << karvelo::testsupport::hexBytes(typed[i]);
  }
  void expectReading(const std::vector<std::string>& said, const std::string& where) {
    expectReading(said, where, reading);
  }

  // What our writer put back into the font, line by line, against what was typed: the same bytes, but where it
  // spells a word otherwise.
  void expectWrittenAsTyped(const std::vector<std::string>& written, const std::string& where) {
    ASSERT_EQ(written.size(), typed.size()) << where;
    for (size_t i = 0; i < typed.size(); ++i) {
      if (GetParam().spelledOtherwise.count(reading[i])) continue;
      EXPECT_EQ(karvelo::testsupport::hexBytes(written[i]), karvelo::testsupport::hexBytes(typed[i]))
          << where << ": " << reading[i];
    }
  }

  fs::path dir;
  karvelo::ui::ScriptedRunner runner;
  std::shared_ptr<karvelo::TranscoderModule> module;
  std::vector<std::string> messages;
  std::vector<std::string> typed, reading;
};

TEST_P(TypedText, ATextFileReadsAsTypedAndGoesBackIntoTheFont) {
  const int32_t code = GetParam().code;
  fs::copy_file(kTyped / (std::string(GetParam().key) + ".typed.txt"), dir / "typed.txt");

  convert(dir / "typed.txt", code, dir / "unicode.txt", kUnicode);
  const auto unicode = pythonUtf8(dir / "unicode.txt");
  if (!unicode) GTEST_SKIP() << "python3 is not installed";
  expectReading(lines(afterHeading(*unicode)), "text file in Unicode");

  convert(dir / "typed.txt", code, dir / "iscii.txt", kIscii);
  const std::vector<std::string> iscii = lines(afterHeading(readFile(dir / "iscii.txt")));
  expectReading(readings(iscii), "text file in ISCII");

  std::string isciiText;
  for (const std::string& line : iscii) isciiText += line + "\r\n";
  writeFile(dir / "iscii-only.txt", isciiText);
  convert(dir / "iscii-only.txt", kIscii, dir / "font.txt", code);
  const std::vector<std::string> font = lines(afterHeading(readFile(dir / "font.txt")));
  expectWrittenAsTyped(font, "text file");

  std::string fontText;
  for (const std::string& line : font) fontText += line + "\r\n";
  writeFile(dir / "font-only.txt", fontText);
  convert(dir / "font-only.txt", code, dir / "again.txt", kUnicode);
  std::vector<std::string> expected = reading;
  for (std::string& line : expected) {
    if (!GetParam().nuktaLost.count(line)) continue;
    for (size_t at; (at = line.find("\u093C")) != std::string::npos;) line.erase(at, 3);
  }
  expectReading(lines(afterHeading(*pythonUtf8(dir / "again.txt"))), "text file written back, in Unicode", expected);
}

TEST_P(TypedText, AnRtfDocumentInTheFacesReadsAsTypedAndGoesBackIntoTheFont) {
  const int32_t code = GetParam().code;
  writeFile(dir / "typed.rtf", typedRtf(typed, GetParam().face));

  convert(dir / "typed.rtf", code, dir / "unicode.rtf", kUnicode);
  expectReading(lines(afterHeading(rtfText(readFile(dir / "unicode.rtf")))), "RTF in Unicode");

  convert(dir / "typed.rtf", code, dir / "iscii.rtf", kIscii);
  expectReading(readings(lines(afterHeading(rtfText(readFile(dir / "iscii.rtf"))))), "RTF in ISCII");

  // The ISCII document as it was written (its heading in English comes along and stays English).
  convert(dir / "iscii.rtf", kIscii, dir / "font.rtf", code);
  const std::string font = readFile(dir / "font.rtf");
  EXPECT_NE(font.find(std::string(GetParam().face) + ";}"), std::string::npos) << "the text is set in the face";
  expectWrittenAsTyped(lines(afterHeading(rtfText(font))), "RTF");
}

// A Word document of the typed text: one paragraph a line, each a run in the font's face.
void writeTypedDocx(const fs::path& file, const std::vector<std::string>& typed, const std::string& face) {
  std::string body;
  for (const std::string& line : typed) body += para(wordRun(face, karvelo::cp1252::toUtf8(line)));
  writeFile(file, docxPackage(body));
}

TEST_P(TypedText, AWordDocumentWithRunsInTheFaceReadsAsTypedAndGoesBackIntoTheFont) {
  const int32_t code = GetParam().code;
  writeTypedDocx(dir / "typed.docx", typed, GetParam().face);

  convert(dir / "typed.docx", code, dir / "iscii.docx", kIscii);
  expectReading(readings(narrowed(karvelo::testsupport::paragraphs(dir / "iscii.docx"))), "Word document in ISCII");

  convert(dir / "typed.docx", code, dir / "unicode.docx", kUnicode);
  expectReading(karvelo::testsupport::paragraphs(dir / "unicode.docx"), "Word document in Unicode");

  convert(dir / "unicode.docx", kUnicode, dir / "font.docx", code);
  expectWrittenAsTyped(narrowed(karvelo::testsupport::paragraphs(dir / "font.docx")), "Word, from Unicode");
}

// A Word document converted into ISCII has its runs in DV-TTGanesh (the ISCII code's default face), which the font
// lists know as the face of ISFOC DV-TT Ganesh: converted from ISCII, those runs are read as ISCII, not as DV-TT
// Ganesh text.
TEST_P(TypedText, AWordDocumentInIsciiGoesBackIntoTheFont) {
  const int32_t code = GetParam().code;
  writeTypedDocx(dir / "typed.docx", typed, GetParam().face);
  convert(dir / "typed.docx", code, dir / "iscii.docx", kIscii);
  convert(dir / "iscii.docx", kIscii, dir / "font.docx", code);
  expectWrittenAsTyped(narrowed(karvelo::testsupport::paragraphs(dir / "font.docx")), "Word, from ISCII");
}

// An SQLite table of the typed text, as another program wrote it, in the table Typed.
void writeTypedTable(const fs::path& db, const std::vector<std::string>& typed) {
  // SQLite holds text as UTF-8: a legacy font's bytes are there as the characters of Windows-1252.
  std::string sql = "CREATE TABLE Typed (Line INTEGER, Word TEXT);";
  for (size_t i = 0; i < typed.size(); ++i)
    sql += "INSERT INTO Typed VALUES (" + std::to_string(i + 1) + ", CAST(X'" +
           hex(karvelo::cp1252::toUtf8(typed[i])) + "' AS TEXT));";
  ASSERT_EQ(std::system(("sqlite3 '" + db.string() + "' \"" + sql + "\"").c_str()), 0);
}

TEST_P(TypedText, AnSqliteTableReadsAsTypedAndGoesBackIntoTheFont) {
  if (!haveProgram("sqlite3")) GTEST_SKIP() << "sqlite3 is not installed";
  const int32_t code = GetParam().code;
  writeTypedTable(dir / "typed.sqlite", typed);

  convert(dir / "typed.sqlite", code, dir / "iscii.sqlite", kIscii, "Typed");
  expectReading(readings(narrowed(sqliteColumn(dir / "iscii.sqlite", "Out"))), "table in ISCII");

  convert(dir / "iscii.sqlite", kIscii, dir / "font.sqlite", code, "Out");
  expectWrittenAsTyped(narrowed(sqliteColumn(dir / "font.sqlite", "Out")), "table");
}

// Converted into Unicode (1040109), a table holds real Unicode text, which sqlite3 gives back as the reading; the
// Unicode table converts back into the font.
TEST_P(TypedText, AnSqliteTableInUnicodeReadsAsTyped) {
  if (!haveProgram("sqlite3")) GTEST_SKIP() << "sqlite3 is not installed";
  writeTypedTable(dir / "typed.sqlite", typed);
  convert(dir / "typed.sqlite", GetParam().code, dir / "unicode.sqlite", kUnicode, "Typed");
  expectReading(sqliteColumn(dir / "unicode.sqlite", "Out"), "table in Unicode");

  convert(dir / "unicode.sqlite", kUnicode, dir / "font.sqlite", GetParam().code, "Out");
  expectWrittenAsTyped(narrowed(sqliteColumn(dir / "font.sqlite", "Out")), "table, from Unicode");
}

// The values of a delimited table's second column, its header left out, its quotes undone.
std::vector<std::string> csvSecondColumn(const std::string& text) {
  std::vector<std::string> out;
  const std::vector<std::string> rows = lines(text);
  for (size_t r = 1; r < rows.size(); ++r) {
    const std::string& row = rows[r];
    const size_t comma = row.find(',');
    std::string value = comma == std::string::npos ? std::string() : row.substr(comma + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
      for (size_t at = 0; (at = value.find("\"\"", at)) != std::string::npos; ++at) value.erase(at, 1);
    }
    out.push_back(value);
  }
  return out;
}

// A delimited text table goes into Unicode as UTF-8, and back into the font.
TEST_P(TypedText, ADelimitedTableInUnicodeReadsAsTyped) {
  std::string csv = "Line,Word\r\n";
  for (size_t i = 0; i < typed.size(); ++i) {
    std::string quoted;
    for (char c : typed[i]) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    csv += std::to_string(i + 1) + ",\"" + quoted + "\"\r\n";
  }
  fs::create_directories(dir / "in");
  fs::create_directories(dir / "out");
  writeFile(dir / "in" / "typed.csv", csv);
  convert(dir / "in" / "typed.csv", GetParam().code, dir / "out" / "unicode.csv", kUnicode, "typed#csv");
  // The output table Out of the folder is Out.txt.
  const auto unicode = pythonUtf8(dir / "out" / "Out.txt");
  if (!unicode) GTEST_SKIP() << "python3 is not installed";
  expectReading(csvSecondColumn(*unicode), "delimited table in Unicode");
}

// A kind of table that cannot hold Unicode text is refused before anything is written: the run does not end True
// and leaves no table.
TEST_P(TypedText, ADbaseTableIsNotWrittenInUnicode) {
  if (!haveProgram("sqlite3")) GTEST_SKIP() << "sqlite3 is not installed";
  writeTypedTable(dir / "typed.sqlite", typed);
  fs::create_directories(dir / "out");
  ConversionJob job(kApp, module);
  job.input = {(dir / "typed.sqlite").string(), "Typed", GetParam().code};
  job.output = {(dir / "out" / "unicode.dbf").string(), "unicode", kUnicode};
  EXPECT_NE(ConversionJob::resultWord(job.run()), "True");
  EXPECT_TRUE(fs::is_empty(dir / "out")) << "nothing is written";
  ASSERT_FALSE(runner.messages.empty());
  EXPECT_NE(runner.messages.back().text.toStdString().find("Unicode"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Fonts, TypedText, ::testing::ValuesIn(typedFonts()),
                         [](const auto& info) { return std::string(info.param.key); });

}  // namespace

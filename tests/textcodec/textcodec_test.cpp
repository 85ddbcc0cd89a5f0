#include "textcodec.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "failure.h"
#include "fakes.h"

namespace fs = std::filesystem;
using karvelo::ConversionError;
using karvelo::TextCodeConverter;

namespace {

class TextCodecTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.reset();
    tables = fs::temp_directory_path() / ("textcodec_" + std::to_string(getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(tables);
    start = fs::current_path();
  }
  void TearDown() override {
    fs::current_path(start);
    fs::remove_all(tables);
  }
  std::string marked(std::string_view text) { return "{1690104>1180102:" + std::string(text) + "}"; }

  fakes::Engine fake;
  fs::path tables;
  fs::path start;
};

TEST_F(TextCodecTest, EmptyTextGivesEmptyTextWithoutTheEngine) {
  TextCodeConverter missing("/nonexistent/libGlyphRecoder.so", tables);
  EXPECT_EQ(missing.ConvertText("", 1690104, 1180102), "");
}

TEST_F(TextCodecTest, EnglishRunsComeBackUnchangedWithTheirMarks) {
  TextCodeConverter c(fakes::Engine::path(), tables);
  struct Case {
    std::string in, out;
  } cases[] = {
      {"ab", marked("ab")},
      {"ab(((cd)))ef", marked("ab") + "(((cd)))" + marked("ef")},
      {"(((cd)))", "(((cd)))"},
      {"a(((x)))b(((y z)))c", marked("a") + "(((x)))" + marked("b") + "(((y z)))" + marked("c")},
      // An opening mark without a closing one keeps the rest as English.
      {"ab(((cd", marked("ab") + "(((cd"},
      // A closing mark alone is ordinary text.
      {"a)))b", marked("a)))b")},
  };
  for (const Case& k : cases) EXPECT_EQ(c.ConvertText(k.in, 1690104, 1180102), k.out) << k.in;
}

TEST_F(TextCodecTest, LongTextIsConvertedInPiecesCutAfterBlanksAndNothingIsLost) {
  TextCodeConverter c(fakes::Engine::path(), tables);
  std::string text;
  for (int i = 0; text.size() < 700; ++i) text += "word" + std::to_string(i) + " ";
  std::string out = c.ConvertText(text, 1690104, 1180102);
  ASSERT_GE(fake.calls(), 3);
  std::string joined;
  for (int i = 0; i < fake.calls(); ++i) {
    std::string piece = fake.text(i);
    EXPECT_LE(piece.size(), TextCodeConverter::kPieceBytes);
    EXPECT_EQ(piece.back(), ' ') << "cut inside a word: " << piece;
    joined += piece;
  }
  EXPECT_EQ(joined, text);
}

TEST_F(TextCodecTest, ATextOfMegabytesKeepsEveryPieceOfItsGrowingResult) {
  // The fake engine's result is longer than its text: the result outgrows the room taken for it at the start
  // (the length of the text) and grows in steps of megabytes.
  TextCodeConverter c(fakes::Engine::path(), tables);
  std::string text;
  for (int i = 0; text.size() < (size_t{6} << 20); ++i) text += "word" + std::to_string(i % 997) + (i % 40 ? " " : "\n");
  const std::string out = c.ConvertText(text, 1690104, 1180102);
  std::string expected, joined;
  for (int i = 0; i < fake.calls(); ++i) {
    expected += marked(fake.text(i));
    joined += fake.text(i);
  }
  EXPECT_TRUE(joined == text) << "the pieces handed over are not the text";
  EXPECT_GT(out.size(), text.size());
  EXPECT_TRUE(out == expected) << "a result of " << out.size() << " bytes instead of " << expected.size();
}

TEST_F(TextCodecTest, LineEndsArePreferredCutsAndLongWordsAreCutAtThePieceLength) {
  TextCodeConverter c(fakes::Engine::path(), tables);
  std::string text = std::string(100, 'a') + " " + std::string(100, 'b') + "\r\n" + std::string(100, 'c');
  c.ConvertText(text, 1690104, 1180102);
  ASSERT_EQ(fake.calls(), 2);
  EXPECT_EQ(fake.text(0), text.substr(0, 203));
  fake.reset();
  // A word longer than the longest piece is cut at the piece length; what is left of it then fits whole.
  std::string word(600, 'x');
  c.ConvertText(word, 1690104, 1180102);
  ASSERT_EQ(fake.calls(), 2);
  EXPECT_EQ(fake.text(0).size(), 250u);
  EXPECT_EQ(fake.text(1).size(), 350u);
}

// A cut inside a word would part a letter from its signs: a tab is a cut as good as a blank, and a word that
// runs past the piece length goes whole to the engine when it ends within the longest piece.
TEST_F(TextCodecTest, WordsAreNotCutWhereTheyCanBeHandedOverWhole) {
  TextCodeConverter c(fakes::Engine::path(), tables);
  const std::string tabbed = std::string(100, 'a') + "\t" + std::string(200, 'b');
  c.ConvertText(tabbed, 1690104, 1180102);
  ASSERT_EQ(fake.calls(), 2);
  EXPECT_EQ(fake.text(0), tabbed.substr(0, 101));
  fake.reset();
  const std::string longWord = std::string(300, 'x') + " tail";
  c.ConvertText(longWord, 1690104, 1180102);
  ASSERT_EQ(fake.calls(), 2);
  EXPECT_EQ(fake.text(0), std::string(300, 'x') + " ");
}

TEST_F(TextCodecTest, ZeroBytesAreKeptAndTheTextAfterThemConverted) {
  TextCodeConverter c(fakes::Engine::path(), tables);
  std::string text("ab\0cd", 5);
  EXPECT_EQ(c.ConvertText(text, 1690104, 1180102), marked("ab") + std::string(1, '\0') + marked("cd"));
}

TEST_F(TextCodecTest, EngineRunsInItsTableFolderAndTheCurrentFolderIsRestored) {
  TextCodeConverter c(fakes::Engine::path(), tables);
  c.ConvertText("ab", 1690104, 1180102);
  ASSERT_EQ(fake.calls(), 1);
  EXPECT_EQ(fs::path(fake.tableFolder(0)), fs::canonical(tables));
  EXPECT_EQ(fs::current_path(), start);
}

TEST_F(TextCodecTest, RefusedTextThrowsTheEnginesFailureAndNoText) {
  TextCodeConverter c(fakes::Engine::path(), tables);
  try {
    c.ConvertText("aFAILb", 1690104, 1180102);
    FAIL() << "a refused text came back as text";
  } catch (const ConversionError& e) {
    EXPECT_EQ(e.title(), "Error@Fake");
    EXPECT_EQ(e.text(), "The fake engine refuses this text.");
  }
  EXPECT_EQ(fs::current_path(), start);
}

TEST_F(TextCodecTest, MissingEngineLibraryThrows) {
  TextCodeConverter c(tables / "libGlyphRecoder.so", tables);
  EXPECT_THROW(c.ConvertText("ab", 1690104, 1180102), ConversionError);
}

TEST_F(TextCodecTest, NormalizeTextRemovesZeroAndDelBytesOnly) {
  TextCodeConverter c(fakes::Engine::path(), tables);
  std::string in("a\x7f" "b\0c\x9e\x81 d\r\n", 11);
  EXPECT_EQ(c.NormalizeText(in), std::string("abc\x9e\x81 d\r\n"));
  EXPECT_EQ(c.NormalizeText(""), "");
}

TEST(TextCodeConverterRealEngine, LongTextRoundTripsAndAnUnknownPairFails) {
  const fs::path app = KARVELO_APP_DIR;
  if (!fs::exists(app / "libGlyphRecoder.so")) GTEST_SKIP() << "the engine is not built";
  TextCodeConverter c(app / "libGlyphRecoder.so", app / "ConvDll");
  const fs::path before = fs::current_path();
  // Longer than one engine call takes: the text goes in pieces and comes back whole.
  std::string sl30;
  while (sl30.size() < 1500) sl30 += "Z_ _Z Z_\r\n";
  std::string suchi = c.ConvertText(sl30, 1160101, 1180102);
  EXPECT_EQ(c.ConvertText(suchi, 1180102, 1160101), sl30);
  EXPECT_EQ(fs::current_path(), before);
  EXPECT_THROW(c.ConvertText("Z_", 1160101, 1480103), ConversionError);
}

TEST(TextCodeConverterRealEngine, AWordLongerThanAPieceConvertsAsAWhole) {
  const fs::path app = KARVELO_APP_DIR;
  if (!fs::exists(app / "libGlyphRecoder.so")) GTEST_SKIP() << "the engine is not built";
  // क followed by 150 times कि in ISCII: a cut at the piece length would part the last क from its sign.
  std::string iscii = "\xB3";
  for (int i = 0; i < 150; ++i) iscii += "\xB3\xDB";
  karvelo::GlyphEngine engine(app / "libGlyphRecoder.so");
  const std::string whole = engine.convert(iscii, 1000105, 1160101, app / "ConvDll");
  TextCodeConverter c(app / "libGlyphRecoder.so", app / "ConvDll");
  EXPECT_EQ(c.ConvertText(iscii, 1000105, 1160101), whole);
}

// A file that ICU's ISCII converter wrote opens every line with ATR Devanagari (239 66). Cut into pieces, each
// piece that starts on a new line starts with that code: the pieces convert as the same lines without it. A line
// in another script fails the whole text.
TEST(TextCodeConverterRealEngine, IcuIsciiFileConvertsInPiecesAsPlainIscii) {
  const fs::path app = KARVELO_APP_DIR;
  if (!fs::exists(app / "libGlyphRecoder.so")) GTEST_SKIP() << "the engine is not built";
  auto read = [](const char* name) {
    std::ifstream in(fs::path(KARVELO_SOURCE_DIR) / "tests/iscii/data" / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  std::string icu;
  for (int i = 0; i < 6; ++i) icu += read("icu_marathi.iscii") + read("icu_hindi.iscii");
  ASSERT_GT(icu.size(), 3 * TextCodeConverter::kPieceBytes);
  std::string plain = icu;
  for (size_t at; (at = plain.find("\xEF\x42")) != std::string::npos;) plain.erase(at, 2);
  TextCodeConverter c(app / "libGlyphRecoder.so", app / "ConvDll");
  for (int32_t target : {1160101, 1140104, 1100004}) {
    EXPECT_EQ(c.ConvertText(icu, 1000105, target), c.ConvertText(plain, 1000105, target)) << target;
  }
  try {
    c.ConvertText(icu + read("icu_gujarati.iscii"), 1000105, 1160101);
    ADD_FAILURE() << "a Gujarati line converts";
  } catch (const ConversionError& e) {
    EXPECT_NE(e.text().find("Gujarati"), std::string::npos) << e.text();
  }
}

TEST(FindNoCase, MatchesInstalledNamesWithoutCase) {
  fs::path dir = fs::temp_directory_path() / ("findnocase_" + std::to_string(getpid()));
  fs::create_directories(dir / "Convdll");
  EXPECT_EQ(karvelo::findNoCase(dir, "ConvDll"), dir / "Convdll");
  EXPECT_EQ(karvelo::findNoCase(dir, "Data"), dir / "Data");
  fs::remove_all(dir);
}

}  // namespace

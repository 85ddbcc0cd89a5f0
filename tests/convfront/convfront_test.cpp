#include "convfront.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fakes.h"

namespace fs = std::filesystem;
using karvelo::ClsNewModara;
using karvelo::ConversionError;
using karvelo::ConvFrontModule;
using karvelo::ConvFrontOptions;

namespace {

// An install folder of its own for each test: ConvDll/, Data/, Data/Hindi/, a registry file, and the module
// bound to the stand-in libraries.
class ConvFrontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.reset();
    translit.reset();
    app = fs::temp_directory_path() / ("convfront_" + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(app / "ConvDll");
    fs::create_directories(app / "Data" / "Hindi");
    app = fs::canonical(app);
    start = fs::current_path();
    ConvFrontOptions o;
    o.appPath = app;
    o.engineLibrary = fakes::Engine::path();
    o.translitLibrary = fakes::Translit::path();
    o.registryFile = app / "registry.ini";
    o.dataFolder = app / "Data";
    module = std::make_shared<ConvFrontModule>(o);
    front = std::make_unique<ClsNewModara>(module);
  }
  void TearDown() override {
    fs::current_path(start);
    fs::remove_all(app);
  }
  void setting(const char* name, const char* value) {
    module->registry().WriteValue(karvelo::kHkeyLocalMachine, "Software\\Karvelo", name, value);
  }
  std::vector<std::string> phrases() const {
    std::vector<std::string> p;
    for (int i = 0; i < translit.calls(); ++i) p.push_back(translit.phrase(i));
    return p;
  }
  static std::string eng(int32_t s, int32_t d, const std::string& t) {
    return "{" + std::to_string(s) + ">" + std::to_string(d) + ":" + t + "}";
  }

  fakes::Engine engine;
  fakes::Translit translit;
  fs::path app;
  fs::path start;
  std::shared_ptr<ConvFrontModule> module;
  std::unique_ptr<ClsNewModara> front;
};

TEST_F(ConvFrontTest, RoadByCodePair) {
  struct Case {
    int32_t in, out;
    std::string expected;
    int engineCalls;
  } cases[] = {
      // The two engine families go through the suchi hub, twice through the engine.
      {1690104, 1140104, eng(1180102, 1140104, eng(1690104, 1180102, "ab")), 2},
      {1710104, 1000105, eng(1180102, 1000105, eng(1710104, 1180102, "ab")), 2},
      {1690104, 1690104, eng(1180102, 1690104, eng(1690104, 1180102, "ab")), 2},
      // Straight into the hub goes to the text converter.
      {1690104, 1180102, eng(1690104, 1180102, "ab"), 1},
      {1710104, 1180102, eng(1710104, 1180102, "ab"), 1},
      // The fixed exchange; its reverse goes to the text converter.
      {1140104, 1260104, "ab", 0},
      {1260104, 1140104, eng(1260104, 1140104, "ab"), 1},
      {1160101, 1180102, eng(1160101, 1180102, "ab"), 1},
      {1000105, 1250103, eng(1000105, 1250103, "ab"), 1},
  };
  for (const Case& k : cases) {
    engine.reset();
    EXPECT_EQ(front->ConvertCode("ab", k.in, k.out), k.expected) << k.in << " -> " << k.out;
    ASSERT_EQ(engine.calls(), k.engineCalls) << k.in << " -> " << k.out;
    for (int i = 0; i < engine.calls(); ++i) EXPECT_EQ(fs::path(engine.tableFolder(i)), fs::canonical(app / "ConvDll"));
    EXPECT_EQ(module->LastOutputCode, k.out);
    EXPECT_EQ(translit.calls(), 0);
  }
}

TEST_F(ConvFrontTest, TheEngineIsToldItsFolderAndTheCurrentFolderStays) {
  for (int32_t in : {1690104, 1160101}) {
    engine.reset();
    front->ConvertCode("ab", in, 1140104);
    ASSERT_GT(engine.calls(), 0) << in;
    for (int i = 0; i < engine.calls(); ++i) EXPECT_EQ(fs::path(engine.tableFolder(i)), fs::canonical(app / "ConvDll"));
  }
  front->ConvertCode("ab", 1140104, 1260104);
  EXPECT_EQ(fs::current_path(), start);
}

TEST_F(ConvFrontTest, EmptyTextCallsNothingAndKeepsTheCurrentFolder) {
  for (int32_t in : {1690104, 1140104, 1100004, 1160101}) {
    EXPECT_EQ(front->ConvertCode("", in, 1180102), "");
  }
  EXPECT_EQ(engine.calls(), 0);
  EXPECT_EQ(translit.calls(), 0);
  EXPECT_EQ(fs::current_path(), start);
  EXPECT_EQ(module->LastOutputCode, 1180102);
}

TEST_F(ConvFrontTest, BlankTextOnTheEngineRoadComesBackWithoutTheEngine) {
  EXPECT_EQ(front->ConvertCode("   ", 1690104, 1140104), "   ");
  EXPECT_EQ(engine.calls(), 0);
}

TEST_F(ConvFrontTest, ExchangeSwaps158And159AndTurns142Into129) {
  const std::string in = "\x9e\x9f\x8e" "A\x9e";
  EXPECT_EQ(front->ConvertCode(in, 1140104, 1260104), "\x9f\x9e\x81" "A\x9f");
  EXPECT_EQ(engine.calls(), 0);
}

TEST_F(ConvFrontTest, EngineFailureIsThrownNeverReturnedAsText) {
  for (auto [in, out] : {std::pair{1690104, 1140104}, std::pair{1160101, 1180102}}) {
    try {
      std::string text = front->ConvertCode("aFAILb", in, out);
      ADD_FAILURE() << in << " -> " << out << " returned \"" << text << "\"";
    } catch (const ConversionError& e) {
      EXPECT_EQ(e.title(), "Error@Fake");
    }
  }
}

TEST_F(ConvFrontTest, EngineLibraryMissingFailsTheCall) {
  ConvFrontOptions o;
  o.appPath = app;
  o.registryFile = app / "registry.ini";
  ClsNewModara bare(std::make_shared<ConvFrontModule>(o));
  EXPECT_THROW(bare.ConvertCode("ab", 1690104, 1140104), ConversionError);
  EXPECT_THROW(bare.ConvertCode("ab", 1160101, 1180102), ConversionError);
}

// ---- English road ----

TEST_F(ConvFrontTest, EnglishPhrasesAreJoinedWithTheirSeparatorsAndConvertedFromIscii) {
  setting("ConvMode", "Fast");
  EXPECT_EQ(front->ConvertCode("good, morning", 1100004, 1250103), eng(1000105, 1250103, "GOOD, MORNING"));
  EXPECT_EQ(phrases(), (std::vector<std::string>{"good", " morning"}));
  EXPECT_EQ(translit.interactive(0), 0);
  EXPECT_EQ(translit.language(0), "");
  EXPECT_EQ(translit.folder(0), (app / "Data" / "").string());
  // The data folder is named to the library: the current folder stays the caller's.
  EXPECT_EQ(fs::current_path(), start);
}

TEST_F(ConvFrontTest, PhraseSplitting) {
  const std::string c31(31, 'c');
  struct Case {
    std::string text;
    std::vector<std::string> phrases;
  } cases[] = {
      {"one-two(three)four\nfive", {"one", "two", "three", "four", "five"}},
      // 25 characters, then carried on to the next blank.
      {"aaaa bbbb cccc dddd eeee ffff gggg hhhh", {"aaaa bbbb cccc dddd eeee ffff", "gggg hhhh"}},
      // Carried on to a comma.
      {"aaaa bbbb cccc dddd eeeeeffff,x", {"aaaa bbbb cccc dddd eeeeeffff", "x"}},
      // Over the library's limit: cut after the last blank within it, the rest goes on.
      {"aaaaaaaaaa bbbbbbbbbb ccc" + std::string(28, 'c') + " tail", {"aaaaaaaaaa bbbbbbbbbb", " " + c31, "tail"}},
      // Over the limit with a comma taken: the rest and the comma are read again as the next phrase.
      {"aaaaaaaaaa bbbbbbbbbb cccc" + std::string(26, 'd') + ",x", {"aaaaaaaaaa bbbbbbbbbb", " cccc" + std::string(26, 'd'), "x"}},
      // No blank at all: cut at the limit; the letter at the second scan's end is not taken as a separator.
      {std::string(60, 'x'), {std::string(49, 'x'), std::string(11, 'x')}},
  };
  setting("ConvMode", "Fast");
  for (const Case& k : cases) {
    translit.reset();
    front->ConvertCode(k.text, 1100004, 1000105);
    EXPECT_EQ(phrases(), k.phrases) << k.text;
    for (const std::string& p : phrases()) EXPECT_LE(p.size(), ClsNewModara::kMaxPhraseBytes);
  }
}

TEST_F(ConvFrontTest, NoLetterIsLostOnALongRun) {
  setting("ConvMode", "Fast");
  std::string text = std::string(60, 'x') + " yy";
  std::string out = front->ConvertCode(text, 1100004, 1000105);
  EXPECT_EQ(out, eng(1000105, 1000105, std::string(49, 'X') + " " + std::string(11, 'X') + " YY"));
}

TEST_F(ConvFrontTest, LineEndsOfEnglishTextBecomeCrLf) {
  setting("ConvMode", "Fast");
  // Each phrase is joined to the text before it with a blank, the one after a line end too.
  EXPECT_EQ(front->ConvertCode("ab\ncd", 1100004, 1000105), eng(1000105, 1000105, "AB\r\n CD"));
  // At the end of a text that the loop consumed, character 16 is taken for a line end as well.
  EXPECT_EQ(front->ConvertCode("ab\x10", 1100004, 1000105), eng(1000105, 1000105, "AB\r\n"));
}

TEST_F(ConvFrontTest, ParenthesisAloneAndNumbersAreNotTransliterated) {
  setting("ConvMode", "Fast");
  EXPECT_EQ(front->ConvertCode("(", 1100004, 1250103), "(");
  EXPECT_EQ(engine.calls(), 0);
  EXPECT_EQ(front->ConvertCode("2024", 1100004, 1250103), eng(1000105, 1250103, "2024"));
  EXPECT_EQ(front->ConvertCode(" 3.5 ", 1100004, 1250103), eng(1000105, 1250103, "3.5"));
  EXPECT_EQ(translit.calls(), 0);
}

// The library answers a phrase with a tab or a byte above 0x8F with nothing: those bytes stay as they are and
// only the English around them is handed over, so no word of the phrase is lost.
TEST_F(ConvFrontTest, BytesTheTransliterationRefusesAreKeptAndTheWordsAroundThemTransliterated) {
  setting("ConvMode", "Fast");
  struct Case {
    std::string text;
    std::vector<std::string> phrases;
    std::string iscii;
  } cases[] = {
      {"ram\tpatil", {"ram", "patil"}, "RAM\tPATIL"},
      {"ram \t patil", {"ram", "patil"}, "RAM \t PATIL"},
      {"\x93quoted\x94 word", {"quoted", "word"}, "\x93QUOTED\x94 WORD"},
      {"\t", {}, "\t"},
  };
  for (const Case& k : cases) {
    translit.reset();
    EXPECT_EQ(front->ConvertCode(k.text, 1100004, 1000105), eng(1000105, 1000105, k.iscii)) << k.text;
    EXPECT_EQ(phrases(), k.phrases) << k.text;
  }
}

TEST_F(ConvFrontTest, CombFileIsDeletedBeforeEachPhrase) {
  std::ofstream(app / "Data" / "comb.txt") << "OLD\r\nOLDER\r\n";
  front->ConvertCode("42", 1100004, 1000105);
  EXPECT_FALSE(fs::exists(app / "Data" / "comb.txt"));
}

TEST_F(ConvFrontTest, HindiUsesItsOwnDataFolder) {
  setting("LanguageOption", "Hindi");
  front->ConvertCode("ram", 1100004, 1000105);
  ASSERT_EQ(translit.calls(), 1);
  EXPECT_EQ(translit.language(0), "Hindi");
  EXPECT_EQ(translit.folder(0), (app / "Data" / "Hindi" / "").string());
  EXPECT_EQ(front->DataFolder, translit.folder(0));
  setting("LanguageOption", "hindi");  // only the exact word selects Hindi
  front->ConvertCode("ram", 1100004, 1000105);
  EXPECT_EQ(translit.folder(1), (app / "Data" / "").string());
}

TEST_F(ConvFrontTest, WordChoiceIsAskedOnlyInInteractiveModeWhenTheAlternativesAreNotOne) {
  std::vector<std::string> asked;
  module->setWordChooser([&](const karvelo::WordChoice& c) -> std::optional<std::string> {
    asked.push_back(std::string(c.EnglishWord) + "|" + std::string(c.Proposal));
    EXPECT_EQ(c.DataFolder, app / "Data" / "");
    return "CHOSEN" + std::to_string(asked.size());
  });
  struct Case {
    const char* mode;
    const char* text;
    int interactive;
    bool asked;
  } cases[] = {
      {"InterActive", "many", 1, true}, {"InterActive", "none", 1, true}, {"InterActive", "one", 1, false},
      {"Fast", "many", 0, false},       {"", "many", 1, false},          {"interactive", "many", 1, false},
  };
  for (const Case& k : cases) {
    asked.clear();
    translit.reset();
    setting("ConvMode", k.mode);
    std::string out = front->ConvertCode(k.text, 1100004, 1000105);
    EXPECT_EQ(translit.interactive(0), k.interactive) << k.mode;
    EXPECT_EQ(!asked.empty(), k.asked) << k.mode << " " << k.text;
    if (k.asked) {
      std::string upper(k.text);
      for (char& ch : upper) ch = static_cast<char>(ch - 'a' + 'A');
      EXPECT_EQ(asked[0], std::string(k.text) + "|" + upper);
    }
  }
}

TEST_F(ConvFrontTest, ChosenWordTakesThePhrasesPlace) {
  setting("ConvMode", "InterActive");
  module->setWordChooser([&](const karvelo::WordChoice& c) -> std::optional<std::string> {
    EXPECT_EQ(c.EnglishWord, "many");
    EXPECT_EQ(c.Proposal, "MANY");
    return std::string("PICKED");
  });
  EXPECT_EQ(front->ConvertCode("many", 1100004, 1000105), eng(1000105, 1000105, "PICKED"));
  EXPECT_EQ(module->EnglishWord, "many");
  EXPECT_EQ(module->ChosenWord, "PICKED");
  EXPECT_EQ(module->PhraseBuffer.substr(0, 7), "PICKED ");
  EXPECT_EQ(module->PhraseBuffer.size(), ConvFrontModule::kPhraseBufferChars);
}

TEST_F(ConvFrontTest, DialogThatCannotBeShownKeepsThePhrasesOwnTransliteration) {
  setting("ConvMode", "InterActive");
  int shown = 0;
  module->setWordChooser([&](const karvelo::WordChoice&) -> std::optional<std::string> {
    if (++shown == 1) return std::string("FIRST");
    return std::nullopt;
  });
  EXPECT_EQ(front->ConvertCode("many,many more", 1100004, 1000105), eng(1000105, 1000105, "FIRST, MANY MORE"));
  EXPECT_EQ(shown, 2);
  // No chooser at all: the proposal is kept.
  module->setWordChooser(nullptr);
  EXPECT_EQ(front->ConvertCode("many", 1100004, 1000105), eng(1000105, 1000105, "MANY"));
}

TEST_F(ConvFrontTest, MissingTransliterationLibraryFailsTheCall) {
  ConvFrontOptions o;
  o.appPath = app;
  o.engineLibrary = fakes::Engine::path();
  o.translitLibrary = app / "libtransliterate.so";
  o.registryFile = app / "registry.ini";
  o.dataFolder = app / "Data";
  ClsNewModara bare(std::make_shared<ConvFrontModule>(o));
  // English text that cannot be transliterated must not come back empty as if converted.
  EXPECT_THROW(bare.ConvertCode("ab, 12", 1100004, 1000105), ConversionError);
}

TEST_F(ConvFrontTest, DataFolderIsTheUsersSeededCopyOfTheInstalledOne) {
  const fs::path state = app / "state";
  const char* old = std::getenv("XDG_STATE_HOME");
  std::string saved = old ? old : "";
  setenv("XDG_STATE_HOME", state.c_str(), 1);
  std::ofstream(app / "Data" / "1_hash.dll") << "installed\r\n";
  std::ofstream(app / "Data" / "Hindi" / "1_hash.dll") << "installed hindi\r\n";
  ConvFrontOptions o;
  o.appPath = app;
  o.engineLibrary = fakes::Engine::path();
  o.translitLibrary = fakes::Translit::path();
  o.registryFile = app / "registry.ini";
  auto seeded = std::make_shared<ConvFrontModule>(o);
  ClsNewModara user(seeded);
  user.ConvertCode("ram", 1100004, 1000105);
  if (old) setenv("XDG_STATE_HOME", saved.c_str(), 1); else unsetenv("XDG_STATE_HOME");
  ASSERT_EQ(translit.calls(), 1);
  EXPECT_EQ(translit.folder(0), (state / "karvelo" / "Data" / "").string());
  EXPECT_TRUE(fs::exists(state / "karvelo" / "Data" / "1_hash.dll"));
  EXPECT_TRUE(fs::exists(state / "karvelo" / "Data" / "Hindi" / "1_hash.dll"));
}

TEST_F(ConvFrontTest, FinalConversionFailureFailsTheEnglishCall) {
  setting("ConvMode", "Fast");
  // The fake reading of "fail" is "FAIL", which the fake engine refuses.
  EXPECT_THROW(front->ConvertCode("fail", 1100004, 1000105), ConversionError);
}

TEST_F(ConvFrontTest, InstallFolderFromTheRegistryElseTheLibrarysOwnFolder) {
  ConvFrontOptions o;
  o.registryFile = app / "registry.ini";
  EXPECT_EQ(fs::canonical(ConvFrontModule(o).appPath()), fs::canonical(KARVELO_APP_DIR));
  setting("AppPath", app.c_str());
  EXPECT_EQ(ConvFrontModule(o).appPath(), app);
  // A value that names no folder is passed over.
  setting("AppPath", (app / "missing").c_str());
  EXPECT_EQ(fs::canonical(ConvFrontModule(o).appPath()), fs::canonical(KARVELO_APP_DIR));
}

// ---- RemoveEngMark ----

TEST(RemoveEngMark, Vectors) {
  ClsNewModara front(std::make_shared<ConvFrontModule>(ConvFrontOptions{"/nonexistent", "", "", "/nonexistent/r", {}}));
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"ab(((cd)))ef(((gh)))", "abcdefgh"},
      {"(((x)))", "x"},
      {"plain text", "plain text"},
      {"ab(((cd", "abcd"},
      {"a)))b", "a)))b"},
      {"", ""},
      {"(((a)))b)))", "ab)))"},
      {"((((x)))", "(x"},
      {"(((a(((b)))c)))", "a(((bc)))"},
  };
  for (const Case& k : cases) EXPECT_EQ(front.RemoveEngMark(k.in), k.out) << k.in;
}

TEST(RemoveEngMark, MarksFarIntoALongTextAreStillFound) {
  ClsNewModara front(std::make_shared<ConvFrontModule>(ConvFrontOptions{"/nonexistent", "", "", "/nonexistent/r", {}}));
  std::string text = std::string(40000, 'a') + "(((b)))c";
  EXPECT_EQ(front.RemoveEngMark(text), std::string(40000, 'a') + "bc");
}

// ---- EngMarkPieces ----

// What the Word road's English pieces give: each piece stripped together with everything before it.
std::string strippedPieceByPiece(const std::vector<std::string>& pieces) {
  ClsNewModara front(std::make_shared<ConvFrontModule>(ConvFrontOptions{"/nonexistent", "", "", "/nonexistent/r", {}}));
  std::string result;
  for (const std::string& p : pieces) result = front.RemoveEngMark(result + p);
  return result;
}

std::string piecesText(const std::vector<std::string>& pieces) {
  karvelo::EngMarkPieces stripped;
  for (const std::string& p : pieces) stripped.add(p);
  return stripped.text();
}

TEST(EngMarkPieces, MarksAtAndAcrossTheSeams) {
  struct Case {
    std::vector<std::string> pieces;
    std::string out;
  } cases[] = {
      {{"ab(((cd)))", "ef(((gh)))"}, "abcdefgh"},
      // A mark cut by the seam is still a mark.
      {{"ab(", "((cd)))ef"}, "abcdef"},
      {{"ab((", "(cd)))ef"}, "abcdef"},
      {{"(((a)))", "((", "(", "b)))c"}, "ab)))c"},
      // A run left open at a seam loses its opening mark there; its closing mark in the next piece stays.
      {{"ab(((cd", "ef)))gh"}, "abcdef)))gh"},
      {{"ab(((cd)", "))ef"}, "abcd)))ef"},
      {{"", "(((", "", "x)))"}, "x)))"},
      // A mark that stripping left behind is stripped again with the next piece.
      {{"(((a(((b)))c)))", "d)))e"}, "abcd)))e"},
      {{"((((((x", "y)))z", ")))w"}, "xyz)))w"},
      {{"a)))", "(((b)))"}, "a)))b"},
      {{}, ""},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(piecesText(k.pieces), k.out) << ::testing::PrintToString(k.pieces);
    EXPECT_EQ(strippedPieceByPiece(k.pieces), k.out) << ::testing::PrintToString(k.pieces);
  }
}

// Texts of marks, parentheses and letters in pieces of every length: the same bytes as stripping everything so far
// again at every piece.
TEST(EngMarkPieces, SameAsStrippingEverythingAgainAtEveryPiece) {
  std::mt19937 random(34);
  const char alphabet[] = {'(', '(', '(', ')', ')', ')', 'a', 'b', ' '};
  for (int trial = 0; trial < 3000; ++trial) {
    std::vector<std::string> pieces(1 + random() % 8);
    for (std::string& p : pieces) {
      const size_t length = random() % 12;
      for (size_t i = 0; i < length; ++i) p += alphabet[random() % sizeof alphabet];
    }
    ASSERT_EQ(piecesText(pieces), strippedPieceByPiece(pieces)) << ::testing::PrintToString(pieces);
  }
}

TEST(NumericText, UsEnglishRules) {
  struct Case {
    const char* text;
    bool numeric;
  } cases[] = {
      {"42", true},    {" 3.5 ", true}, {"1,000", true}, {"2024", true},  {"-7", true},   {"7-", true},
      {"$12.50", true}, {"(5)", true},  {"1e5", true},   {".5", true},    {"1.", true},   {"&HFF", true},
      {"", false},     {"   ", false}, {".", false},    {"-", false},    {"abc", false}, {"12a", false},
      {"1.2.3", false}, {",5", false},  {"1e", false},   {"--5", false},  {"&HZ", false}, {" morning", false},
  };
  for (const Case& k : cases) EXPECT_EQ(karvelo::isNumericText(k.text), k.numeric) << '"' << k.text << '"';
}

}  // namespace

// A family added by its entry in the family table and its glyph map alone converts: the engine library made
// again from the engine's sources and the generated view of a family table with the made-up family in it
// (tests/families/made_up_tree.py, the build's GlyphRecoderMadeUp), over the tables compiled from that table,
// converts words into the made-up family and back. The made-up family is the dvb layout under another name,
// run by the dvb engines: every conversion through it gives what the same conversion through dvb gives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "failure.h"
#include "glyphrecoder.h"
#include "iscii_unicode.h"
#include "loader.h"

namespace {

namespace fs = std::filesystem;

using InFolderFn = decltype(&GlyphRecoderInFolder);
using SetHookFn = decltype(&KarveloSetFailureHook);

void Quiet(int, const char*, const char*, void*) {}

constexpr int32_t kIscii = 1000105;
constexpr int32_t kMadeUp = 1990104;  // FamilyId 199 of made_up_family.toml
constexpr int32_t kDvb = 1140104;
constexpr int32_t kKrishna = 1230103;
constexpr int32_t kSl30 = 1160101;

struct Outcome {
  int32_t length = 0;
  std::string text;
};

class Engine {
 public:
  explicit Engine(const fs::path& file) : library_(file) {
    if (!library_) return;
    convert_ = library_.symbol<InFolderFn>("GlyphRecoderInFolder");
    if (auto setHook = library_.symbol<SetHookFn>("KarveloSetFailureHook")) setHook(&Quiet, nullptr);  // no boxes
  }
  bool loaded() const { return convert_ != nullptr; }
  std::string error() const { return library_.error(); }
  Outcome convert(const std::string& text, int32_t from, int32_t to, const fs::path& tables) const {
    std::vector<unsigned char> source(text.begin(), text.end());
    source.resize(text.size() + 1024);  // room for an ISCII form written back
    std::vector<unsigned char> target(GLYPHRECODER_TARGET_SIZE);
    Outcome o;
    o.length = convert_(source.data(), static_cast<int32_t>(source.size()), target.data(),
                        static_cast<int32_t>(target.size()), from, to, tables.c_str());
    o.text = reinterpret_cast<const char*>(target.data());
    return o;
  }

 private:
  karvelo::Library library_;
  InFolderFn convert_ = nullptr;
};

const char* const kWords[] = {
    "मराठी", "भारत", "क्षत्रिय", "ज्ञानेश्वर", "प्रकाश", "कृष्ण", "श्रीमती", "राष्ट्र", "विद्यार्थी", "हिंदी",
    "संस्कृत", "द्वारका", "पुस्तक", "आम्ही", "ऊर्जा", "शब्दकोश",
};

class MadeUpFamily : public ::testing::Test {
 protected:
  static inline fs::path tables;  // the application's tables with the made-up family's beside them

  static void SetUpTestSuite() {
    char tmpl[] = "/tmp/karvelo-made-up-XXXXXX";
    tables = mkdtemp(tmpl);
    fs::copy(fs::path(KARVELO_APP_DIR) / "ConvDll", tables,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    for (const auto& entry : fs::directory_iterator(KARVELO_MADE_UP_TABLES))
      fs::copy_file(entry.path(), tables / entry.path().filename(), fs::copy_options::overwrite_existing);
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(tables, ec);
  }

  Engine madeUp{KARVELO_MADE_UP_LIBRARY};
  Engine installed{fs::path(KARVELO_APP_DIR) / "libGlyphRecoder.so"};
};

TEST_F(MadeUpFamily, WordsGoIntoItAndBackAsThroughTheLayoutItCopies) {
  ASSERT_TRUE(madeUp.loaded()) << madeUp.error();
  for (const char* word : kWords) {
    SCOPED_TRACE(word);
    const std::string iscii = karvelo::testsupport::utf8ToIscii(word);
    const Outcome font = madeUp.convert(iscii, kIscii, kMadeUp, tables);
    ASSERT_GT(font.length, 0);
    EXPECT_NE(font.text, iscii);
    const Outcome dvb = madeUp.convert(iscii, kIscii, kDvb, tables);
    EXPECT_EQ(font.length, dvb.length);
    EXPECT_EQ(font.text, dvb.text);
    const Outcome back = madeUp.convert(font.text, kMadeUp, kIscii, tables);
    ASSERT_GE(back.length, 0);
    EXPECT_EQ(back.text, madeUp.convert(dvb.text, kDvb, kIscii, tables).text);
    EXPECT_EQ(back.text, iscii);
  }
}

TEST_F(MadeUpFamily, ItConvertsWithTheOtherFamiliesBothWays) {
  ASSERT_TRUE(madeUp.loaded()) << madeUp.error();
  for (const char* word : kWords) {
    SCOPED_TRACE(word);
    const std::string text = madeUp.convert(karvelo::testsupport::utf8ToIscii(word), kIscii, kDvb, tables).text;
    for (int32_t other : {kSl30, kKrishna}) {
      SCOPED_TRACE(other);
      const Outcome out = madeUp.convert(text, kMadeUp, other, tables);
      ASSERT_GT(out.length, 0);
      EXPECT_EQ(out.text, madeUp.convert(text, kDvb, other, tables).text);
      const Outcome in = madeUp.convert(out.text, other, kMadeUp, tables);
      ASSERT_GT(in.length, 0);
      EXPECT_EQ(in.text, madeUp.convert(out.text, other, kDvb, tables).text);
    }
  }
}

// What converts is the library made from the table with the family in it: the installed engine has no such
// family, and the made-up library converts the installed families as the installed engine does.
TEST_F(MadeUpFamily, OnlyTheLibraryMadeWithItsEntryKnowsIt) {
  ASSERT_TRUE(madeUp.loaded()) << madeUp.error();
  ASSERT_TRUE(installed.loaded()) << installed.error();
  const std::string iscii = karvelo::testsupport::utf8ToIscii("मराठी");
  EXPECT_LT(installed.convert(iscii, kIscii, kMadeUp, tables).length, 0);
  for (int32_t code : {kDvb, kKrishna, kSl30}) {
    SCOPED_TRACE(code);
    const Outcome made = madeUp.convert(iscii, kIscii, code, tables);
    ASSERT_GT(made.length, 0);
    EXPECT_EQ(made.text, installed.convert(iscii, kIscii, code, tables).text);
  }
}

// Its tables are those the compiler wrote for it: without them it does not convert.
TEST_F(MadeUpFamily, ItReadsTheTablesCompiledForIt) {
  ASSERT_TRUE(madeUp.loaded()) << madeUp.error();
  const std::string iscii = karvelo::testsupport::utf8ToIscii("मराठी");
  EXPECT_GT(madeUp.convert(iscii, kIscii, kMadeUp, tables).length, 0);
  EXPECT_LT(madeUp.convert(iscii, kIscii, kMadeUp, fs::path(KARVELO_APP_DIR) / "ConvDll").length, 0);
}

}  // namespace

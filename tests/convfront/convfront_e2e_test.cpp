// Conversions through the front with the real engine and transliteration library of the staged application
// folder. The front works in a copy of the install folder of its own (the tables and dictionaries linked or
// copied in), so the transliteration's "comb.txt" never lands in the build's application folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>
#include <memory>
#include <string>

#include "convfront.h"

namespace fs = std::filesystem;
using karvelo::ClsNewModara;
using karvelo::ConvFrontModule;
using karvelo::ConvFrontOptions;

namespace {

const fs::path kApp = KARVELO_APP_DIR;

class ConvFrontEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kApp / "libGlyphRecoder.so")) GTEST_SKIP() << "the engine is not built";
    home = fs::temp_directory_path() / ("convfront_e2e_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(home);
    fs::create_directory_symlink(kApp / "ConvDll", home / "ConvDll");
    if (fs::exists(kApp / "Data")) {
      fs::copy(kApp / "Data", home / "Data", fs::copy_options::recursive);
    } else {
      fs::create_directories(home / "Data" / "Hindi");
    }
    start = fs::current_path();
    ConvFrontOptions o;
    o.appPath = home;
    o.engineLibrary = kApp / "libGlyphRecoder.so";
    o.translitLibrary = kApp / "libtransliterate.so";
    o.registryFile = home / "registry.ini";
    o.dataFolder = home / "Data";
    module = std::make_shared<ConvFrontModule>(o);
    front = std::make_unique<ClsNewModara>(module);
  }
  void TearDown() override {
    if (home.empty()) return;
    fs::current_path(start);
    fs::remove_all(home);
  }

  fs::path home;
  fs::path start;
  std::shared_ptr<ConvFrontModule> module;
  std::unique_ptr<ClsNewModara> front;
};

// नम मन / मन in the sl30 hub: plain consonants, a blank and a line end.
const std::string kSl30 = "Z_ _Z\r\n_Z";

TEST_F(ConvFrontEndToEnd, HubTextRoundTrip) {
  std::string suchi = front->ConvertCode(kSl30, 1160101, 1180102);
  ASSERT_FALSE(suchi.empty());
  EXPECT_NE(suchi, kSl30);
  EXPECT_EQ(front->ConvertCode(suchi, 1180102, 1160101), kSl30);
  EXPECT_EQ(fs::current_path(), start) << "the engine is told its table folder";
}

TEST_F(ConvFrontEndToEnd, FontTextThroughTheEngineRoad) {
  // Into the font of family 169 with the text converter, then out of it on the engine road (169 -> suchi ->
  // sl30), and from 169 to its sister family 171 (engine road) and back.
  std::string premier = front->ConvertCode(kSl30, 1160101, 1690104);
  ASSERT_FALSE(premier.empty());
  EXPECT_NE(premier, kSl30);
  EXPECT_EQ(front->ConvertCode(premier, 1690104, 1160101), kSl30);
  std::string devoe = front->ConvertCode(premier, 1690104, 1710104);
  ASSERT_FALSE(devoe.empty());
  EXPECT_EQ(front->ConvertCode(devoe, 1710104, 1160101), kSl30);
  EXPECT_EQ(front->ConvertCode(devoe, 1710104, 1690104), premier);
}

TEST_F(ConvFrontEndToEnd, EnglishMarksSurviveTheTextConverter) {
  std::string out = front->ConvertCode("Z_ (((Pune 411001)))", 1160101, 1180102);
  EXPECT_NE(out.find("(((Pune 411001)))"), std::string::npos) << out;
  EXPECT_EQ(front->RemoveEngMark(out).find("((("), std::string::npos);
}

TEST_F(ConvFrontEndToEnd, EngineFailureReachesTheCaller) {
  // A code of a family that has no converter class.
  EXPECT_THROW(front->ConvertCode(kSl30, 1160101, 1480103), karvelo::ConversionError);
}

TEST_F(ConvFrontEndToEnd, EnglishIsTransliteratedInFastMode) {
  if (!fs::exists(kApp / "libtransliterate.so")) GTEST_SKIP() << "the transliteration library is not built";
  module->registry().WriteValue(karvelo::kHkeyLocalMachine, "Software\\Karvelo", "ConvMode", "Fast");
  // amit: अमित in ISCII.
  EXPECT_EQ(front->ConvertCode("amit", 1100004, 1000105), "\xA4\xCC\xDB\xC2");
  EXPECT_EQ(fs::current_path(), start);
}

TEST_F(ConvFrontEndToEnd, ATabInEnglishTextLosesNoWord) {
  if (!fs::exists(kApp / "libtransliterate.so")) GTEST_SKIP() << "the transliteration library is not built";
  module->registry().WriteValue(karvelo::kHkeyLocalMachine, "Software\\Karvelo", "ConvMode", "Fast");
  // राम<tab>पाटील in ISCII.
  EXPECT_EQ(front->ConvertCode("Ram\tPatil", 1100004, 1000105), "\xCF\xDA\xCC\t\xC8\xDA\xBD\xDC\xD1");
}

TEST_F(ConvFrontEndToEnd, InteractiveModeOffersTheAlternativesAndKeepsTheProposalWithoutADialog) {
  if (!fs::exists(kApp / "libtransliterate.so")) GTEST_SKIP() << "the transliteration library is not built";
  module->registry().WriteValue(karvelo::kHkeyLocalMachine, "Software\\Karvelo", "ConvMode", "InterActive");
  std::vector<std::string> offered;
  module->setWordChooser([&](const karvelo::WordChoice& c) -> std::optional<std::string> {
    EXPECT_EQ(c.EnglishWord, "amit");
    EXPECT_EQ(c.Proposal, "\xA4\xCC\xDB\xC2");
    std::ifstream comb(c.DataFolder / "comb.txt", std::ios::binary);
    for (std::string line; std::getline(comb, line);) offered.push_back(line);
    return std::nullopt;  // as when the dialog cannot be shown
  });
  EXPECT_EQ(front->ConvertCode("amit", 1100004, 1000105), "\xA4\xCC\xDB\xC2");
  EXPECT_EQ(offered.size(), 8u);
}

}  // namespace

// Conversions through the front with the real engine and transliteration library of the staged application
// folder. The front works in a copy of the install folder of its own (the tables and dictionaries linked or
// copied in), so the transliteration's "comb.txt" never lands in the build's application folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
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

// कमल नयन (ISCII), a text of plain consonants with a blank and a line end.
const std::string kIscii = "\xB3\xCC\xD2 \xC6\xCD\xC6\r\n\xB3\xCC\xD2";

TEST_F(ConvFrontEndToEnd, HubTextRoundTrip) {
  // sl30 and suchi, the two hubs, through the text converter.
  std::string sl30 = front->ConvertCode(kIscii, 1000105, 1160101);
  ASSERT_FALSE(sl30.empty());
  EXPECT_NE(sl30, kIscii);
  std::string suchi = front->ConvertCode(sl30, 1160101, 1180102);
  ASSERT_FALSE(suchi.empty());
  EXPECT_EQ(front->ConvertCode(suchi, 1180102, 1000105), kIscii);
  EXPECT_EQ(fs::current_path(), home / "ConvDll");
}

TEST_F(ConvFrontEndToEnd, FontTextThroughTheEngineRoad) {
  // Into the font of family 169 with the text converter, then back out of it on the engine road (169 -> suchi ->
  // ISCII), and from 169 to its sister family 171 and back.
  std::string premier = front->ConvertCode(kIscii, 1000105, 1690104);
  ASSERT_FALSE(premier.empty());
  EXPECT_EQ(front->ConvertCode(premier, 1690104, 1000105), kIscii);
  std::string devoe = front->ConvertCode(premier, 1690104, 1710104);
  ASSERT_FALSE(devoe.empty());
  EXPECT_EQ(front->ConvertCode(devoe, 1710104, 1000105), kIscii);
}

TEST_F(ConvFrontEndToEnd, EnglishMarksSurviveTheTextConverter) {
  std::string out = front->ConvertCode("\xB3\xCC\xD2 (((Pune 411001)))", 1000105, 1160101);
  EXPECT_NE(out.find("(((Pune 411001)))"), std::string::npos) << out;
  EXPECT_EQ(front->RemoveEngMark(out).find("((("), std::string::npos);
}

TEST_F(ConvFrontEndToEnd, EnglishIsTransliteratedInFastMode) {
  if (!fs::exists(kApp / "libtransliterate.so")) GTEST_SKIP() << "the transliteration library is not built";
  module->registry().WriteValue(karvelo::kHkeyLocalMachine, "Software\\Karvelo", "ConvMode", "Fast");
  // amit: अमित in ISCII.
  EXPECT_EQ(front->ConvertCode("amit", 1100004, 1000105), "\xA4\xCC\xDB\xC2");
  EXPECT_EQ(fs::current_path(), home);
}

}  // namespace

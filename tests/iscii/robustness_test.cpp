// Any bytes at all, through every converter of the ISCII family and every ISCII route of the entry: nothing reads
// or writes outside its text (the sanitizer build checks), and every call either converts or fails cleanly.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "conversion_failure.h"
#include "glyphrecoder.h"
#include "iscii.h"

namespace {

using namespace glyphrecoder;

// Texts of random bytes (no NUL), weighted towards the bytes the rules name.
std::vector<std::string> randomTexts() {
  std::mt19937 rng(1991);
  std::vector<std::string> texts;
  const std::string hot = "x(C)\x60 \xCF\xE8\xE9\xDB\xDA\xB5\xB6\x6D\x6E\xA9\xB2\xCC\xCD\xF1";
  for (int n = 0; n < 400; ++n) {
    std::string t;
    const int len = static_cast<int>(rng() % 24);
    for (int i = 0; i < len; ++i) {
      t += rng() % 3 == 0 ? hot[rng() % hot.size()] : static_cast<char>(1 + rng() % 255);
    }
    texts.push_back(t);
  }
  return texts;
}

const DataFolder& installed() {
  static const DataFolder folder(KARVELO_APP_DIR "/ConvDll");
  return folder;
}

TEST(IsciiRobustness, ConvertersTakeAnyBytes) {
  for (const std::string& text : randomTexts()) {
    std::string out, in = text;
    EXPECT_GE(IsciiToSl30(in, out), 0);
    in = text;
    EXPECT_GE(Sl30ToIscii(in, out, installed()), 0);
    EXPECT_GE(Iscii7ToIscii(text, out, installed()), 0);
    EXPECT_GE(IsciiToIscii7(text, out, installed()), 0);
    EXPECT_GE(Iscii83ToIscii(text, out, installed()), 0);
    EXPECT_GE(SdIsciiToIscii(text, out, installed()), 0);
    EXPECT_GE(PcIsciiToRoman(text, out), 0);
    in = text;
    EXPECT_GE(InsertReph(in, "fullchar83.prv", installed()), 0);
    EXPECT_GE(InsertRakar(in, installed()), 0);
  }
}

TEST(IsciiRobustness, RoutesTakeAnyBytes) {
  const int32_t codes[] = {1000105, 1010106, 1020107, 1030108, 1040109, 1600103, 1160101, 1180102,
                           1100002, 1100003, 1100004};
  const std::string folder = KARVELO_APP_DIR "/ConvDll";
  int converted = 0;
  for (const std::string& text : randomTexts()) {
    for (int32_t from : codes) {
      for (int32_t to : codes) {
        std::vector<unsigned char> source(text.begin(), text.end());
        source.push_back(0);
        std::vector<unsigned char> target(GLYPHRECODER_TARGET_SIZE);
        const int32_t n = GlyphRecoderInFolder(source.data(), static_cast<int32_t>(source.size()), target.data(),
                                               static_cast<int32_t>(target.size()), from, to, folder.c_str());
        if (n >= 0) {
          EXPECT_EQ(std::string(reinterpret_cast<const char*>(target.data())).size(), static_cast<size_t>(n));
          ++converted;
        } else {
          EXPECT_EQ(target[0], 0);
        }
        EXPECT_EQ(source.back(), 0) << "SourceText keeps its terminator in its buffer";
      }
    }
  }
  EXPECT_GT(converted, 0);
}

}  // namespace

// The dictionary look-up and the line format, on the engine itself.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine.h"

namespace karvelo::translit {
namespace {

class LookUp : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "translit-lookup-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string read(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path dir_;
};

TEST_F(LookUp, TheLaterLineWinsAndEveryMatchGoesToCombInFileOrder) {
  const std::string bucket = std::to_string(bucketNumber("raju")) + "_hash.dll";
  std::ofstream(dir_ / bucket, std::ios::binary) << encodeStoredWord("raju") << " \xCF\xDA\r\n"
                                                 << encodeStoredWord("ujar") << " \xA4\r\n"
                                                 << encodeStoredWord("raju") << " \xCF\xBA\r\n";
  std::ofstream(dir_ / "comb.txt", std::ios::binary) << "x\r\n";
  std::string word = "raju";
  const auto match = Engine().lookUpDict(word, dir_.string() + "/");
  ASSERT_TRUE(match.has_value());
  EXPECT_EQ(*match, "\xCF\xBA");
  EXPECT_EQ(read("comb.txt"), "x\r\n\xCF\xDA\r\n\xCF\xBA\r\n");
}

TEST_F(LookUp, AMissingBucketIsNoMatchAndLeavesCombAlone) {
  std::string word = "raju";
  EXPECT_FALSE(Engine().lookUpDict(word, dir_.string()).has_value());
  EXPECT_FALSE(std::filesystem::exists(dir_ / "comb.txt"));
}

TEST(DictLine, SplitDropsFurtherBlanksAndALineWithoutABlankHasNoIscii) {
  std::string english, iscii;
  splitDictLine("abc \xA4 \xCA  \xCC", english, iscii);
  EXPECT_EQ(english, "abc");
  EXPECT_EQ(iscii, "\xA4\xCA\xCC");
  splitDictLine("abc", english, iscii);
  EXPECT_EQ(english, "abc");
  EXPECT_EQ(iscii, "");
}

TEST(DictLine, TheStoredFormOfEveryAcceptedByteIsClearOfTheLineFormat) {
  for (int c = 0x21; c <= 0x8F; ++c) {
    const std::string stored = encodeStoredWord(std::string(1, static_cast<char>(c)));
    const unsigned char b = static_cast<unsigned char>(stored[0]);
    EXPECT_TRUE(b != 0 && b != ' ' && b != '\r' && b != '\n') << c;
    EXPECT_EQ(decodeStoredWord(stored), std::string(1, static_cast<char>(c)));
  }
  EXPECT_TRUE(storableEnglish("pune"));
  EXPECT_FALSE(storableEnglish("pu ne"));
  EXPECT_FALSE(storableEnglish(std::string("pu\xC0", 3)));
  EXPECT_EQ(bucketNumber("pune"), (112 + 117 + 110 + 101) % 23);
}

}  // namespace
}  // namespace karvelo::translit

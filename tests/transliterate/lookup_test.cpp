// The dictionary look-up and the line format, on the engine itself.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dictionary_cache.h"
#include "engine.h"

namespace karvelo::translit {
namespace {

// Runs look-ups against real files in a temporary folder made afresh for each test, and checks the
// line format on strings in memory. The folder tests write bucket files with the engine's own word
// encoding, then compare the reading returned, the text in comb.txt or the identity of the loaded
// object. The cache test is one sequence: its steps share one file and build on each other.
class LookUp : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "translit-lookup-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // An absent file reads as an empty string, just like an empty one, so a test that comb.txt was
  // not created asks exists instead.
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
  // ujar has the letters of raju, so both sum to 434 and share bucket 434 % 23 = 20; its line sits
  // between the matches and must not be reported.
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

// The parsed text of a file is kept (the same object comes back) while the file is unchanged and settled; any
// change of its identity, a recent modification, the library's own write and the switch read it again.
TEST_F(LookUp, AParsedFileIsKeptWhileItsIdentityHolds) {
  namespace fs = std::filesystem;
  const fs::path file = dir_ / "3_hash.dll";
  std::ofstream(file, std::ios::binary) << encodeStoredWord("raju") << " \xCF\xDA\r\n";
  // A file modified just now is read at every use, so without this ageing the equalities below
  // would fail.
  const auto anHourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(file, anHourAgo);

  const auto first = loadDictionary(dir_, "3_hash.dll");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(loadDictionary(dir_, "3_hash.dll"), first);
  EXPECT_EQ(loadDictionary(dir_, "3_HASH.DLL"), first) << "another spelling finds the same file";
  ASSERT_NE(first->find("raju"), nullptr);
  EXPECT_EQ(*first->find("raju"), std::vector<std::string>{"\xCF\xDA"});

  // Only the time changes, and it stays well in the past, so the new object comes from the changed
  // identity alone and is itself kept.
  fs::last_write_time(file, anHourAgo - std::chrono::minutes(1));
  const auto retimed = loadDictionary(dir_, "3_hash.dll");
  EXPECT_NE(retimed, first);
  EXPECT_EQ(loadDictionary(dir_, "3_hash.dll"), retimed);

  forgetDictionary(file);
  const auto forgotten = loadDictionary(dir_, "3_hash.dll");
  EXPECT_NE(forgotten, retimed);

  // The setting is not part of the fixture, so it has to be turned on again; the EXPECT in between
  // does not leave the test early.
  setDictionaryCache(false);
  const auto uncached = loadDictionary(dir_, "3_hash.dll");
  EXPECT_NE(loadDictionary(dir_, "3_hash.dll"), uncached);
  setDictionaryCache(true);

  fs::last_write_time(file, fs::file_time_type::clock::now());
  const auto recent = loadDictionary(dir_, "3_hash.dll");
  EXPECT_NE(loadDictionary(dir_, "3_hash.dll"), recent) << "a file modified a moment ago is read at every use";

  fs::remove(file);
  EXPECT_EQ(loadDictionary(dir_, "3_hash.dll"), nullptr);
}

// The parse gives what the line reader and the line splitter give: LF ends a line, one CR before it goes, a
// last line without an end counts, a later blank and the blanks inside the ISCII part are dropped.
TEST(DictLine, AParsedFileHoldsEveryLineOfEachWordInFileOrder) {
  // raju gets three entries: its second line loses one of two CRs and the inner blank, leaving CF
  // BA 0D, and its last has no blank, so the ISCII part is empty.
  const std::string bytes = encodeStoredWord("raju") + " \xCF\xDA\r\n" + encodeStoredWord("ujar") + " \xA4\n\r\n" +
                            encodeStoredWord("raju") + " \xCF \xBA\r\r\n" + encodeStoredWord("raju");
  const DictionaryText text = parseDictionary(bytes);
  ASSERT_NE(text.find("raju"), nullptr);
  EXPECT_EQ(*text.find("raju"), (std::vector<std::string>{"\xCF\xDA", "\xCF\xBA\r", ""}));
  ASSERT_NE(text.find("ujar"), nullptr);
  EXPECT_EQ(*text.find("ujar"), std::vector<std::string>{"\xA4"});
  EXPECT_EQ(text.find("pune"), nullptr);
}

TEST(DictLine, SplitDropsFurtherBlanksAndALineWithoutABlankHasNoIscii) {
  std::string english, iscii;
  splitDictLine("abc \xA4 \xCA  \xCC", english, iscii);
  EXPECT_EQ(english, "abc");
  EXPECT_EQ(iscii, "\xA4\xCA\xCC");
  // The same two strings are passed again, so the empty result shows that the earlier ISCII text
  // is cleared.
  splitDictLine("abc", english, iscii);
  EXPECT_EQ(english, "abc");
  EXPECT_EQ(iscii, "");
}

// A stored word ends at the first blank and its line at LF, so an encoded byte equal to either
// would cut the entry short.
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

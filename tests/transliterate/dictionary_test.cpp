// The dictionary store: add, look-up and delete round trips, and the merge of the user dictionary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_folder_fixture.h"
#include "iscii_unicode.h"
#include "transliterate.h"

namespace karvelo::translit::testing_support {
namespace {

using testsupport::utf8ToIscii;

// Checks the dictionary entries by the bytes they leave in a temporary folder: a word's bucket
// file, "user_dict.dll" and "dicten.dll". Tests add or remove pairs through the small wrappers, or
// write the files directly, then compare them with lines built by line() and sometimes convert the
// word again. An add depends on the language of the last conversion, which is why tests that add a
// word convert "bai" first.
class Dictionary : public DataFolder {
 protected:
  int32_t add(const std::string& english, const std::string& iscii, int32_t which = 1) {
    // The entry takes a writable buffer and may change the word in it, so it gets a copy and the
    // caller's string stays as it was.
    std::string text = english;
    return add_to_dict(reinterpret_cast<unsigned char*>(text.data()), u(iscii), which, u(folder_));
  }
  int32_t remove(const std::string& english, const std::string& iscii) {
    std::string text = english;
    return delete_from_dict(reinterpret_cast<unsigned char*>(text.data()), u(iscii), 0, u(folder_));
  }
  std::string line(const std::string& english, const std::string& iscii) const {
    // For "pune" the stored bytes are D0 D5 CE C5, each letter plus 0x60, then a blank, the ISCII
    // bytes and CR LF.
    return stored(english) + " " + iscii + "\r\n";
  }
  std::string allDictionaryFiles() const {
    std::string all;
    // Even an empty file adds its name and a colon, so an empty result means that no file but
    // "comb.txt" exists. The folder is listed in no fixed order, so the text is fit only for that
    // comparison.
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
      if (entry.path().filename() != "comb.txt") all += entry.path().filename().string() + ":" + readFile(entry.path().filename().string());
    return all;
  }
};

TEST_F(Dictionary, AddedWordIsFoundWithAllItsMatches) {
  convert("bai", 0, "Marathi");  // sets the language that add_to_dict converts in
  const std::string punee = utf8ToIscii("पुणे");
  EXPECT_EQ(add("Pune", punee), 1);
  // The capital is gone before the bucket is chosen: the bytes of "pune" add up to 440, and 440 %
  // 23 is 3, so the line is in "3_hash.dll".
  EXPECT_EQ(readFile(bucketFile("pune")), line("pune", punee));
  EXPECT_EQ(readFile("user_dict.dll"), line("pune", punee));
  EXPECT_FALSE(exists("dicten.dll"));

  const Result r = convert("pune", 1);
  EXPECT_EQ(r.value, 20);
  EXPECT_EQ(r.output, punee);
}

TEST_F(Dictionary, APairTheRulesAlreadyGiveIsNotStored) {
  const std::string bai = convert("bai", 0).output;
  // The result is 1 although nothing is written, so 1 alone does not prove that a line was stored.
  EXPECT_EQ(add("bai", bai), 1);
  EXPECT_EQ(allDictionaryFiles(), "");
}

TEST_F(Dictionary, APairTheDictionaryAlreadyHoldsIsNotStoredTwice) {
  convert("bai", 0);
  const std::string punee = utf8ToIscii("पुणे");
  add("pune", punee);
  add("pune", punee);
  EXPECT_EQ(readFile(bucketFile("pune")), line("pune", punee));
  // A second spelling of the same word is a second line; the later one is the reading.
  const std::string puna = utf8ToIscii("पूना");
  add("pune", puna, 2);
  EXPECT_EQ(readFile(bucketFile("pune")), line("pune", punee) + line("pune", puna));
  // With 2 as the third argument the new line goes to "dicten.dll"; with 1, as in the first test,
  // it goes to "user_dict.dll".
  EXPECT_EQ(readFile("dicten.dll"), line("pune", puna));
  EXPECT_EQ(convert("pune", 1).output, puna);
  EXPECT_EQ(combLines(), std::vector<std::string>{punee});
}

TEST_F(Dictionary, TwoWordsWithTwoSpellingsArePairedWordByWord) {
  convert("bai", 0);
  const std::string a = utf8ToIscii("सदाशिव"), b = utf8ToIscii("पेठ");
  add("sadashiv pethh", a + " " + b);
  EXPECT_EQ(readFile(bucketFile("sadashiv")), line("sadashiv", a));
  EXPECT_EQ(readFile(bucketFile("pethh")), line("pethh", b));
  EXPECT_EQ(readFile("user_dict.dll"), line("sadashiv", a) + line("pethh", b));
}

TEST_F(Dictionary, TwoWordsWithOneSpellingAreStoredRunTogether) {
  convert("bai", 0);
  const std::string one = utf8ToIscii("सदाशिवपेठ");
  add("sadashiv pethh", one);
  EXPECT_EQ(readFile("user_dict.dll"), line("sadashivpethh", one));
}

TEST_F(Dictionary, OneWordWithTwoSpellingsKeepsTheBlankAndReadsBackJoined) {
  convert("bai", 0);
  const std::string a = utf8ToIscii("सदाशिव"), b = utf8ToIscii("पेठ");
  add("sadashivpeth", a + " " + b);
  EXPECT_EQ(readFile("user_dict.dll"), line("sadashivpeth", a + " " + b));
  // The blank stays in the stored line but is dropped from the reading.
  EXPECT_EQ(convert("sadashivpeth", 0).output, a + b);
}

TEST_F(Dictionary, WordsThatCannotBeStoredAreRefused) {
  convert("bai", 0);
  // A byte that the stored-word shift would turn into a blank, CR, LF or zero, and an empty spelling.
  EXPECT_EQ(add(std::string("ab\xC0" "c"), utf8ToIscii("अब")), 0);
  // The tab is refused too, although the shift would make it 0x69, which is none of the bytes
  // named above.
  EXPECT_EQ(add("tab\tword", utf8ToIscii("अब")), 0);
  EXPECT_EQ(add("abcd", ""), 0);
  // A CR LF inside the spelling would split the stored line in two.
  EXPECT_EQ(add("abcd", "\xA4\r\n\xCA"), 0);
  EXPECT_EQ(allDictionaryFiles(), "");
}

TEST_F(Dictionary, DeleteRemovesEveryLineOfThePairAndKeepsTheRestInOrder) {
  const std::string punee = utf8ToIscii("पुणे"), puna = utf8ToIscii("पूना");
  // Words of one bucket: "pune" and its anagram "neup" share a byte sum.
  writeFile(bucketFile("pune"), line("pune", punee) + line("neup", punee) + line("pune", puna) + line("pune", punee));
  writeFile("user_dict.dll", line("pune", punee) + line("sangli", puna) + line("pune", punee));
  writeFile("dicten.dll", line("pune", punee));
  // The result is 0 here and also for a missing bucket in the next test, so only the files show
  // what was deleted.
  EXPECT_EQ(remove("Pune", punee), 0);
  EXPECT_EQ(readFile(bucketFile("pune")), line("neup", punee) + line("pune", puna));
  EXPECT_EQ(readFile("user_dict.dll"), line("sangli", puna));
  // Delete leaves "dicten.dll" alone even where it holds the same pair.
  EXPECT_EQ(readFile("dicten.dll"), line("pune", punee));
  // Nothing is left behind: no temporary "new_" file.
  for (const auto& entry : std::filesystem::directory_iterator(dir_))
    EXPECT_NE(entry.path().filename().string().rfind("new_", 0), 0u) << entry.path();
}

TEST_F(Dictionary, DeleteIgnoresAStaleTemporaryAndLeavesAMissingBucketAlone) {
  const std::string punee = utf8ToIscii("पुणे");
  // If delete appended to a leftover temporary instead of starting it afresh, the "stale" line
  // would turn up in the bucket.
  writeFile("new_" + bucketFile("pune"), line("stale", punee));
  writeFile(bucketFile("pune"), line("pune", punee) + line("neup", punee));
  remove("pune", punee);
  EXPECT_EQ(readFile(bucketFile("pune")), line("neup", punee));

  writeFile("user_dict.dll", line("zzz", punee));
  EXPECT_EQ(remove("zzz", punee), 0);  // its bucket does not exist: nothing changes
  EXPECT_EQ(readFile("user_dict.dll"), line("zzz", punee));
  EXPECT_FALSE(exists(bucketFile("zzz")));
}

TEST_F(Dictionary, DeleteExpandsTheWordInPlaceWhereItFits) {
  // The array holds "Rd" and its zero byte, three bytes in all, while "road" needs five. This
  // entry is not told the size, so the word is only lower-cased.
  unsigned char classic[] = "Rd";
  delete_from_dict(classic, u("x"), 0, u(folder_));
  EXPECT_STREQ(reinterpret_cast<char*>(classic), "rd");  // "road" would not fit the caller's three bytes
  unsigned char sized[16] = "Rd";
  delete_from_dict_n(sized, sizeof sized, u("x"), 0, u(folder_));
  EXPECT_STREQ(reinterpret_cast<char*>(sized), "road");
}

TEST_F(Dictionary, AddThenDeleteRoundTrip) {
  convert("bai", 0);
  const std::string punee = utf8ToIscii("पुणे");
  add("pune", punee);
  EXPECT_EQ(convert("pune", 0).value, 20);
  remove("pune", punee);
  // readFile gives an empty string for a missing file as well, so these two checks accept an
  // emptied file or none.
  EXPECT_EQ(readFile(bucketFile("pune")), "");
  EXPECT_EQ(readFile("user_dict.dll"), "");
  EXPECT_EQ(convert("pune", 0).value, 0);
}

TEST_F(Dictionary, LoadDataWithoutAUserDictionaryReturns100AndChangesNothing) {
  EXPECT_EQ(Load_data(u(folder_), 0), 100);
  EXPECT_EQ(allDictionaryFiles(), "");
}

TEST_F(Dictionary, LoadDataMergesTheUserDictionaryIntoTheBuckets) {
  const std::string punee = utf8ToIscii("पुणे"), sangli = utf8ToIscii("सांगली");
  writeFile(bucketFile("pune"), line("pune", punee));
  writeFile("user_dict.dll", line("pune", punee) + line("sangli", sangli));
  EXPECT_EQ(Load_data(u(folder_), 0), 0);
  // The pair the bucket already held is not doubled by the merge.
  EXPECT_EQ(readFile(bucketFile("pune")), line("pune", punee));
  EXPECT_EQ(readFile(bucketFile("sangli")).find(line("sangli", sangli)) != std::string::npos, true);
  // The merge copies the lines: the user dictionary keeps them.
  EXPECT_EQ(readFile("user_dict.dll"), line("pune", punee) + line("sangli", sangli));
}

}  // namespace
}  // namespace karvelo::translit::testing_support

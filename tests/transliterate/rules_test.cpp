// The word engine, consonant runs and special spellings, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine.h"
#include "iscii_unicode.h"

namespace karvelo::translit {
namespace {

using testsupport::hexBytes;

struct Converted {
  std::string reading;
  std::vector<std::string> variants;
};

Converted convert(std::string_view word, std::string_view language, int interactive = 1) {
  Engine engine;
  engine.currentLanguage = language;
  engine.branchCount = 0;
  Converted c;
  c.reading = engine.transliterateWord(word, interactive);
  c.variants = engine.wordVariants;
  return c;
}

std::vector<std::string> hexAll(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  for (const std::string& t : texts) out.push_back(hexBytes(t));
  return out;
}

struct WordCase {
  const char* word;
  const char* language;
  const char* expected;  // hex bytes of the main reading
};

class WordReading : public testing::TestWithParam<WordCase> {};

TEST_P(WordReading, GivesTheReadingByteForByte) {
  const WordCase& c = GetParam();
  EXPECT_EQ(hexBytes(convert(c.word, c.language).reading), c.expected) << c.word << " in " << c.language;
}

INSTANTIATE_TEST_SUITE_P(
    LetterRulesAndRuns, WordReading,
    testing::Values(
        // Words without a vowel are spelt letter by letter; a digit keeps a word from being spelt.
        WordCase{"b", "Marathi", "CA DC"}, WordCase{"b", "Hindi", "CA DC"},
        WordCase{"sky", "Marathi", "AC D7 B3 E1 D4 DA CD"}, WordCase{"b2", "Marathi", "CA 32"},
        WordCase{"dr", "Marathi", "BF DC A5 CF"},
        // One-letter vowel words are their letter names.
        WordCase{"a", "Marathi", "AC"}, WordCase{"i", "Marathi", "A5 CD"},
        WordCase{"amit", "Marathi", "A4 CC DB C2"}, WordCase{"mohan", "Marathi", "CC E5 D8 C6"},
        WordCase{"mohan", "Hindi", "CC E5 D8 C6"}, WordCase{"bai", "Marathi", "CA DA A7"},
        WordCase{"bhakti", "Marathi", "CB B3 E8 C2 DC"}, WordCase{"subkar", "Marathi", "D7 DD CA B3 CF"},
        WordCase{"nrusinh", "Marathi", "C6 DF D7 DB A2 D8"},
        WordCase{"dnyaneshwar", "Marathi", "BA E8 BC DA C6 E1 D5 E8 D4 CF"},
        WordCase{"sriram", "Marathi", "D5 E8 CF DC CF DA CC"}, WordCase{"shriram", "Marathi", "D5 E8 CF DC CF DA CC"},
        WordCase{"prakash", "Marathi", "C8 E8 CF B3 DA D5"},
        // Special spellings and name parts.
        WordCase{"anand", "Marathi", "A5 C6 A2 C4"}, WordCase{"vivekanand", "Marathi", "D4 DB D4 E1 B3 DA C6 A2 C4"},
        WordCase{"road", "Marathi", "CF E5 BF"}, WordCase{"rashtra", "Marathi", "CF D6 E8 BD E8 CF"},
        WordCase{"pur", "Marathi", "C8 DE CF"}, WordCase{"pur", "Hindi", "C8 DD CF"},
        WordCase{"nagpur", "Hindi", "C6 DA B5 C8 DD CF"},
        WordCase{"xyz", "Marathi", "B3 E8 D6 E8 CD BB"},
        WordCase{"c/o", "Marathi", "D7 DB 2F B0"},
        // An end part only where it ends the word; the fixed spellings of jai, vad and rav with their conditions;
        // at as a word; an o-sign takes the i after it; a consonant before a final "ia".
        WordCase{"bhai", "Marathi", "CB DA A7"}, WordCase{"bhaiya", "Marathi", "CB E2 CD DA"},
        WordCase{"jaiprakash", "Marathi", "BA CD C8 E8 CF B3 DA D5"}, WordCase{"jai", "Marathi", "BA DA A7"},
        WordCase{"vadgaon", "Marathi", "D4 DA BF B5 DA D4"}, WordCase{"vadhu", "Marathi", "D4 BF D8 DD"},
        WordCase{"ravkar", "Marathi", "CF DA D4 B3 CF"}, WordCase{"at", "Marathi", "AE E9 BD"},
        WordCase{"moin", "Marathi", "CC E5 A7 C6"}, WordCase{"kia", "Marathi", "B3 DC CD DA"},
        // A q inside a consonant run is written as k and the letter after it stays (iqbal keeps its b).
        WordCase{"iqbal", "Marathi", "A6 B3 CA D1"}, WordCase{"aqsa", "Marathi", "A4 B3 D7 DA"}));

TEST(WordVariants, AmitHasItsEightVariantsInOrder) {
  const Converted c = convert("amit", "Marathi");
  EXPECT_EQ(hexAll(c.variants),
            (std::vector<std::string>{"A4 CC DB BD", "A5 CC DB BD", "A4 CC DC BD", "A5 CC DC BD", "A4 CC DB C2",
                                      "A5 CC DB C2", "A4 CC DC C2", "A5 CC DC C2"}));
}

TEST(WordVariants, MohanHasFourVariantsInMarathiAndTwoInHindi) {
  EXPECT_EQ(hexAll(convert("mohan", "Marathi").variants),
            (std::vector<std::string>{"CC E5 D8 C6", "CC E5 D8 DA C6", "CC E5 D8 C1", "CC E5 D8 DA C1"}));
  EXPECT_EQ(hexAll(convert("mohan", "Hindi").variants), (std::vector<std::string>{"CC E5 D8 C6", "CC E5 D8 DA C6"}));
}

// ai and au inside a word: the reading keeps the sign, the variants spell a or long a before the long i or uu.
TEST(WordVariants, AiAndAuInsideAWordBranchOnTheirA) {
  EXPECT_EQ(hexAll(convert("bhaiya", "Marathi").variants), (std::vector<std::string>{"CB A7 CD DA", "CB DA A7 CD DA"}));
  Engine engine;
  engine.currentLanguage = "Marathi";
  EXPECT_EQ(hexBytes(engine.transliterateWord("kaus", 1)), "B3 E6 D7");
  EXPECT_EQ(hexAll(engine.wordVariants), (std::vector<std::string>{"B3 A9 D7", "B3 DA A9 D7"}));
  EXPECT_EQ(engine.branchCount, 2) << "an au counts as two branch points";
}

TEST(WordVariants, BaiHasNone) { EXPECT_TRUE(convert("bai", "Marathi").variants.empty()); }

TEST(WordVariants, InteractiveZeroGivesNone) {
  for (const char* word : {"amit", "mohan", "bhakti", "subkar", "kshitij", "dnyaneshwar"})
    EXPECT_TRUE(convert(word, "Marathi", 0).variants.empty()) << word;
}

TEST(WordVariants, TheEighthBranchPointNoLongerDoubles) {
  Engine engine;
  engine.currentLanguage = "Marathi";
  engine.branchCount = 5;
  engine.transliterateWord("amit", 1);  // three branch points: the sixth and seventh double, the eighth not
  EXPECT_EQ(engine.branchCount, 8);
  EXPECT_EQ(engine.wordVariants.size(), 4u);
  engine.branchCount = 7;
  engine.transliterateWord("amit", 1);  // the word-initial pair does not look at the count
  EXPECT_EQ(engine.branchCount, 10);
  EXPECT_EQ(engine.wordVariants.size(), 2u);
}

TEST(WordVariants, EveryVariantOfARunStartsWithTheReadingBeforeIt) {
  // bhakti: the a after bh is the first branch, the t of the kt conjunct the second.
  EXPECT_EQ(hexAll(convert("bhakti", "Marathi").variants),
            (std::vector<std::string>{"CB B3 E8 BD DC", "CB DA B3 E8 BD DC", "CB B3 E8 C2 DC", "CB DA B3 E8 C2 DC"}));
}

TEST(WordVariants, InHindiAnLBeforeAConsonantIsNoBranchPoint) {
  // kalvan: the two a's branch in both languages, the l before v and the final n only in Marathi.
  EXPECT_EQ(convert("kalvan", "Hindi").variants.size(), 4u);
  EXPECT_EQ(convert("kalvan", "Marathi").variants.size(), 16u);
  EXPECT_EQ(hexAll(convert("kalvan", "Marathi").variants)[2], "B3 D2 D4 C6");  // the retroflex l
}

TEST(WordEngine, UpperCaseReadsAsLowerCase) {
  EXPECT_EQ(convert("PraKash", "Marathi").reading, convert("prakash", "Marathi").reading);
}

}  // namespace
}  // namespace karvelo::translit

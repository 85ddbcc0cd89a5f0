// The conversion entries: the word driver, "comb.txt", the fixed and the sized output buffers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "data_folder_fixture.h"
#include "iscii_unicode.h"
#include "transliterate.h"

namespace karvelo::translit::testing_support {
namespace {

using testsupport::hexBytes;
using testsupport::isciiToUtf8;

using WordDriver = DataFolder;

// Drives the conversion entries with whole phrases and checks three results together: the returned
// number, the ISCII bytes in the caller's buffer and the alternatives in "comb.txt". The data
// folder starts without dictionaries, so the rules spell a word unless the test adds bucket lines;
// 20 then reports a dictionary hit and 0 none. Most tests go through convert(), which deletes
// "comb.txt" first, and those that need older contents call the entry directly. The later tests
// give the entries buffers that are too small and watch the bytes behind them.
TEST_F(WordDriver, EmptyOrNonEnglishPhraseReturnsZeroClearsTheOutputAndLeavesCombAlone) {
  writeFile("comb.txt", "old\r\n");
  for (const std::string& phrase : {std::string(), std::string("ab\tcd"), std::string("ab\x90"), std::string("\xFF")}) {
    unsigned char out[60];
    // Filling with 0x55 tells bytes the entry cleared from bytes it never touched; the ten bytes
    // after the first 50 serve as a guard.
    std::memset(out, 0x55, sizeof out);
    EXPECT_EQ(get_isc_frm_asc(u(phrase), out, u(folder_), 1, u(""), u("Marathi")), 0);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(out[i], 0) << "byte " << i;
    EXPECT_EQ(out[50], 0x55) << "the classic entry writes 50 bytes at most";
    EXPECT_EQ(readFile("comb.txt"), "old\r\n");
  }
}

TEST_F(WordDriver, BytesFrom0x80To0x8FAreConverted) {
  const Result r = convert("ab\x81", 0);
  EXPECT_EQ(r.value, 0);
  EXPECT_FALSE(r.output.empty());
}

TEST_F(WordDriver, SeparatorsStayBetweenTheWordsReadings) {
  // Each word is converted alone first, so the checks below depend only on how the readings are
  // joined and not on how the rules spell the names.
  const std::string mohan = convert("mohan", 0).output;
  const std::string amit = convert("amit", 0).output;
  EXPECT_EQ(convert("mohan-amit", 0).output, mohan + "-" + amit);
  EXPECT_EQ(convert("mohan;amit", 0).output, mohan + ";" + amit);
  EXPECT_EQ(convert("mohan,,amit", 0).output, mohan + ",," + amit);
  EXPECT_EQ(convert("mohan *amit", 0).output, mohan + " *" + amit);
}

TEST_F(WordDriver, FastModeWithoutADictionaryHitWritesExactlyTheReading) {
  const Result r = convert("dnyaneshwar bhakti", 0);
  EXPECT_EQ(r.value, 0);
  EXPECT_EQ(hexBytes(r.output), "BA E8 BC DA C6 E1 D5 E8 D4 CF 20 CB B3 E8 C2 DC");
  EXPECT_EQ(combLines(), std::vector<std::string>{r.output});
}

TEST_F(WordDriver, InteractiveModeWritesTheWordsVariantsToComb) {
  const Result r = convert("amit", 1);
  EXPECT_EQ(hexBytes(r.output), "A4 CC DB C2");
  const std::vector<std::string> lines = combLines();
  // "amit" has three places with two choices each, 2 * 2 * 2 = 8. The first and last lines differ
  // at all three: A4 or A5, DB or DC, BD or C2.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(hexBytes(lines[0]), "A4 CC DB BD");
  EXPECT_EQ(hexBytes(lines[7]), "A5 CC DC C2");
}

TEST_F(WordDriver, AlternativesOfAPhraseMultiplyWordByWordWithTheSeparator) {
  convert("amit mohan", 1);  // 8 variants of amit, then 4 of mohan (branch points 4 to 7)
  const std::vector<std::string> lines = combLines();
  ASSERT_EQ(lines.size(), 32u);
  // Word variant outside, phrase variant inside: the first eight lines share mohan's first variant.
  EXPECT_EQ(hexBytes(lines[0]), "A4 CC DB BD 20 CC E5 D8 C6");
  EXPECT_EQ(hexBytes(lines[1]), "A5 CC DB BD 20 CC E5 D8 C6");
  // At the ninth line the variants of "amit" start over and "mohan" moves on to its second
  // variant, D8 DA in place of D8.
  EXPECT_EQ(hexBytes(lines[8]), "A4 CC DB BD 20 CC E5 D8 DA C6");
}

TEST_F(WordDriver, BranchPointsBeyondTheSeventhOfAPhraseNoLongerDouble) {
  convert("amit amit amit", 1);  // branch points 1-3, 4-6, then 7 doubles while 8 and 9 do not
  // The third "amit" adds a factor of 2 instead of 8, so there are 128 lines and not 512.
  EXPECT_EQ(combLines().size(), 8u * 8u * 2u);
}

TEST_F(WordDriver, UpperCaseGivesTheLowerCaseResult) {
  const Result upper = convert("MOHAN Patil", 1);
  // The lines must be read before the next conversion, because convert() deletes "comb.txt".
  const std::vector<std::string> upperComb = combLines();
  const Result lower = convert("mohan patil", 1);
  EXPECT_EQ(upper.output, lower.output);
  EXPECT_EQ(upperComb, combLines());
}

TEST_F(WordDriver, AddressesAreExpandedBeforeTheRules) {
  EXPECT_EQ(hexBytes(convert("dr", 0).output), "BF E7");
  // "near" moves behind the place it refers to, and a blank remains in front. The language selects
  // the wording of the moved part.
  EXPECT_EQ(isciiToUtf8(convert("near station", 0).output), " स्टेशन जवळ");
  EXPECT_EQ(isciiToUtf8(convert("near station", 0, "Hindi").output), " स्टेशन के पास");
}

TEST_F(WordDriver, ADictionaryWordWithOneMatchLeavesTheMatchInComb) {
  addBucketLines({{"pune", "\xC8\xDD\xC1\xE1"}});
  const Result r = convert("pune", 1);
  EXPECT_EQ(r.value, 20);
  EXPECT_EQ(hexBytes(r.output), "C8 DD C1 E1");
  // A single match is listed even though it is also the main reading; with several matches for a
  // lone word, the returned one is left out.
  EXPECT_EQ(combLines(), std::vector<std::string>{"\xC8\xDD\xC1\xE1"});
}

// Each of the six separators ends a word, so both words are found in the dictionary.
TEST_F(WordDriver, EverySeparatorEndsADictionaryWord) {
  addBucketLines({{"pune", "\xC8\xDD\xC1\xE1"}});
  for (const std::string separator : {" ", "-", ";", "*", ".", ","}) {
    const Result r = convert("pune" + separator + "pune", 0);
    EXPECT_EQ(r.value, 20) << separator;
    EXPECT_EQ(r.output, "\xC8\xDD\xC1\xE1" + separator + "\xC8\xDD\xC1\xE1") << separator;
  }
}

TEST_F(WordDriver, TheLastOfSeveralMatchesIsReturnedAndTheOthersAreTheAlternatives) {
  // The lines are appended in this order, and the order decides the outcome: the third is returned
  // and the first two are listed as they stand in the file.
  addBucketLines({{"raju", "\xCF\xDA\xBA\xDD"}, {"raju", "\xCF\xDA\xBA\xDE"}, {"raju", "\xCF\xBA\xDE"}});
  const Result r = convert("raju", 1);
  EXPECT_EQ(r.value, 20);
  EXPECT_EQ(hexBytes(r.output), "CF BA DE");
  EXPECT_EQ(combLines(), (std::vector<std::string>{"\xCF\xDA\xBA\xDD", "\xCF\xDA\xBA\xDE"}));
}

TEST_F(WordDriver, AllMatchesOfAnEarlierWordBecomeAlternativesOfThePhrase) {
  addBucketLines({{"raju", "\xCF\xDA\xBA\xDD"}, {"raju", "\xCF\xDA\xBA\xDE"}});
  const Result r = convert("raju bai", 0);
  EXPECT_EQ(r.value, 20);
  EXPECT_EQ(hexBytes(r.output), "CF DA BA DE 20 CA DA A7");
  // Two matches of "raju" times one reading of "bai" give two lines. Unlike the lone word above,
  // the match used in the main reading is listed too.
  EXPECT_EQ(combLines(), (std::vector<std::string>{"\xCF\xDA\xBA\xDD \xCA\xDA\xA7", "\xCF\xDA\xBA\xDE \xCA\xDA\xA7"}));
}

TEST_F(WordDriver, CombThatCannotBeWrittenGivesZeroButKeepsTheReading) {
  std::filesystem::create_directory(path("comb.txt"));  // a folder in the file's place
  // convert() removes "comb.txt" only if it is a regular file, so this folder is still in place
  // when the entry tries to write.
  writeFile("comb.txt/keep", "");
  const Result r = convert("bai", 0);
  EXPECT_EQ(r.value, 0);
  EXPECT_EQ(hexBytes(r.output), "CA DA A7");
}

// A lookup appends the word's matches to "comb.txt", so a word whose matches cannot be written there is not
// taken from the dictionary; the rules spell it.
TEST_F(WordDriver, WhereCombCannotBeWrittenDictionaryWordsComeFromTheRules) {
  // This must come before the bucket line is added; afterwards the dictionary would answer for
  // "pune".
  const std::string byTheRules = convert("pune bai", 0).output;
  addBucketLines({{"pune", "\xC8\xDD\xC1\xE1"}});
  ASSERT_EQ(convert("pune bai", 0).output, "\xC8\xDD\xC1\xE1 \xCA\xDA\xA7");
  // If the rules and the dictionary spelt the phrase alike, the comparison at the end could not
  // tell which of them was used.
  ASSERT_NE(byTheRules, "\xC8\xDD\xC1\xE1 \xCA\xDA\xA7");

  // The conversion above left a regular file here, and a folder cannot be created over it.
  std::filesystem::remove(path("comb.txt"));
  std::filesystem::create_directory(path("comb.txt"));
  writeFile("comb.txt/keep", "");
  unsigned char out[50];
  EXPECT_EQ(get_isc_frm_asc(u("pune bai"), out, u(folder_), 1, u(""), u("Marathi")), 0);
  EXPECT_EQ(hexBytes(reinterpret_cast<char*>(out)), hexBytes(byTheRules));
  EXPECT_TRUE(std::filesystem::is_directory(path("comb.txt")));
}

TEST_F(WordDriver, LinesLeftInCombByAnEarlierCallDoNotBecomeAlternatives) {
  addBucketLines({{"raju", "\xCF\xDA\xBA\xDD"}, {"raju", "\xCF\xDA\xBA\xDE"}});
  writeFile("comb.txt", "\xA4\xCA\r\n");  // not deleted by this caller
  unsigned char out[50];
  // The first call meets the foreign line, the later ones meet the lines of the call before.
  // Neither may add to the two alternatives.
  for (int call = 0; call < 3; ++call) {
    EXPECT_EQ(get_isc_frm_asc(u("raju bai"), out, u(folder_), 0, u(""), u("Marathi")), 20);
    EXPECT_EQ(combLines(),
              (std::vector<std::string>{"\xCF\xDA\xBA\xDD \xCA\xDA\xA7", "\xCF\xDA\xBA\xDE \xCA\xDA\xA7"}));
  }
}

TEST_F(WordDriver, TheDataFolderMayUseBackslashesAndFileNamesAnyCase) {
  // The other tests write this bucket as "3_hash.dll"; here only the capitals differ.
  writeFile(std::to_string(bucketOf("pune")) + "_HASH.DLL", stored("pune") + " \xC8\xDD\xC1\xE1\r\n");
  std::string windowsStyle = folder_;
  // folder_ ends in a slash, so just that last separator changes.
  windowsStyle.back() = '\\';
  unsigned char out[50];
  EXPECT_EQ(get_isc_frm_asc(u("pune"), out, u(windowsStyle), 0, u(""), u("Marathi")), 20);
  EXPECT_EQ(hexBytes(reinterpret_cast<char*>(out)), "C8 DD C1 E1");
}

TEST(Prepare, GetIscFrmAsc1LowerCasesAndExpands) {
  unsigned char out[50];
  EXPECT_EQ(get_isc_frm_asc1(u("Flat No 5"), out), 1);
  // "No" becomes "kramaank", while "Flat" is only lower-cased and the digit is kept.
  EXPECT_STREQ(reinterpret_cast<char*>(out), "flat kramaank 5");
  EXPECT_EQ(get_isc_frm_asc1(u(""), out), 0);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(get_isc_frm_asc1(u("tab\there"), out), 0);
  EXPECT_EQ(out[0], 0);
}

TEST(Prepare, CorrectAddrAppendsToTheOutputAndLowerCasesTheText) {
  unsigned char text[] = "Near Station Rd";
  // The entry appends to what the buffer already holds, so it must start as an empty string.
  unsigned char out[50] = {};
  EXPECT_EQ(correct_addr(text, out), 1);
  EXPECT_STREQ(reinterpret_cast<char*>(out), " station rd near");
  EXPECT_STREQ(reinterpret_cast<char*>(text), "near station rd");
  unsigned char empty[] = "";
  unsigned char out2[50] = {};
  // An empty text succeeds with 1 here, whereas get_isc_frm_asc1 returns 0 for it.
  EXPECT_EQ(correct_addr(empty, out2), 1);
  EXPECT_EQ(out2[0], 0);
}

// Texts longer than the fixed 50-byte buffers: nothing is cut off silently and nothing is written past the
// caller's buffer.
using LongText = DataFolder;

TEST_F(LongText, TheClassicEntryNeverWritesPastFiftyBytes) {
  const std::string phrase = "flat no 5 no 6 no 7 no 8 bhakti dnyaneshwar shriram";
  unsigned char out[80];
  std::memset(out, 0x55, sizeof out);
  // A reading that does not fit also gives 0, the same value as a reading without a dictionary
  // hit, so the cleared buffer is what tells the two apart.
  EXPECT_EQ(get_isc_frm_asc(u(phrase), out, u(folder_), 0, u(""), u("Marathi")), 0);
  for (int i = 0; i < 50; ++i) ASSERT_EQ(out[i], 0);
  EXPECT_EQ(out[50], 0x55);
  // The whole reading is still the phrase's alternative in "comb.txt".
  ASSERT_EQ(combLines().size(), 1u);
  // The buffer holds 49 bytes and the zero byte, so a longer line proves that the reading really
  // did not fit.
  EXPECT_GT(combLines()[0].size(), 49u);
}

TEST_F(LongText, TheSizedEntryTellsTheSizeItNeedsAndThenDeliversAll) {
  const std::string phrase = "flat no 5 no 6 no 7 no 8 bhakti dnyaneshwar shriram";
  unsigned char small[40];
  const int32_t needed = get_isc_frm_asc_n(u(phrase), small, sizeof small, u(folder_), 0, u(""), u("Marathi"));
  // A negative result is the size needed, with its sign turned and the zero byte counted: a
  // reading of 70 bytes would give -71.
  ASSERT_LT(needed, 0);
  EXPECT_EQ(small[0], 0);
  std::vector<unsigned char> big(static_cast<std::size_t>(-needed));
  EXPECT_EQ(get_isc_frm_asc_n(u(phrase), big.data(), -needed, u(folder_), 0, u(""), u("Marathi")), 0);
  const std::string reading(reinterpret_cast<char*>(big.data()));
  EXPECT_EQ(reading.size() + 1, static_cast<std::size_t>(-needed));
  // Both calls wrote to "comb.txt", yet it holds one line, so the second call replaced the first
  // one's.
  EXPECT_EQ(combLines(), std::vector<std::string>{reading});
  EXPECT_EQ(isciiToUtf8(reading).substr(0, std::string("फ्लॅट क्रमांक 5").size()), "फ्लॅट क्रमांक 5");
}

TEST_F(LongText, CorrectAddrAndGetIscFrmAsc1AreBoundedToo) {
  unsigned char text[] = "no no no no no no no no no no";
  unsigned char out[50] = {};
  EXPECT_EQ(correct_addr(text, out), 0);  // "kramaank" nine times does not fit
  EXPECT_EQ(out[0], 0);
  // A fresh array is used because correct_addr writes into the text it is given.
  unsigned char text2[] = "no no no no no no no no no no";
  std::vector<unsigned char> big(200, 0);
  EXPECT_EQ(correct_addr_n(text2, big.data(), 200), 1);
  // Nine times "kramaank" with a blank each makes 81 bytes, and the last "no" with its blank adds
  // 3, so the 84 bytes exceed the fixed buffer but fit into 200.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(big.data())).size(), 9 * 9 + 3u);
  unsigned char prepared[50];
  EXPECT_EQ(get_isc_frm_asc1(u("no no no no no no no no no no"), prepared), 0);
  EXPECT_EQ(get_isc_frm_asc1_n(u("no no no no no no no no no no"), big.data(), 200), 1);
}

TEST_F(LongText, ArbitraryEnglishBytesStayInsideTheBuffers) {
  // Phrases of every accepted byte, short and long, in both languages and modes: the outputs always fit and
  // end with their zero byte (run under the address sanitizer, this also checks every read of the rules).
  std::uint32_t seed = 12345;
  // The seed is fixed, so each run tries the same phrases. Unsigned arithmetic wraps by
  // definition, and the comma makes the lambda return bits 16 to 30, a number from 0 to 32767.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  for (int round = 0; round < 400; ++round) {
    // The first 300 rounds use 1 to 20 bytes, the last 100 up to 200, long enough to overflow the
    // output.
    std::string phrase(1 + next() % (round < 300 ? 20 : 200), ' ');
    // 0x20 plus 0 to 0x6F gives 0x20 to 0x8F, the whole accepted range.
    for (char& c : phrase) c = static_cast<char>(0x20 + next() % 0x70);
    unsigned char out[64];
    std::memset(out, 0x55, sizeof out);
    // The entry is told 60 of the 64 bytes, so byte 60 is the first it must not touch. Remainders
    // by 2 and by 3 bring up all four pairs of mode and language within six rounds.
    const int32_t r = get_isc_frm_asc_n(u(phrase), out, 60, u(folder_), round % 2, u(""),
                                        u(round % 3 ? "Marathi" : "Hindi"));
    ASSERT_TRUE(r == 0 || r == 20 || r < 0) << phrase;
    ASSERT_EQ(out[60], 0x55);
    // strnlen returns 60 if it finds no zero byte, so a smaller value proves the output is ended,
    // also after a negative result.
    ASSERT_LT(strnlen(reinterpret_cast<char*>(out), 60), 60u);
  }
}

}  // namespace
}  // namespace karvelo::translit::testing_support

// The name-part tables: every key in its order, the pinned spellings, and the entry size.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "engine.h"
#include "iscii_unicode.h"

namespace karvelo::translit {
namespace {

using testsupport::hexBytes;

// Checks the name-part tables of both languages against lists written out here. The Marathi lists
// are plain text cut at whitespace, and the Hindi ones are derived from them by a few edits, so a
// table passes only if its keys agree in number, spelling and order. Further tests hold chosen
// entries to exact ISCII bytes, bound the size of each entry and compare the two languages word by
// word. All of them read the tables through namePartsAll, by family and language.
std::vector<std::string> split(std::string_view words) {
  std::vector<std::string> out;
  std::istringstream in{std::string(words)};
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Order and repeated keys are kept, so comparing the result with a list also catches a moved or
// doubled entry.
std::vector<std::string> keys(PartFamily family, bool hindi) {
  std::vector<std::string> out;
  for (const NamePart& p : namePartsAll(family, hindi)) out.emplace_back(p.english());
  return out;
}

// Adjacent literals are joined as they stand, so each line but the last needs its closing blank;
// without it "gay" and "got" would become one key. Longer keys stand before their own beginnings,
// as in mandir, manda, mand: a scan that takes the first hit would otherwise stop at mand.
const char* const kMarathiStart =
    "aaii aai aba ari ali anand appa anna asha akash band bhande bhand dabh datta datt dat dash das dhyan gai gay "
    "got gaja gund hru indira kotha kade lala mall mal mandir manda mand nad nathu parvati param parm para phad park "
    "par pal rame ram raja raj ratna ravindra ravi rav rede sar sadh usha vat val vad vam vishnu wal yash";
// baji stands here twice, as do anand and rat in the end list; the repeats belong to the expected
// order and count.
const char* const kMarathiPlain =
    "aaii aai aaoo adhy aoo arun baban baba babu bapu bhau balaji bhal bhash baug baji bag bharat bhagya bhanu bai "
    "baji bhushan chandra desh deo dev datt dada daya dinkar daji dhond durga gnan gyan gauda gouda ghod gopal "
    "ganesh gaon ganga ghat hri jadhav jnan jit karni kar kra kaka khed kanth kant kondh kond kash kolha kalyan "
    "kumar kumari krishna krushna kripa kot lata land mai maruti madhav mant maharshi maha mama meena malu math "
    "murty murthy moorty moorthy moorthi nana nnath nath nagar nag naik nayak narayan pandh pand padma patil patel "
    "pathak pala parvati prabha phale popat peeth rao rani rishi rushi rush reddy radha rai sadan singhan singh "
    "shah sita sagar sakha swami swamy saheb sham shant shastri sheth shet sudha shna sht shwar shvar shwas shvas "
    "skar shkar satar tai takke tamb tara tatya vagh vant vadkar vidya varma verma vitthal vitt wagh want x";
const char* const kMarathiEnd =
    "anand aji abai are adri aria ari ali atai anade asini ate ade amini anand bhai chand das dar datt dhan ende "
    "gonda gude gari gad has ia jari khan lal lape mane nani ote onde pal pur rama ram raj rat rde rane rne rat "
    "thekar tty tti tap tosh vate vani vas var vada vadi wani was war wada wadi yash";
const char* const kMarathiWord =
    "behind building block bus bank budhvar budhwar c/o complex circle chowk centre center corner college collage "
    "colony docr english flat floor garden guruvar guruwar hotel house katraj marg market mangalvar mangalwar "
    "medical mister near office off of peth plot post police road stand school somvar somwar shukravar shukrawar "
    "shanivar shaniwar sector section street shop station survey society shrimati temple unit view vihar yard";

// The Hindi tables: the Marathi keys with the Hindi differences applied.
std::vector<std::string> hindiKeys(const char* marathi, const std::vector<std::pair<std::string, std::vector<std::string>>>& edits) {
  std::vector<std::string> out;
  for (const std::string& key : split(marathi)) {
    bool replaced = false;
    // An edit puts its whole list in the place of the key. An empty list drops the key, and a key
    // that is to stay must be repeated in its own list, before or after the additions according to
    // the order wanted.
    for (const auto& [from, to] : edits) {
      if (from == key) {
        out.insert(out.end(), to.begin(), to.end());
        replaced = true;
        break;
      }
    }
    if (!replaced) out.push_back(key);
  }
  return out;
}

TEST(NamePartTables, MarathiKeysAreTheListedOnesInOrder) {
  EXPECT_EQ(keys(PartFamily::Start, false), split(kMarathiStart));
  EXPECT_EQ(keys(PartFamily::Plain, false), split(kMarathiPlain));
  EXPECT_EQ(keys(PartFamily::End, false), split(kMarathiEnd));
  EXPECT_EQ(keys(PartFamily::Word, false), split(kMarathiWord));
  // The sizes are those of the lists above, so a word lost from both a list and its table still
  // shows.
  EXPECT_EQ(split(kMarathiStart).size(), 64u);
  EXPECT_EQ(split(kMarathiPlain).size(), 152u);
  EXPECT_EQ(split(kMarathiEnd).size(), 63u);
  EXPECT_EQ(split(kMarathiWord).size(), 63u);
}

// With these edits the Start table has 63 keys, Plain still 152 (gaon goes, singhan becomes two),
// End 66 and Word 69. gaon thus leaves Plain and turns up in End, just before gad.
TEST(NamePartTables, HindiKeysDifferAsListed) {
  EXPECT_EQ(keys(PartFamily::Start, true), hindiKeys(kMarathiStart, {{"hru", {}}}));
  EXPECT_EQ(keys(PartFamily::Plain, true),
            hindiKeys(kMarathiPlain, {{"gaon", {}}, {"singhan", {"singha", "sinha"}}}));
  EXPECT_EQ(keys(PartFamily::End, true),
            hindiKeys(kMarathiEnd, {{"chand", {"chand", "charan"}}, {"gad", {"gaon", "gad"}}, {"pur", {"pur", "prasad"}}}));
  EXPECT_EQ(keys(PartFamily::Word, true),
            hindiKeys(kMarathiWord, {{"guruwar", {"guruwar", "galli"}},
                                     {"house", {"house", "housing", "heights"}},
                                     {"katraj", {"jilhaa", "katraj"}},
                                     {"of", {"of", "opposite"}},
                                     {"yard", {"yard", "yadav"}}}));
}

// The two lengths share the 18 bytes: shastri takes 7 letters and 8 ISCII bytes, 15 in all. A
// longer key leaves less room for its spelling.
TEST(NamePartTables, EveryEntryFitsEighteenBytesAndHasASpelling) {
  for (PartFamily family : {PartFamily::Start, PartFamily::Plain, PartFamily::End, PartFamily::Word}) {
    for (bool hindi : {false, true}) {
      for (const NamePart& p : namePartsAll(family, hindi)) {
        EXPECT_GE(p.englishLength, 1);
        EXPECT_GE(p.isciiLength, 1) << p.english();
        EXPECT_LE(p.englishLength + p.isciiLength, 18) << p.english();
        EXPECT_NO_THROW(testsupport::isciiToUtf8(p.iscii())) << p.english();
      }
    }
  }
}

// Gives the first entry with the key, so a repeated key is only seen at its first place, and null
// when there is none. The pointer outlives the loop, which relies on namePartsAll giving a view of
// lasting tables and not a temporary copy.
const NamePart* find(PartFamily family, bool hindi, std::string_view key) {
  for (const NamePart& p : namePartsAll(family, hindi))
    if (p.english() == key) return &p;
  return nullptr;
}

struct PinnedRow {
  PartFamily family;
  bool hindi;
  const char* key;
  // Upper-case hex with single blanks, the form hexBytes gives, since the two are compared as
  // text.
  const char* iscii;
};

TEST(NamePartTables, PinnedSpellingsAreByteForByte) {
  // The same key can be spelt differently by family and language. anand begins with the vowel
  // letter A5 at the start of a word but with the vowel sign DA at its end, where a consonant
  // comes before it; pur has the long u sign DE in Marathi and the short DD in Hindi. The Hindi
  // near contains 20, a blank, so one part may give two words.
  const PinnedRow rows[] = {
      {PartFamily::Start, false, "aaii", "AD"},
      {PartFamily::Start, false, "aai", "AD"},
      {PartFamily::Start, false, "anand", "A5 C6 A2 C4"},
      {PartFamily::Start, false, "ari", "A4 CF DC"},
      {PartFamily::Start, false, "indira", "A6 A2 C4 DB CF DA"},
      {PartFamily::Start, false, "ram", "CF DA CC"},
      {PartFamily::Start, false, "ravindra", "CF D4 DB A2 C4 E8 CF"},
      {PartFamily::Plain, false, "aaii", "DA A7"},
      {PartFamily::Plain, false, "aai", "DA A7"},
      {PartFamily::Plain, false, "chandra", "B8 A2 C4 E8 CF"},
      {PartFamily::Plain, false, "kra", "B3 E8 CF"},
      {PartFamily::Plain, false, "krishna", "B3 DF D6 E8 C1"},
      {PartFamily::Plain, false, "patil", "C8 DA BD DC D1"},
      {PartFamily::Plain, false, "rao", "CF DA D4"},
      {PartFamily::Plain, false, "shastri", "D5 DA D7 E8 C2 E8 CF DC"},
      {PartFamily::Plain, false, "x", "B3 E8 D6"},
      {PartFamily::Plain, false, "pand", "C8 DA A2 BF"},
      {PartFamily::Plain, true, "pand", "C8 DA C1 E8 BF"},
      {PartFamily::Plain, false, "bai", "CA DA A7"},
      {PartFamily::Plain, false, "kash", "B3 DA D5"},
      {PartFamily::Plain, false, "shwar", "D5 E8 D4 CF"},
      {PartFamily::End, false, "anand", "DA C6 A2 C4"},
      {PartFamily::End, false, "bhai", "CB DA A7"},
      {PartFamily::End, false, "ia", "DB CD DA"},
      {PartFamily::End, false, "tty", "BD E8 BD DC"},
      {PartFamily::End, false, "pur", "C8 DE CF"},
      {PartFamily::End, true, "pur", "C8 DD CF"},
      {PartFamily::End, false, "gad", "B5 BF"},
      {PartFamily::End, true, "gad", "B5 C0 E9"},
      {PartFamily::End, false, "ram", "CF DA CC"},
      {PartFamily::Word, false, "road", "CF E5 BF"},
      {PartFamily::Word, false, "docr", "BF E7"},
      {PartFamily::Word, false, "mister", "D5 E8 CF DC"},
      {PartFamily::Word, false, "shrimati", "D5 E8 CF DC CC C2 DC"},
      {PartFamily::Word, false, "c/o", "D7 DB 2F B0"},
      {PartFamily::Word, false, "near", "BA D4 D2"},
      {PartFamily::Word, true, "near", "B3 E1 20 C8 DA D7"},
      {PartFamily::Word, false, "society", "D7 E5 D7 DA CD BD DC"},
  };
  for (const PinnedRow& row : rows) {
    const NamePart* part = find(row.family, row.hindi, row.key);
    ASSERT_NE(part, nullptr) << row.key;
    EXPECT_EQ(hexBytes(part->iscii()), row.iscii) << row.key << (row.hindi ? " (Hindi)" : " (Marathi)");
  }
}

TEST(NamePartTables, HindiWordPartsDifferOnlyWhereListed) {
  // The walk follows the Marathi table, so the six keys found only in Hindi, such as galli and
  // housing, are not compared here.
  for (const NamePart& m : namePartsAll(PartFamily::Word, false)) {
    const NamePart* h = find(PartFamily::Word, true, m.english());
    ASSERT_NE(h, nullptr) << m.english();
    static const std::vector<std::string> differing = {"behind", "bank", "colony", "flat", "mangalvar",
                                                       "mangalwar", "near"};
    const bool listed = std::find(differing.begin(), differing.end(), m.english()) != differing.end();
    // This fails both ways: when a listed word has the same spelling in both languages, and when
    // an unlisted one differs.
    EXPECT_EQ(listed, h->iscii() != m.iscii()) << m.english();
  }
}

}  // namespace
}  // namespace karvelo::translit

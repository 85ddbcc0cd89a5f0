// The nukta through every family. Words with क़ ख़ ग़ ज़ ड़ ढ़ फ़ य़ and their vowel signs go from ISCII into each face
// and back: they come back unchanged, or, from a face whose layout has no nukta glyph, with the nukta kept only on
// the letters the face has nukta forms of (the family table names them, and the README's table says so).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>

#include "fonts_fixture.h"
#include "iscii_unicode.h"

namespace fonts_test {
namespace {

using karvelo::testsupport::isciiToUtf8;
using karvelo::testsupport::utf8ToIscii;

const std::string kNukta = "\u093c";

// Each nukta letter, alone and with the vowel signs typists put after it (the pre-base i too).
const std::vector<std::string> kNuktaWords = {
    "ख़ुशी", "ज़रूर", "फ़िल्म", "क़लम", "ग़रीब", "पढ़ना", "पेड़", "सड़कें", "ख़ूब",  "फ़ौज", "ग़ैर",
    "क़ीमत", "ज़ेवर", "बढ़ो",  "य़ह",   "क़ि",   "ड़ी",   "फ़ा",   "ज़ं",    "ग़ो",   "ढ़ू",  "ख़े",
};

// The letters (UTF-8) that a face without a nukta glyph keeps the nukta on; nothing when the face has one.
std::optional<std::vector<std::string>> KeptNuktaLetters(const Family& f) {
  for (const fonts::FamilyCode& c : fonts::kFamilyCodes) {
    if (std::string(c.key) != f.key || c.nuktaLetters == nullptr) continue;
    std::vector<std::string> letters;
    std::istringstream in(c.nuktaLetters);
    for (std::string l; in >> l;) letters.push_back(l);
    return letters;
  }
  return std::nullopt;
}

// The word as a face without a nukta glyph writes it: the nukta dropped after every letter but those kept.
std::string WithoutNukta(const std::string& word, const std::vector<std::string>& kept) {
  std::string out;
  for (size_t i = 0; i < word.size();) {
    if (word.compare(i, kNukta.size(), kNukta) == 0) {
      const bool keep = std::any_of(kept.begin(), kept.end(), [&](const std::string& l) { return out.ends_with(l); });
      if (keep) out += kNukta;
      i += kNukta.size();
      continue;
    }
    out.push_back(word[i++]);
  }
  return out;
}

TEST(WithoutNukta, DropsTheNuktaButOnTheKeptLetters) {
  const struct {
    std::string word;
    std::vector<std::string> kept;
    std::string expected;
  } cases[] = {
      {"ख़ुशी", {}, "खुशी"},
      {"ख़ुशी", {"ख"}, "ख़ुशी"},
      {"पढ़ना", {"ख"}, "पढना"},
      {"फ़िल्म", {"क", "फ"}, "फ़िल्म"},
      {"ज़रूर ग़लत", {"ग"}, "जरूर ग़लत"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithoutNukta(c.word, c.kept), c.expected) << c.word;
}

class NuktaWords : public ::testing::TestWithParam<Family> {};

TEST_P(NuktaWords, ComeBackFromTheFaceOrLoseOnlyTheNuktaItHasNoGlyphFor) {
  const Family f = GetParam();
  TableCopy t;
  if (!IsciiRoutesBuilt(t)) GTEST_SKIP() << "the ISCII routes of the engine are not built";
  const auto kept = KeptNuktaLetters(f);
  for (const std::string& word : kNuktaWords) {
    const std::string font = t.Must(utf8ToIscii(word), kIscii, f.code);
    const std::string back = isciiToUtf8(t.Must(font, f.code, kIscii));
    if (kept) {
      EXPECT_EQ(back, WithoutNukta(word, *kept)) << f.key << " writes the letter without its nukta: " << word
                                                  << " as " << Show(font);
    } else {
      EXPECT_EQ(back, word) << f.key << " " << Show(font);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Families, NuktaWords, ::testing::ValuesIn(Families()),
                         [](const ::testing::TestParamInfo<Family>& info) { return std::string(info.param.key); });

// The nukta as the typists of each face type it: after its letter (the face's full letter glyph, or the half form
// and its stem), which its writer writes too, or after the vowel sign that follows the letter, which reads the same;
// and the faces' own nukta letters. Bytes in, text out; text in, the typists' bytes out where `written`.
struct TypedNukta {
  const char* key;
  std::vector<int> typed;
  const char* text;
  bool written;
};

const std::vector<TypedNukta> kTypedNukta = {
    // LokWeb: DV-TT typing, the nukta 195 after ख (74 201); U 214.
    {"lok", {74, 201, 195, 164, 201, 174}, "ख़बर", true},
    {"lok", {86, 201, 214, 195}, "ज़ु", false},
    // Webdunia, kautilya: Kruti Dev typing, "+" after the letter ([k+ = ख़, t+ = ज़); U "q" (113).
    {"webdunia", {91, 116, 43, 99, 106}, "ख़बर", true},
    {"webdunia", {107, 43, 58, 85, 106}, "ज़रूर", true},
    {"webdunia", {107, 113, 43}, "ज़ु", false},
    {"kautilya", {91, 107, 43, 99, 106}, "ख़बर", true},
    {"kautilya", {116, 43, 58, 226, 106}, "ज़रूर", true},
    {"kautilya", {116, 113, 43}, "ज़ु", false},
    // Sahara, DVONIL-LIGHT and the Dev Natraj faces: the nukta 201 after the letter; U 119.
    {"sahara", {73, 201, 93, 97}, "ख़बर", true},
    {"sahara", {79, 119, 201}, "ज़ु", false},
    {"Dvonil", {73, 201, 93, 97}, "ख़बर", true},
    {"Dvonil", {79, 119, 201}, "ज़ु", false},
    {"winkeymono", {73, 201, 93, 97}, "ख़बर", true},
    {"winkeymono", {79, 119, 201}, "ज़ु", false},
    {"shashwati", {73, 201, 93, 150}, "ख़बर", true},
    {"shashwati", {79, 119, 201}, "ज़ु", false},
    {"shreepireted", {73, 201, 93, 150}, "ख़बर", true},
    {"shreepireted", {79, 119, 201}, "ज़ु", false},
    // Aalekh and Shree1SilverComm: the nukta "i" (105) after the letter.
    {"Aalekh", {73, 105, 93, 97}, "ख़बर", true},
    {"Aalekh", {79, 119, 105}, "ज़ु", false},
    {"Shree1SilverComm", {73, 105, 93, 97}, "ख़बर", true},
    {"Shree1SilverComm", {79, 119, 105}, "ज़ु", false},
    // MG Shree: the newspaper layout's nukta 184 after the letter (and the spacing glyph 85 after र); U 228.
    {"mgshree", {185, 184, 213, 218, 85}, "ख़बर", true},
    {"mgshree", {193, 228, 184}, "ज़ु", false},
    // SD-TTSurekh: the nukta 184 (with its tail 254) after ख (82 and its tail 243); U 217.
    {"isfocsd", {82, 243, 184, 254, 179, 204, 110, 247}, "ख़बर", true},
    {"isfocsd", {139, 204, 217, 184}, "ज़ु", false},
    // Shivaji01: the nukta "," after the letter (ja, = ज़), ख़ and फ़ glyphs of their own (211, 212).
    {"shivaji", {106, 97, 44, 36, 114}, "ज़रूर", true},
    {"shivaji", {106, 97, 117, 44}, "ज़ु", false},
    {"shivaji", {212, 97, 121, 97, 100, 97}, "फ़ायदा", true},
    // DV-TT: ड़ a glyph of its own (99), whose nukta stays on it after a sign; य़ as य (170 201) and the nukta 195.
    {"isfoc", {123, 201, 228, 99}, "पेड़", true},
    {"isfoc", {170, 201, 195, 189}, "य़ह", true},
    {"dvw", {123, 201, 228, 99}, "पेड़", true},
    // milan: the nukta between the body and the hook of क (k¥:).
    {"milan", {107, 165, 58, 108, 109, 59}, "क़लम", true},
    // Faces without a nukta glyph: Manjusha's क़ (130 129), फ़ (215 129), ख़ (247 114); MARmith0's ख़ (220 116).
    {"kesari", {130, 129, 93, 104}, "क़लम", true},
    {"kesari", {215, 129, 114, 105, 100, 114}, "फ़ायदा", true},
    {"kesari", {247, 114, 98, 121}, "ख़बर", true},
    {"mithi", {220, 116, 98, 116, 102}, "ख़बर", true},
};

const Family* FamilyOf(const std::string& key) {
  for (const Family& f : Families()) {
    if (f.key == key) return &f;
  }
  return nullptr;
}

TEST(TypedNukta, ReadsWhereTypistsPutItAndIsWrittenAfterItsLetter) {
  TableCopy t;
  if (!IsciiRoutesBuilt(t)) GTEST_SKIP() << "the ISCII routes of the engine are not built";
  for (const TypedNukta& c : kTypedNukta) {
    const Family* f = FamilyOf(c.key);
    ASSERT_NE(f, nullptr) << c.key;
    std::string typed;
    for (int v : c.typed) typed.push_back(static_cast<char>(v));
    EXPECT_EQ(isciiToUtf8(t.Must(typed, f->code, kIscii)), c.text) << c.key << " reads " << Show(typed);
    if (c.written) {
      EXPECT_EQ(Show(t.Must(utf8ToIscii(c.text), kIscii, f->code)), Show(typed)) << c.key << " writes " << c.text;
    }
  }
}

// How many of a face's typed lines (its typed words above, one line each, and all of them on one line) come back
// byte for byte after reading them and writing the text back: printed for each face; the lines typed the way
// the writer writes come back whole.
TEST(TypedNukta, TypedLinesComeBackByteForByte) {
  TableCopy t;
  if (!IsciiRoutesBuilt(t)) GTEST_SKIP() << "the ISCII routes of the engine are not built";
  std::map<std::string, std::vector<const TypedNukta*>> byFace;
  for (const TypedNukta& c : kTypedNukta) byFace[c.key].push_back(&c);
  for (const auto& [key, cases] : byFace) {
    const Family* f = FamilyOf(key);
    ASSERT_NE(f, nullptr) << key;
    std::vector<std::pair<std::string, bool>> lines;  // the line, and whether it is typed as the writer writes
    std::string all;
    bool allWritten = true;
    for (const TypedNukta* c : cases) {
      std::string typed;
      for (int v : c->typed) typed.push_back(static_cast<char>(v));
      lines.emplace_back(typed, c->written);
      all += (all.empty() ? "" : " ") + typed;
      allWritten = allWritten && c->written;
    }
    lines.emplace_back(all, allWritten);
    int same = 0, sameWritten = 0, written = 0;
    for (const auto& [line, asWritten] : lines) {
      const std::string back = t.Must(t.Must(line, f->code, kIscii), kIscii, f->code);
      same += back == line;
      if (asWritten) {
        ++written;
        sameWritten += back == line;
        EXPECT_EQ(Show(back), Show(line)) << key;
      }
    }
    std::printf("%s: %d of %d lines typed as its writer writes back byte for byte (%.0f%%); %d of %zu of all its "
                "typed lines (the others put the nukta after the vowel sign)\n",
                key.c_str(), sameWritten, written, 100.0 * sameWritten / std::max(written, 1), same, lines.size());
  }
}

// The hub's ख़ and half ख़् in one glyph (152, 153; a font reader gives them, ISCII does not) are written as typists
// type them: the letter, then the nukta after it. Written with the hub's order, nukta first, the nukta went to the
// letter before and the half ख lost it.
TEST(TypedNukta, HubKhaWithNuktaInOneGlyphIsWrittenWithItsNukta) {
  TableCopy t;
  if (!IsciiRoutesBuilt(t)) GTEST_SKIP() << "the ISCII routes of the engine are not built";
  struct Case {
    const char* key;
    std::vector<int> sl30, typed;
    const char* text;
  };
  const std::vector<Case> cases = {
      // ख़्वाब (half ख़, व, the AA sign, ब) and नख़ (न, ख़)
      {"krutien", {153, 100, 109, 93}, {91, 43, 111, 107, 99}, "ख़्वाब"},
      {"kruti", {153, 100, 109, 93}, {91, 43, 111, 107, 99}, "ख़्वाब"},
      {"kalakar", {153, 100, 109, 93}, {91, 43, 111, 107, 99}, "ख़्वाब"},
      {"krutien", {90, 152}, {117, 91, 107, 43}, "नख़"},
      {"indica", {153, 100, 109, 93}, {129, 184, 223, 230, 213}, "ख़्वाब"},
      {"indica", {90, 152}, {217, 185, 184}, "नख़"},
      {"jagran", {153, 100, 109, 93}, {119, 184, 223, 230, 213}, "ख़्वाब"},
      {"au", {153, 100, 109, 93}, {129, 184, 223, 230, 213}, "ख़्वाब"},
      {"mahatimes", {90, 152}, {217, 185, 184}, "नख़"},
      {"mgshree", {153, 100, 109, 93}, {129, 184, 223, 230, 213}, "ख़्वाब"},
      {"uni", {153, 100, 109, 93}, {129, 36, 223, 230, 213}, "ख़्वाब"},
  };
  for (const Case& c : cases) {
    const Family* f = FamilyOf(c.key);
    ASSERT_NE(f, nullptr) << c.key;
    std::string sl30, typed;
    for (int b : c.sl30) sl30.push_back(static_cast<char>(b));
    for (int b : c.typed) typed.push_back(static_cast<char>(b));
    const std::string font = t.Must(sl30, kSl30, f->code);
    EXPECT_EQ(Show(font), Show(typed)) << c.key << " " << c.text;
    EXPECT_EQ(isciiToUtf8(t.Must(font, f->code, kIscii)), c.text) << c.key << " " << Show(font);
  }
}

}  // namespace
}  // namespace fonts_test

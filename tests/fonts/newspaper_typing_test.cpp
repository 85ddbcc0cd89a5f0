// The newspaper layout (Chanakya, Jagran and the faces that share it) as its typists type it: each convention with a
// typed example, read and written; lines typed by hand in the faces (tests/fonts/typed), measured as documents are;
// and the words with a nukta, which come back from every face of the layout.
#include <gtest/gtest.h>

#include <cstdio>
#include <utility>

#include "fonts_fixture.h"
#include "iscii_unicode.h"
#include "typed_lines.h"

namespace fonts_test {
namespace {

using karvelo::testsupport::isciiToUtf8;
using karvelo::testsupport::utf8ToIscii;

const Family& FamilyOf(const std::string& key) {
  for (const Family& f : Families()) {
    if (key == f.key) return f;
  }
  ADD_FAILURE() << key << " is no family";
  return Families().front();
}

struct Convention {
  const char* what;
  const char* key;
  const char* text;
  std::vector<int> typed;
  bool written = true;  // false: typed that way too, and read, but the writer uses the other spelling
};

const std::vector<Convention> kConventions = {
    {"85 after र", "indica", "भारत", {214, 230, 218, 85, 204}},
    {"85 after र", "jagran", "भारत", {214, 230, 218, 85, 204}},
    {"85 after ह, before the signs above it", "indica", "है", {227, 85, 241}},
    {"85 after ह, behind the sign under it", "jagran", "हुआ", {227, 228, 85, 165, 230}},
    {"85 after ह and after र in one word", "jagran", "रहा", {218, 85, 227, 85, 230}},
    {"the O glyph, not the bar and the E sign", "indica", "को", {183, 164, 244}},
    {"the O glyph with the anusvara", "jagran", "हों", {227, 85, 244, 162}},
    {"the AU glyph", "indica", "कौन", {183, 164, 245, 217}},
    {"the AU glyph after the vowel अ", "jagran", "और", {165, 245, 218, 85}},
    {"श as its half form and the bar", "indica", "शर्मा", {224, 230, 215, 230, 252}},
    {"श with a sign after the bar", "jagran", "देश", {206, 240, 224, 230}},
    {"the full ल 220 and द 206", "indica", "दिल", {231, 206, 220}},
    {"the full ल in a real paragraph", "jagran", "मंगल ग्रह", {215, 162, 187, 220, 32, 187, 253, 227, 85}},
    {"ल्ल as ल् and ल", "jagran", "दिल्ली", {231, 206, 203, 220, 232}},
    {"the E sign between क and its spacer (Chanakya)", "indica", "के", {183, 240, 164}},
    {"the E sign after UUU (Jagran)", "jagran", "के", {183, 85, 85, 85, 240}},
    {"the nukta right after its letter", "indica", "ख़ुशी", {185, 184, 228, 224, 230, 232}},
    {"the nukta right after its letter", "jagran", "ज़रूर", {193, 184, 77, 164, 218, 85}},
    {"the nukta before the letter's spacer", "indica", "फ़िल्म", {231, 200, 184, 164, 203, 215}},
    {"the nukta of ड़", "jagran", "पढ़ना", {194, 201, 184, 217, 230}},
    {"the nukta before the three spacing glyphs of क", "jagran", "क़लम", {183, 184, 85, 85, 85, 220, 215}},
    {"Chanakya's digits on 118-126 and 174", "indica", "2014", {119, 174, 118, 121}},
    {"Chanakya's digit 9", "indica", "1989", {118, 126, 125, 126}},
    {"Chanakya's Devanagari digit shapes still read", "indica", "2024", {50, 48, 50, 52}, false},
    {"Jagran's digits stay on the ASCII codes", "jagran", "2014", {50, 48, 49, 52}},
    {"Jagran's zero glyph 174 reads as 0", "jagran", "2010", {50, 174, 49, 174}, false},
    {"Chanakya's half ख at 129 (119 is a digit)", "indica", "मुख्य", {215, 228, 129, 216}},
    {"the spacing glyphs typed after a letter are read as nothing", "jagran", "कर", {183, 85, 85, 85, 218, 85}},
};

// Each typed example reads as its text and, where it is the spelling typists use, that text is written as typed.
void CheckConventions(const std::vector<Convention>& conventions) {
  TableCopy t;
  for (const Convention& c : conventions) {
    const Family& f = FamilyOf(c.key);
    std::string typed;
    for (int b : c.typed) typed.push_back(static_cast<char>(b));
    EXPECT_EQ(isciiToUtf8(t.Must(typed, f.code, kIscii)), c.text) << c.key << ", " << c.what << ": reads " << Show(typed);
    if (c.written) {
      EXPECT_EQ(Show(t.Must(utf8ToIscii(c.text), kIscii, f.code)), Show(typed)) << c.key << ", " << c.what;
    }
  }
}

TEST(NewspaperTyping, EachConventionReadsAndIsWrittenAsTyped) {
  CheckConventions(kConventions);
}

// The lines typed by hand in Chanakya and Jagran (tests/fonts/typed/KEY.txt, authored from the public maps of the
// layout and the conventions above; no document of either newspaper), and the Chanakya lines in the glyphs of the
// other faces of the layout (AU, Maharashtra Times and MG Shree, UNI): every line reads as its text, and at least
// nine lines in ten come back byte for byte when that text is written into the face.
TEST(NewspaperTyping, TypedLinesComeBackByteForByte) {
  TableCopy t;
  const std::pair<const char*, const char*> faces[] = {{"indica", "indica"}, {"jagran", "jagran"},
                                                       {"au", "au"},         {"mahatimes", "mahatimes"},
                                                       {"mgshree", "mahatimes"}, {"uni", "uni"}};
  for (const auto& [key, file] : faces) {
    const std::vector<TypedLine> lines = ReadTypedLines(file);
    ASSERT_FALSE(lines.empty()) << "no typed lines in " << file << ".txt";
    const LineMeasure m = MeasureTypedLines(t, FamilyOf(key), lines);
    std::printf("%s: %zu typed lines, %zu read right, %zu (%.0f%%) written back byte for byte\n", key, m.lines,
                m.readRight, m.cameBack, m.PercentBack());
    for (const std::string& miss : m.misses) std::printf("  %s\n", miss.c_str());
    EXPECT_EQ(m.readRight, m.lines) << key;
    EXPECT_GE(m.PercentBack(), 90.0) << key;
  }
}

// Where the other faces of the layout part from Chanakya: each difference with a typed example, read and written.
// (What they share with it, 85 after र and ह, the O and AU glyphs, श as 224 230, ल 220, द 206, the nukta after its
// letter, the typed lines above hold.)
const std::vector<Convention> kFaceDifferences = {
    // the digits: Chanakya types them on 118-126 and 174, the Jagran variant's faces on the ASCII codes
    {"the digits on the ASCII codes", "au", "2014", {50, 48, 49, 52}},
    {"the digits on the ASCII codes", "mahatimes", "2014", {50, 48, 49, 52}},
    {"the digits on the ASCII codes", "mgshree", "1989", {49, 57, 56, 57}},
    {"the digits on the ASCII codes", "uni", "15", {49, 53}},
    // 118-125 are half forms there; the forms at 128-158 are the ones written, as in Chanakya
    {"the half ख at 129 (as Chanakya)", "au", "मुख्य", {215, 228, 129, 216}},
    {"the Jagran variant's half ख at 119 still reads", "mahatimes", "मुख्य", {215, 228, 119, 216}, false},
    {"the Jagran variant's half म at 123 still reads", "au", "सम्मान", {226, 123, 215, 230, 217}, false},
    {"the half म at 144 (as Chanakya)", "uni", "सम्मान", {226, 144, 215, 230, 217}},
    // the faces' own conjunct glyphs and signs
    {"श्र as the half form 159 and the bar", "au", "श्रम", {159, 230, 215}},
    {"श्र as its own glyph 111", "mahatimes", "श्रम", {111, 215}},
    {"श्र as its own glyph 111", "mgshree", "श्रम", {111, 215}},
    {"the E sign 212 (240 is न्न्)", "uni", "देश", {206, 212, 224, 230}},
    {"the E sign 212 between क and its spacer", "uni", "के", {183, 212, 164}},
    {"the nukta \"$\" right after its letter", "uni", "ज़रूर", {193, 36, 77, 218, 85}},
    {"the nukta 184 right after its letter", "au", "ज़रूर", {193, 184, 77, 218, 85}},
    {"the nukta 184 before the letter's spacer", "mahatimes", "फ़िल्म", {231, 200, 184, 164, 203, 215}},
    {"ई as 168 (the layout's i with anusvara glyph)", "uni", "नई", {217, 168}},
    {"ईं as 168 and the anusvara", "uni", "आईं", {165, 230, 168, 162}},
    {"the i with anusvara as the i and the anusvara after the letter", "uni", "हिंदी", {231, 227, 85, 162, 206, 232}},
    {"the rakar 65 (253 is the bar with the rakar)", "uni", "प्रधान", {194, 65, 207, 230, 217}},
    {"the rakar 253", "mgshree", "प्रधान", {194, 253, 207, 230, 217}},
};

TEST(NewspaperTyping, EachFaceDiffersFromChanakyaWhereItsGlyphsDo) {
  CheckConventions(kFaceDifferences);
}

// "%" in the hub's text (a font reader gives it there; ISCII text keeps it in an English run) is the layout's glyph
// 39, 37 being त्न: the writers put it on 37, and it read back as त्न.
TEST(NewspaperTyping, PercentIsTheLayoutsGlyph) {
  TableCopy t;
  for (const char* key : {"au", "mahatimes", "mgshree", "uni"}) {
    const Family& f = FamilyOf(key);
    const std::string font = t.Must(std::string("\x5A\x25"), kSl30, f.code);  // न%
    EXPECT_EQ(Show(font), Show(std::string("\xD9\x27"))) << key;
    EXPECT_EQ(isciiToUtf8(t.Must(font, f.code, kIscii)), "न%") << key;
  }
}

// The Measure counts a line that does not come back, and one that reads wrong.
TEST(NewspaperTyping, MeasureCountsWhatDoesNotComeBack) {
  TableCopy t;
  const std::vector<TypedLine> lines = {
      {"भारत", std::string("\xD6\xE6\xDA\x55\xCC")},  // as typed
      {"भारत", std::string("\xD6\xE6\xDA\xCC")},      // without the 85 after र: reads right, written otherwise
      {"भारत", std::string("\xD6\xE6\xDA\x55")},      // a letter short: reads wrong
  };
  const LineMeasure m = MeasureTypedLines(t, FamilyOf("jagran"), lines);
  EXPECT_EQ(m.lines, 3u);
  EXPECT_EQ(m.readRight, 2u);
  EXPECT_EQ(m.cameBack, 1u);
  EXPECT_EQ(m.misses.size(), 3u);
}

// ISCII words with a nukta come back unchanged from every face of the newspaper layout.
TEST(NewspaperTyping, NuktaWordsComeBackFromEachFace) {
  TableCopy t;
  for (const char* key : {"indica", "jagran", "au", "mahatimes", "mgshree", "uni"}) {
    const Family& f = FamilyOf(key);
    for (const char* word : {"ख़ुशी", "ज़रूर", "फ़िल्म", "पढ़ना", "ज़िंदगी", "क़ानून", "ग़लत", "सड़क"}) {
      const std::string font = t.Must(utf8ToIscii(word), kIscii, f.code);
      EXPECT_EQ(isciiToUtf8(t.Must(font, f.code, kIscii)), word) << key << " " << Show(font);
    }
  }
}

}  // namespace
}  // namespace fonts_test

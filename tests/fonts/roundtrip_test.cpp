// Checks that catch wrong table data: text goes from one encoding to another and back unchanged, through the
// built tables and the real engines.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "fonts_fixture.h"
#include "iscii/iscii.h"
#include "iscii_unicode.h"

namespace fonts_test {
namespace {

using karvelo::testsupport::isciiToUtf8;
using karvelo::testsupport::utf8ToIscii;

// Letters (and conjuncts and vowels) of the sl30 map, each with every sign that can follow it; the nukta only on
// the letters that take one. The texts are composed once through suchi, so they stand as the hub writes them.
std::vector<std::string> ComposedSl30Texts(const TableCopy& t) {
  static const std::set<int> kNuktaLetters = {72, 73, 74, 79, 83, 84, 92};
  static const int kSigns[] = {109, 111, 114, 119, 121, 123, 124, 161, 162, 165, 167, 169, 170, 171, 176, 177, 178};
  std::vector<std::string> texts;
  for (const MapRow& row : ReadMap("sl30")) {
    if (row.bytes.size() != 1 || row.bytes[0] < 65) continue;
    if (row.role != "consonant" && row.role != "conjunct" && row.role != "vowel") continue;
    const int c = row.bytes[0];
    if (row.text.find('#') != std::string::npos || c == 152 || c == 153) continue;  // glyph variants
    for (int s : kSigns) {
      std::string t0 = s == 111 ? Bytes({s, c}) : Bytes({c, s});
      texts.push_back(t.Must(t.Must(t0, kSl30, kSuchi), kSuchi, kSl30));
    }
    if (kNuktaLetters.count(c)) texts.push_back(t.Must(t.Must(Bytes({181, c}), kSl30, kSuchi), kSuchi, kSl30));
  }
  return texts;
}

// What a word reads as after a trip through the hubs: the ISCII digits are read back as ASCII digits (the hubs keep
// the digits on their ASCII codes).
std::string Expected(const std::string& word) {
  std::string out;
  for (size_t i = 0; i < word.size(); ++i) {
    // U+0966..U+096F are E0 A5 A6..AF
    if (i + 2 < word.size() && static_cast<unsigned char>(word[i]) == 0xE0 &&
        static_cast<unsigned char>(word[i + 1]) == 0xA5 && static_cast<unsigned char>(word[i + 2]) >= 0xA6 &&
        static_cast<unsigned char>(word[i + 2]) <= 0xAF) {
      out.push_back(static_cast<char>('0' + static_cast<unsigned char>(word[i + 2]) - 0xA6));
      i += 2;
    } else {
      out.push_back(word[i]);
    }
  }
  return out;
}

// Both ISCII directions with their tables (the ISCII tables are built by their own data set).
bool IsciiRoutesBuilt(const TableCopy& t) {
  return t.Convert("\xB3", kIscii, kSl30).has_value() && t.Convert("H", kSl30, kIscii).has_value();
}

// A font text that went through a hub and back is the font text it was: byte for byte, or for a family with fewer
// glyphs than the hubs (where a hub may choose another of the font's spellings of the same text, or set a
// spacing glyph without text on the other side of a sign) the same text read through sl30.
void ExpectSameFontText(const TableCopy& t, const Family& f, const std::string& again, const std::string& font,
                        const std::string& what) {
  if (f.sameTextOnly) {
    EXPECT_EQ(Sl30GlyphText(t.Must(again, f.code, kSl30)), Sl30GlyphText(t.Must(font, f.code, kSl30)))
        << f.key << " " << what << " " << Show(font) << " came back as " << Show(again);
  } else {
    EXPECT_EQ(Show(again), Show(font)) << f.key << " " << what;
  }
}

TEST(HubTables, EverySl30GlyphReadsBackFromSuchi) {
  TableCopy t;
  for (const MapRow& row : ReadMap("sl30")) {
    if (row.bytes.size() != 1 || row.bytes[0] <= 32 || row.text.empty() || row.role == "read") continue;
    const int b = row.bytes[0];
    // Variants of a glyph read back as its usual code (110-112 as 111 ...); 113 needs its letter; 152 and 153
    // are the nukta letter in one glyph, which the hub writes as nukta + letter.
    if (row.text.find('#') != std::string::npos || b == 113 || b == 152 || b == 153) continue;
    // The colon is the visarga only after Devanagari; at the start of a text it is English.
    const std::string text = b == 58 ? Bytes({65, 58}) : Bytes({b});
    const std::string back = t.Must(t.Must(text, kSl30, kSuchi), kSuchi, kSl30);
    EXPECT_EQ(Show(WithoutMarks(back)), Show(text)) << row.text;
  }
}

TEST(HubTables, Sl30ToSuchiAndBackIsTheIdentityOnComposedText) {
  TableCopy t;
  for (const std::string& text : ComposedSl30Texts(t)) {
    EXPECT_EQ(Show(t.Must(t.Must(text, kSl30, kSuchi), kSuchi, kSl30)), Show(text));
  }
}

class FontTables : public ::testing::TestWithParam<Family> {};

// The font sequences that only the font-to-hub rules read (the "read" rows of the family's glyph map) come out in
// sl30 as the text the map gives them.
TEST_P(FontTables, SequencesOfTheRulesReadAsTheirText) {
  const Family f = GetParam();
  TableCopy t;
  for (const MapRow& row : ReadMap(f.key)) {
    // (the pre-base i forms take their anusvara or reph to the letter that follows: the rule tests cover them)
    if (row.role != "read" || row.text.find("\u093f") != std::string::npos) continue;
    std::string text = row.text.substr(0, row.text.find('#'));
    for (size_t p; (p = text.find("\u25cc")) != std::string::npos;) text.erase(p, 3);
    std::string font;
    for (int b : row.bytes) font.push_back(static_cast<char>(b));
    const std::string sl30 = t.Must(font, f.code, kSl30);
    EXPECT_EQ(Sl30GlyphText(sl30), text) << f.key << " " << Show(font) << " -> " << Show(sl30);
  }
}

// The font's canonical text (what the engines write for a composed hub text) goes to each hub and back unchanged.
TEST_P(FontTables, CanonicalTextComesBackThroughBothHubs) {
  const Family f = GetParam();
  TableCopy t;
  for (const std::string& text : ComposedSl30Texts(t)) {
    // dvbw writes the Marathi ल (99) as its usual ल (the rules give it no glyph of its own).
    if (std::string(f.key) == "dvbw" && text.find('\x63') != std::string::npos) continue;
    // dvb has no glyph for द्द: it is spelled द ् द, and the dvb rule that joins द and a rakar into द्र reads
    // द्द्र back as द ् द्र (the same text).
    if (std::string(f.key).starts_with("dvb") && text == Bytes({212, 171})) continue;
    if (CannotHold(f, Sl30GlyphText(text))) continue;
    const std::string font = t.Must(text, kSl30, f.code);
    if (f.sameTextOnly) {
      EXPECT_EQ(Sl30GlyphText(t.Must(font, f.code, kSl30)), Sl30GlyphText(text)) << f.key << " " << Show(font);
    } else {
      EXPECT_EQ(Show(t.Must(font, f.code, kSl30)), Show(text)) << f.key << " font text " << Show(font);
    }
    ExpectSameFontText(t, f, t.Must(t.Must(font, f.code, kSl30), kSl30, f.code), font, "");
    ExpectSameFontText(t, f, t.Must(t.Must(font, f.code, kSuchi), kSuchi, f.code), font, "");
  }
}

// Real words go from ISCII into the font and back unchanged.
TEST_P(FontTables, WordsComeBackFromTheFont) {
  const Family f = GetParam();
  TableCopy t;
  if (!IsciiRoutesBuilt(t)) GTEST_SKIP() << "the ISCII routes of the engine are not built";
  for (const std::string& word : Words()) {
    if (CannotHold(f, word)) continue;
    const std::string iscii = utf8ToIscii(word);
    const std::string font = t.Must(iscii, kIscii, f.code);
    const std::string back = t.Must(font, f.code, kIscii);
    EXPECT_EQ(isciiToUtf8(back), Expected(word)) << f.key << " " << Show(font);
    // and the font's text of the word is canonical (for a family with fewer glyphs than the hubs, a hub may
    // choose another of the font's spellings of the same text, such as the i with anusvara in one glyph or two)
    const std::string viaSuchi = t.Must(t.Must(font, f.code, kSuchi), kSuchi, f.code);
    if (f.sameTextOnly) {
      EXPECT_EQ(isciiToUtf8(t.Must(viaSuchi, f.code, kIscii)), Expected(word)) << f.key << " " << Show(viaSuchi);
    } else {
      EXPECT_EQ(Show(viaSuchi), Show(font)) << f.key << " " << word;
    }
    ExpectSameFontText(t, f, t.Must(t.Must(font, f.code, kSl30), kSl30, f.code), font, word);
  }
}

// Real words, made sl30 by the engine's own ISCII converter: composed through suchi they stay as they are, and every
// font writes them so that they read back to the same sl30 text through both hubs.
TEST_P(FontTables, WordsComeBackAsSl30) {
  const Family f = GetParam();
  TableCopy t;
  for (const std::string& word : Words()) {
    if (CannotHold(f, word)) continue;
    std::string iscii = utf8ToIscii(word), sl30;
    glyphrecoder::IsciiToSl30(iscii, sl30);
    const std::string composed = t.Must(t.Must(sl30, kSl30, kSuchi), kSuchi, kSl30);
    EXPECT_EQ(Show(t.Must(t.Must(composed, kSl30, kSuchi), kSuchi, kSl30)), Show(composed)) << word;
    if (std::string(f.key) == "dvbw" && composed.find('\x63') != std::string::npos) continue;
    const std::string font = t.Must(composed, kSl30, f.code);
    const std::string back = t.Must(font, f.code, kSl30);
    // The dvb faces have one glyph where sl30 has two widths, and no single glyph for a few conjuncts that sl30
    // has: for them the same text comes back, not always the same sl30 glyphs.
    if (SameTextOnly(f)) {
      EXPECT_EQ(Sl30GlyphText(back), Sl30GlyphText(composed)) << f.key << " " << word << " " << Show(font);
    } else {
      EXPECT_EQ(Show(back), Show(composed)) << f.key << " " << word << " " << Show(font);
    }
    ExpectSameFontText(t, f, t.Must(t.Must(font, f.code, kSuchi), kSuchi, f.code), font, word);
  }
}

// The same with the Marathi setting (the installed one), where ल takes its Marathi shape in every hub text.
TEST_P(FontTables, WordsComeBackAsSl30InMarathiText) {
  const Family f = GetParam();
  TableCopy t(1);
  for (const std::string& word : Words()) {
    if (CannotHold(f, word)) continue;
    std::string iscii = utf8ToIscii(word), sl30;
    glyphrecoder::IsciiToSl30(iscii, sl30);
    const std::string composed = t.Must(t.Must(sl30, kSl30, kSuchi), kSuchi, kSl30);
    const std::string font = t.Must(composed, kSl30, f.code);
    EXPECT_EQ(Sl30GlyphText(t.Must(font, f.code, kSl30)), Sl30GlyphText(composed)) << f.key << " " << word;
    // A font without a glyph of its own for a conjunct of ल spells it, and the Marathi setting then turns its
    // second ल into the Marathi shape: from the second round on the font text stays as it is.
    const std::string again = t.Must(t.Must(font, f.code, kSuchi), kSuchi, f.code);
    ExpectSameFontText(t, f, t.Must(t.Must(again, f.code, kSuchi), kSuchi, f.code), again, word);
  }
}

INSTANTIATE_TEST_SUITE_P(Families, FontTables, ::testing::ValuesIn(Families()),
                         [](const auto& info) { return std::string(info.param.key); });

// Every text converts between each pair of these families and into each hub, and reads back as the word.
TEST(FontPairs, WordsConvertBetweenEveryPairAndIntoEachHub) {
  TableCopy t;
  if (!IsciiRoutesBuilt(t)) GTEST_SKIP() << "the ISCII routes of the engine are not built";
  const std::vector<std::string> words = Words();
  for (const Family& a : Families()) {
    for (size_t w = 0; w < words.size(); ++w) {
      if (CannotHold(a, words[w])) continue;
      const std::string fontA = t.Must(utf8ToIscii(words[w]), kIscii, a.code);
      for (int32_t hub : {kSl30, kSuchi}) {
        EXPECT_EQ(isciiToUtf8(t.Must(t.Must(fontA, a.code, hub), hub, kIscii)), Expected(words[w]))
            << a.key << " -> " << hub;
      }
      for (const Family& b : Families()) {
        if (CannotHold(b, words[w])) continue;
        const std::string fontB = t.Must(fontA, a.code, b.code);
        EXPECT_EQ(isciiToUtf8(t.Must(fontB, b.code, kIscii)), Expected(words[w])) << a.key << " -> " << b.key;
      }
    }
  }
}

// The same pairs on every composed hub text, one test for each family the text starts in.
class FontPairsFrom : public ::testing::TestWithParam<Family> {};

TEST_P(FontPairsFrom, ComposedTextConvertsToEveryFamily) {
  TableCopy t;
  const std::vector<std::string> texts = ComposedSl30Texts(t);
  const Family a = GetParam();
  for (const Family& b : Families()) {
    for (const std::string& text : texts) {
      if (text.find('\x63') != std::string::npos) continue;  // the Marathi ल, which dvbw folds
      if (CannotHold(a, Sl30GlyphText(text)) || CannotHold(b, Sl30GlyphText(text))) continue;
      const std::string fontB = t.Must(t.Must(text, kSl30, a.code), a.code, b.code);
      const std::string back = t.Must(fontB, b.code, kSl30);
      // Through a dvb face the same text comes back, not always the same sl30 glyphs (द्द्र is spelled द ् द्र).
      if (SameTextOnly(a) || SameTextOnly(b)) {
        EXPECT_EQ(Sl30GlyphText(back), Sl30GlyphText(text)) << a.key << " -> " << b.key << " " << Show(text);
      } else {
        EXPECT_EQ(Show(back), Show(text)) << a.key << " -> " << b.key;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Families, FontPairsFrom, ::testing::ValuesIn(Families()),
                         [](const auto& info) { return std::string(info.param.key); });

// Any byte string converts without a fault in either direction (the sanitizer build reads every index).
TEST(FontTables, ArbitraryBytesConvertInBothDirections) {
  TableCopy t;
  std::mt19937 random(20240601);
  std::uniform_int_distribution<int> byte(1, 255), length(1, 120);
  for (const Family& f : Families()) {
    for (int k = 0; k < 150; ++k) {
      std::string text;
      for (int n = length(random); n > 0; --n) text.push_back(static_cast<char>(byte(random)));
      for (auto [from, to] : {std::pair{f.code, kSuchi}, {f.code, kSl30}, {kSuchi, f.code}, {kSl30, f.code}}) {
        EXPECT_TRUE(t.Convert(text, from, to).has_value()) << f.key << " " << from << " -> " << to << Show(text);
      }
    }
  }
}

}  // namespace
}  // namespace fonts_test

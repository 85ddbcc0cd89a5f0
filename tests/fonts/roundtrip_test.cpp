// Checks that catch wrong table data: text goes from one encoding to another and back unchanged, through the
// built tables and the real engines.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "fonts_fixture.h"
#include "iscii/iscii.h"
#include "iscii_unicode.h"
#include "tally.h"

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

// Families whose words come back as the same text in other sl30 glyphs: akruti reads its glyphs of the stem with a
// sign as the second stem 251 and the sign, after which the hub converter does not join a pre-base i with the
// anusvara behind the letter into one sl30 glyph (प्रिं comes back as ि प्र ं); aps writes both II forms of the hub
// (227 and 195, the one after क) as one glyph, so की comes back with the other II of sl30.
bool ComesBackInOtherSl30Glyphs(const std::string& key) { return key == "akruti" || key == "aps"; }

// Families whose fonts have one glyph where sl30 has several widths or forms (the II after क, the half श्र्): the
// same text comes back through them, not always the same sl30 glyphs.
bool TextNotGlyphs(const std::string& key) {
  return key.starts_with("dvb") || key == "au" || key == "apsmono" || key == "millenium" || key == "akrutipub" ||
         key == "akrutimono" || key == "akrutifree" || key == "shreelipi10_bhiwandi" || key == "akshar";
}

// au writes ॠ with the vocalic R sign as its ॠ: its rules read that pair of sl30 as ॠ.
bool TakesRrWithSignAsRr(const std::string& key, const std::string& text) {
  return key == "au" && text == Bytes({71, 165, 36});
}

// The sl30-to-au rules write sl30 196 109 (ञ, the half form and the AA bar) as au 64, which the AU layout and the au
// reader (a plain table lookup) take as ञ्च: ञ that reaches au in that spelling comes back as ञ्च. uni and mgshree
// read their ज्ञ (the half ज्ञ् and the stem) as ज् ञ् and the bar, so their ज्ञ meets that rule on its way into au.
// The text of an sl30 string glyph by glyph (a half form before the AA bar kept as it is): what another family's
// reader makes of a word (ज्ञ from uni as ज् ञ् and the bar, श्र from uni as श्र् and the bar) may hold a text that
// a family cannot hold (Kruti Dev has no ञ्, and kruti and kalakar read the rakar and halant as the caret rakar).
bool CannotHoldSl30(const Family& f, const std::string& sl30) {
  if (f.cannotHold.empty()) return false;
  std::string text;
  for (char c : sl30) text += Sl30GlyphText(std::string(1, c));
  return CannotHold(f, text);
}
bool HoldsNyaAsHalfAndBar(const std::string& sl30) { return sl30.find("\xC4\x6D") != std::string::npos; }

// milan types the nukta after its letter, and a letter with a stem is its half form and the stem: its reader sets
// the nukta before the stem (ज़ is sl30 193 182 109). The DV-TT writers (isfoc, isfocdvmar, dvw) and the akruti
// writer put a nukta that stands between a half form and the bar after the bar, where their readers give it to the
// next letter or drop it.
bool MovesNuktaBeforeTheBar(const std::string& key, const std::string& sl30) {
  return (key == "isfoc" || key == "isfocdvmar" || key == "dvw" || key == "akruti") &&
         (sl30.find("\xB6\x6D") != std::string::npos || sl30.find("\xB5\x6D") != std::string::npos);
}

// uni reads its श्र (the half श्र् and the stem) as sl30's half श्र् and the AA bar (251 109), which the hub's
// composing pass does not join into श्र (108); Kruti Dev has no half श्र् and writes it as श्र and the halant, so
// that its stem then reads as a sign AA: श्र्ा. kautilya and webdunia take the Kruti Dev rows and do the same.
bool SplitsShraBeforeTheBar(const std::string& key, const std::string& sl30) {
  // (Krishna and Manjusha have no half श्र् either)
  return (key == "krutien" || key == "dunia" || key == "kesari" || key == "kautilya" || key == "webdunia") &&
         sl30.find("\xFB\x6D") != std::string::npos;
}

// akrutimono reads its pre-base i as the sl30 i before र (110, suchi 249). The suchi-to-akrutifreebi and
// suchi-to-akrutioffice2 rules fold that i with an anusvara behind its letter into their glyph 235, and their readers
// give the anusvara back only after the letters of their release set (the र forms and a few conjuncts): before any
// other letter (हिंदी, प्रिंटर) the anusvara comes back after the next letter that set holds.
bool MovesAnusvaraOfIBeforeR(const std::string& from, const std::string& to, const std::string& word) {
  return from == "akrutimono" && (to == "akrutifreebi" || to == "akrutioffice2") &&
         word.find("\u093f\u0902") != std::string::npos;
}

// shreelipi10_bhiwandi reads its i with an anusvara typed after the next letter as the sl30 i with anusvara (113)
// only around the letters of its reading rules' own set; around the others the same text comes back as the i, the
// letter and the anusvara, which these glyph-text checks tell apart.
bool SplitsIWithAnusvara(const std::string& key, const std::string& sl30) {
  return key == "shreelipi10_bhiwandi" && sl30.find('\x71') != std::string::npos;
}

// A vowel letter with a sign on it (अ ए ऋ ... and a vowel sign). The sl30-group layouts write अ and ए as parts
// that a sign completes (अ + ा is आ, ए + े is ऐ), so there such a text reads as another vowel; no word holds it.
bool VowelWithSign(const std::string& sl30) {
  const auto c0 = static_cast<unsigned char>(sl30.empty() ? 0 : sl30[0]);
  const auto c1 = static_cast<unsigned char>(sl30.size() < 2 ? 0 : sl30[1]);
  return c0 >= 65 && c0 <= 71 && c1 >= 109;
}

// The text of an sl30 string: its ISCII text where the ISCII routes are built, else its glyphs' text. sl30 has more
// than one spelling of some texts (the reph before or after a sign II, the i with anusvara or the i and a later
// anusvara); the fonts of the sl30 group give the same text back, not always in the same spelling.
std::string ReadText(const TableCopy& t, const std::string& sl30) {
  if (!IsciiRoutesBuilt(t)) return Sl30GlyphText(sl30);
  return isciiToUtf8(t.Must(sl30, kSl30, kIscii));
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
  Tally tally;
  for (const MapRow& row : ReadMap("sl30")) {
    if (row.bytes.size() != 1 || row.bytes[0] <= 32 || row.text.empty() || row.role == "read") continue;
    const int b = row.bytes[0];
    const std::string item = Show(Bytes({b}));
    // Variants of a glyph read back as its usual code (110-112 as 111 ...); 113 needs its letter; 152 and 153
    // are the nukta letter in one glyph, which the hub writes as nukta + letter.
    if (tally.Skip(row.text.find('#') != std::string::npos, "sl30", "a variant of a glyph", item)) continue;
    if (tally.Skip(b == 113, "sl30", "the i with anusvara needs its letter", item)) continue;
    if (tally.Skip(b == 152 || b == 153, "sl30", "a nukta letter in one glyph", item)) continue;
    tally.Check();
    // The colon is the visarga only after Devanagari; at the start of a text it is English.
    const std::string text = b == 58 ? Bytes({65, 58}) : Bytes({b});
    const std::string back = t.Must(t.Must(text, kSl30, kSuchi), kSuchi, kSl30);
    EXPECT_EQ(Show(WithoutMarks(back)), Show(text)) << row.text;
  }
  tally.Verify();
}

TEST(HubTables, Sl30ToSuchiAndBackIsTheIdentityOnComposedText) {
  TableCopy t;
  Tally tally;
  for (const std::string& text : ComposedSl30Texts(t)) {
    tally.Check();
    EXPECT_EQ(Show(t.Must(t.Must(text, kSl30, kSuchi), kSuchi, kSl30)), Show(text));
  }
  tally.Verify();
}

class FontTables : public ::testing::TestWithParam<Family> {};

// The font sequences that only the font-to-hub rules read (the "read" rows of the family's glyph map) come out in
// sl30 as the text the map gives them.
TEST_P(FontTables, SequencesOfTheRulesReadAsTheirText) {
  const Family f = GetParam();
  TableCopy t;
  Tally tally(f.key, ConcernsFamily(f.key, InSl30Group(f)));
  for (const MapRow& row : ReadMap(f.key)) {
    if (row.role != "read") continue;
    std::string font;
    for (int b : row.bytes) font.push_back(static_cast<char>(b));
    // (the pre-base i forms take their anusvara or reph to the letter that follows: the rule tests cover them)
    if (tally.Skip(row.text.find("\u093f") != std::string::npos, f.key, "a pre-base i form", Show(font))) continue;
    tally.Check();
    std::string text = row.text.substr(0, row.text.find('#'));
    for (size_t p; (p = text.find("\u25cc")) != std::string::npos;) text.erase(p, 3);
    const std::string sl30 = t.Must(font, f.code, kSl30);
    EXPECT_EQ(Sl30GlyphText(sl30), text) << f.key << " " << Show(font) << " -> " << Show(sl30);
  }
  tally.Verify();
}

// The font's canonical text (what the engines write for a composed hub text) goes to each hub and back unchanged.
TEST_P(FontTables, CanonicalTextComesBackThroughBothHubs) {
  const Family f = GetParam();
  TableCopy t;
  Tally tally(f.key, ConcernsFamily(f.key, InSl30Group(f)));
  const std::string key = f.key;
  for (const std::string& text : ComposedSl30Texts(t)) {
    const std::string item = Show(text);
    // (recorded first, so that every family of the group lists the same texts; let pass after the conversion)
    const bool vowelWithSign =
        tally.Skip(InSl30Group(f) && VowelWithSign(text), "sl30 group", "a vowel with a sign", item);
    // dvbw writes the Marathi ल (99) as its usual ल (the rules give it no glyph of its own).
    if (tally.Skip(key == "dvbw" && text.find('\x63') != std::string::npos, key, "folds the Marathi la", item)) continue;
    // dvb has no glyph for द्द: it is spelled द ् द, and the dvb rule that joins द and a rakar into द्र reads
    // द्द्र back as द ् द्र (the same text).
    if (tally.Skip(key.starts_with("dvb") && text == Bytes({212, 171}), key, "spells dda", item)) continue;
    if (tally.Skip(TakesRrWithSignAsRr(key, text), key, "takes the vocalic R with its sign as RR", item)) continue;
    // The akruti fonts write क्क्र as क् and क्र; read back it is the same text in other sl30 glyphs, which the
    // KA + rakar rule then writes as the font's क्र.
    if (tally.Skip(key.starts_with("akruti") && text == Bytes({184, 36, 171}), key, "spells kkra", item)) continue;
    if (tally.Skip(CannotHold(f, Sl30GlyphText(text)), key, "cannot hold", item)) continue;
    const std::string font = t.Must(text, kSl30, f.code);
    if (InSl30Group(f)) {
      // the same text, and the same again after a round through each hub
      if (tally.Skip(!Sl30ReadsBack(f, text), key, "does not read back", item) || vowelWithSign) continue;
      tally.Check();
      const std::string read = ReadText(t, t.Must(font, f.code, kSl30));
      EXPECT_EQ(read, ReadText(t, text)) << f.key << " " << Show(font);
      for (int32_t hub : {kSl30, kSuchi}) {
        const std::string again = t.Must(t.Must(font, f.code, hub), hub, f.code);
        EXPECT_EQ(ReadText(t, t.Must(again, f.code, kSl30)), read) << f.key << " " << Show(font) << Show(again);
      }
      continue;
    }
    tally.Check();
    if (TextNotGlyphs(f.key) || f.sameTextOnly) {
      // real DVB-TT text writes ष्ट as ष् and ट, which sl30 reads as two glyphs: the same text comes back
      EXPECT_EQ(Sl30GlyphText(t.Must(font, f.code, kSl30)), Sl30GlyphText(text)) << f.key << " " << Show(font);
    } else {
      EXPECT_EQ(Show(t.Must(font, f.code, kSl30)), Show(text)) << f.key << " font text " << Show(font);
    }
    ExpectSameFontText(t, f, t.Must(t.Must(font, f.code, kSl30), kSl30, f.code), font, "");
    ExpectSameFontText(t, f, t.Must(t.Must(font, f.code, kSuchi), kSuchi, f.code), font, "");
  }
  tally.Verify();
}

// Real words go from ISCII into the font and back unchanged.
TEST_P(FontTables, WordsComeBackFromTheFont) {
  const Family f = GetParam();
  TableCopy t;
  if (!IsciiRoutesBuilt(t)) GTEST_SKIP() << "the ISCII routes of the engine are not built";
  Tally tally(f.key, ConcernsFamily(f.key, InSl30Group(f)));
  for (const std::string& word : Words()) {
    if (tally.Skip(!ReadsBack(f, word), f.key, "does not read back", word)) continue;
    if (tally.Skip(CannotHold(f, word), f.key, "cannot hold", word)) continue;
    tally.Check();
    const std::string iscii = utf8ToIscii(word);
    const std::string font = t.Must(iscii, kIscii, f.code);
    const std::string back = t.Must(font, f.code, kIscii);
    EXPECT_EQ(isciiToUtf8(back), Expected(word)) << f.key << " " << Show(font);
    if (InSl30Group(f)) {
      // and the font's text of the word reads as the word after a round through each hub
      for (int32_t hub : {kSuchi, kSl30}) {
        const std::string again = t.Must(t.Must(font, f.code, hub), hub, f.code);
        EXPECT_EQ(isciiToUtf8(t.Must(again, f.code, kIscii)), Expected(word)) << f.key << " " << Show(again);
      }
      continue;
    }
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
  tally.Verify();
}

// Real words, made sl30 by the engine's own ISCII converter: composed through suchi they stay as they are, and every
// font writes them so that they read back to the same sl30 text through both hubs.
TEST_P(FontTables, WordsComeBackAsSl30) {
  const Family f = GetParam();
  TableCopy t;
  Tally tally(f.key, ConcernsFamily(f.key, InSl30Group(f)));
  for (const std::string& word : Words()) {
    if (tally.Skip(CannotHold(f, word), f.key, "cannot hold", word)) continue;
    std::string iscii = utf8ToIscii(word), sl30;
    glyphrecoder::IsciiToSl30(iscii, sl30);
    const std::string composed = t.Must(t.Must(sl30, kSl30, kSuchi), kSuchi, kSl30);
    EXPECT_EQ(Show(t.Must(t.Must(composed, kSl30, kSuchi), kSuchi, kSl30)), Show(composed)) << word;
    if (tally.Skip(std::string(f.key) == "dvbw" && composed.find('\x63') != std::string::npos, f.key,
                   "folds the Marathi la", word))
      continue;
    if (tally.Skip(!ReadsBack(f, word), f.key, "does not read back", word)) continue;
    if (tally.Skip(SplitsIWithAnusvara(f.key, composed), f.key, "splits the i with anusvara", word)) continue;
    tally.Check();
    const std::string font = t.Must(composed, kSl30, f.code);
    const std::string back = t.Must(font, f.code, kSl30);
    // The dvb faces have one glyph where sl30 has two widths, and no single glyph for a few conjuncts that sl30
    // has: for them the same text comes back, not always the same sl30 glyphs.
    if (InSl30Group(f)) {
      EXPECT_EQ(ReadText(t, back), ReadText(t, composed)) << f.key << " " << word << " " << Show(font);
    } else if (TextNotGlyphs(f.key) || SameTextOnly(f)) {
      EXPECT_EQ(Sl30GlyphText(back), Sl30GlyphText(composed)) << f.key << " " << word << " " << Show(font);
    } else if (ComesBackInOtherSl30Glyphs(f.key)) {
      EXPECT_EQ(t.Must(back, kSl30, kIscii), t.Must(composed, kSl30, kIscii)) << f.key << " " << word;
    } else {
      EXPECT_EQ(Show(back), Show(composed)) << f.key << " " << word << " " << Show(font);
    }
    if (InSl30Group(f)) {
      const std::string again = t.Must(t.Must(font, f.code, kSuchi), kSuchi, f.code);
      EXPECT_EQ(ReadText(t, t.Must(again, f.code, kSl30)), ReadText(t, composed)) << f.key << " " << word;
    } else {
      ExpectSameFontText(t, f, t.Must(t.Must(font, f.code, kSuchi), kSuchi, f.code), font, word);
    }
  }
  tally.Verify();
}

// The same with the Marathi setting (the installed one), where ल takes its Marathi shape in every hub text.
TEST_P(FontTables, WordsComeBackAsSl30InMarathiText) {
  const Family f = GetParam();
  TableCopy t(1);
  Tally tally(f.key, ConcernsFamily(f.key, InSl30Group(f)));
  for (const std::string& word : Words()) {
    if (tally.Skip(CannotHold(f, word), f.key, "cannot hold", word)) continue;
    std::string iscii = utf8ToIscii(word), sl30;
    glyphrecoder::IsciiToSl30(iscii, sl30);
    const std::string composed = t.Must(t.Must(sl30, kSl30, kSuchi), kSuchi, kSl30);
    if (tally.Skip(!ReadsBack(f, word), f.key, "does not read back", word)) continue;
    if (tally.Skip(SplitsIWithAnusvara(f.key, composed), f.key, "splits the i with anusvara", word)) continue;
    tally.Check();
    const std::string font = t.Must(composed, kSl30, f.code);
    if (InSl30Group(f)) {
      EXPECT_EQ(ReadText(t, t.Must(font, f.code, kSl30)), ReadText(t, composed)) << f.key << " " << word;
    } else if (ComesBackInOtherSl30Glyphs(f.key)) {
      EXPECT_EQ(t.Must(t.Must(font, f.code, kSl30), kSl30, kIscii), t.Must(composed, kSl30, kIscii)) << f.key << word;
    } else {
      EXPECT_EQ(Sl30GlyphText(t.Must(font, f.code, kSl30)), Sl30GlyphText(composed)) << f.key << " " << word;
    }
    // A font without a glyph of its own for a conjunct of ल spells it, and the Marathi setting then turns its
    // second ल into the Marathi shape: from the second round on the font text stays as it is.
    const std::string again = t.Must(t.Must(font, f.code, kSuchi), kSuchi, f.code);
    if (InSl30Group(f)) {
      EXPECT_EQ(ReadText(t, t.Must(again, f.code, kSl30)), ReadText(t, composed)) << f.key << " " << word;
    } else {
      ExpectSameFontText(t, f, t.Must(t.Must(again, f.code, kSuchi), kSuchi, f.code), again, word);
    }
  }
  tally.Verify();
}

INSTANTIATE_TEST_SUITE_P(Families, FontTables, ::testing::ValuesIn(Families()),
                         [](const auto& info) { return std::string(info.param.key); });

// Every text converts between each pair of these families and into each hub, and reads back as the word.
TEST(FontPairs, WordsConvertBetweenEveryPairAndIntoEachHub) {
  TableCopy t;
  if (!IsciiRoutesBuilt(t)) GTEST_SKIP() << "the ISCII routes of the engine are not built";
  const std::vector<std::string> words = Words();
  Tally tally;
  for (const Family& a : Families()) {
    for (size_t w = 0; w < words.size(); ++w) {
      if (tally.Skip(!ReadsBack(a, words[w]), a.key, "does not read back", words[w])) continue;
      if (tally.Skip(CannotHold(a, words[w]), a.key, "cannot hold", words[w])) continue;
      const std::string fontA = t.Must(utf8ToIscii(words[w]), kIscii, a.code);
      const std::string sl30A = t.Must(fontA, a.code, kSl30);
      for (int32_t hub : {kSl30, kSuchi}) {
        EXPECT_EQ(isciiToUtf8(t.Must(t.Must(fontA, a.code, hub), hub, kIscii)), Expected(words[w]))
            << a.key << " -> " << hub;
      }
      // What the second family makes of the first one's reading (sl30A) is listed by that reading.
      const std::string readA = Show(sl30A);
      for (const Family& b : Families()) {
        if (tally.Skip(!ReadsBack(b, words[w]), b.key, "does not read back", words[w])) continue;
        if (tally.Skip(MovesAnusvaraOfIBeforeR(a.key, b.key, words[w]), std::string(a.key) + " -> " + b.key,
                       "moves the anusvara of i before r", words[w]))
          continue;
        if (tally.Skip(std::string(b.key) == "au" && HoldsNyaAsHalfAndBar(sl30A), b.key, "takes nya as nya-cha", readA))
          continue;
        if (tally.Skip(CannotHoldSl30(b, sl30A), b.key, "cannot hold the glyphs", readA)) continue;
        if (tally.Skip(SplitsShraBeforeTheBar(b.key, sl30A), b.key, "splits shra before the bar", readA)) continue;
        if (tally.Skip(MovesNuktaBeforeTheBar(b.key, sl30A), b.key, "moves the nukta before the bar", readA)) continue;
        if (tally.Skip(CannotHold(b, words[w]), b.key, "cannot hold", words[w])) continue;
        tally.Check();
        const std::string fontB = t.Must(fontA, a.code, b.code);
        EXPECT_EQ(isciiToUtf8(t.Must(fontB, b.code, kIscii)), Expected(words[w])) << a.key << " -> " << b.key;
      }
    }
  }
  tally.Verify();
}

// The same pairs on every composed hub text, one test for each family the text starts in.
class FontPairsFrom : public ::testing::TestWithParam<Family> {};

TEST_P(FontPairsFrom, ComposedTextConvertsToEveryFamily) {
  TableCopy t;
  const std::vector<std::string> texts = ComposedSl30Texts(t);
  const Family a = GetParam();
  // What one family decides about a text is the same in every run: every reason is recorded, not only the first,
  // so that each run lets pass the same cases of each family. What the pair decides is the run's own.
  Tally tally(a.key, [prefix = std::string(a.key) + " -> "](std::string_view who) {
    return who.find(" -> ") == std::string_view::npos || who.starts_with(prefix);
  });
  for (const Family& b : Families()) {
    const std::string pair = std::string(a.key) + " -> " + b.key;
    for (const std::string& text : texts) {
      const std::string item = Show(text);
      bool skip = tally.Skip(text.find('\x63') != std::string::npos, "dvbw", "folds the Marathi la", item);
      for (const Family* f : {&a, &b}) {
        skip |= tally.Skip(!Sl30ReadsBack(*f, text), f->key, "does not read back", item);
        skip |= tally.Skip(CannotHold(*f, Sl30GlyphText(text)), f->key, "cannot hold", item);
        skip |= tally.Skip(InSl30Group(*f) && VowelWithSign(text), "sl30 group", "a vowel with a sign", item);
        skip |= tally.Skip(TakesRrWithSignAsRr(f->key, text), f->key, "takes the vocalic R with its sign as RR", item);
      }
      // akrutimono reads its pre-base i as the sl30 i before र (110), which the suchi hub does not join with रु.
      skip |= tally.Skip(std::string(a.key) == "akrutimono" && text == Bytes({111, 233}),
                         std::string(a.key) + " -> every family", "reads the i as the i before r", item);
      if (skip) continue;
      const std::string fontA = t.Must(text, kSl30, a.code);
      const std::string sl30A = t.Must(fontA, a.code, kSl30);
      if (tally.Skip(std::string(b.key) == "au" && HoldsNyaAsHalfAndBar(sl30A), pair, "takes nya as nya-cha", item))
        continue;
      if (tally.Skip(CannotHoldSl30(b, sl30A), pair, "cannot hold the glyphs", item)) continue;
      if (tally.Skip(SplitsShraBeforeTheBar(b.key, sl30A), pair, "splits shra before the bar", item)) continue;
      if (tally.Skip(MovesNuktaBeforeTheBar(b.key, sl30A), pair, "moves the nukta before the bar", item)) continue;
      tally.Check();
      const std::string fontB = t.Must(fontA, a.code, b.code);
      const std::string back = t.Must(fontB, b.code, kSl30);
      // Through a dvb face or an sl30-group face the same text comes back, not always the same sl30 glyphs (dvb spells
      // द्द्र as द ् द्र).
      if (InSl30Group(a) || InSl30Group(b)) {
        EXPECT_EQ(ReadText(t, back), ReadText(t, text)) << a.key << " -> " << b.key << " " << Show(text);
      } else if (TextNotGlyphs(a.key) || TextNotGlyphs(b.key) || SameTextOnly(a) || SameTextOnly(b)) {
        EXPECT_EQ(Sl30GlyphText(back), Sl30GlyphText(text)) << a.key << " -> " << b.key << " " << Show(text);
      } else {
        EXPECT_EQ(Show(back), Show(text)) << a.key << " -> " << b.key;
      }
    }
  }
  tally.Verify();
}

INSTANTIATE_TEST_SUITE_P(Families, FontPairsFrom, ::testing::ValuesIn(Families()),
                         [](const auto& info) { return std::string(info.param.key); });

// Real words written into DVBW-TT Surekh give the bytes that real text in that font holds: a letter without a stem
// is followed by its spacer, after the signs that sit on or under it (क्र is 219 206 250, र 184 252, ष्ट्र is ष् ट,
// the rakar and the spacer: 194 153 210 252); the spacing signs (AA 214, II 223) follow the spacer. And the real
// bytes read back as the word.
TEST(RealText, DvbwWordsAreWrittenAsRealTextHasThem) {
  TableCopy t;
  if (!IsciiRoutesBuilt(t)) GTEST_SKIP() << "the ISCII routes of the engine are not built";
  constexpr int32_t kDvbw = 1500104;
  struct RealWord {
    const char* word;
    std::string bytes;
  };
  const RealWord words[] = {
      {"कलम", Bytes({219, 250, 187, 214, 180, 214})},
      {"क्रम", Bytes({219, 206, 250, 180, 214})},
      {"सरकार", Bytes({195, 214, 184, 252, 219, 250, 214, 184, 252})},
      {"मराठी", Bytes({180, 214, 184, 252, 214, 154, 252, 223})},
      {"महाराष्ट्र", Bytes({180, 214, 198, 252, 214, 184, 252, 214, 194, 153, 210, 252})},
  };
  for (const RealWord& w : words) {
    EXPECT_EQ(Show(t.Must(utf8ToIscii(w.word), kIscii, kDvbw)), Show(w.bytes)) << w.word;
    EXPECT_EQ(isciiToUtf8(t.Must(w.bytes, kDvbw, kIscii)), w.word) << Show(w.bytes);
  }
  // dvb and dvb30 write their letters the same way (क is 141 there)
  for (int32_t dvb : {1140104, 1260104}) {
    EXPECT_EQ(Show(t.Must(utf8ToIscii("क्रम"), kIscii, dvb)), Show(Bytes({141, 206, 250, 180, 214}))) << dvb;
    EXPECT_EQ(Show(t.Must(utf8ToIscii("मराठी"), kIscii, dvb)), Show(Bytes({180, 214, 184, 252, 214, 154, 252, 223})))
        << dvb;
  }
}

// Words written into a newspaper-layout font come out as that layout's typists write them: the spacer 164 (a glyph
// without text) after क and क्त (not after रू, the glyph 77), the spacing glyph 85 after र, the nukta after its letter
// ("$" in uni), ज्ञ as its half form and the stem.
TEST(FontTables, WritingFollowsTheNewspaperLayout) {
  TableCopy t;
  if (!IsciiRoutesBuilt(t)) GTEST_SKIP() << "the ISCII routes of the engine are not built";
  struct Written {
    const char* family;
    int32_t code;
    const char* word;
    std::string bytes;
  };
  const Written cases[] = {
      {"uni", 1540103, "क", Bytes({183, 164})},
      {"uni", 1540103, "क्त", Bytes({81, 164})},
      {"uni", 1540103, "ज़रूर", Bytes({193, 36, 77, 218, 85})},
      {"uni", 1540103, "ज्ञान", Bytes({153, 230, 230, 217})},
      {"mahatimes", 1470103, "क", Bytes({183, 164})},
      {"mahatimes", 1470103, "ज़रूर", Bytes({193, 184, 77, 218, 85})},
      {"mahatimes", 1470103, "श्रम", Bytes({111, 215})},
  };
  for (const Written& c : cases) {
    EXPECT_EQ(Show(t.Must(utf8ToIscii(c.word), kIscii, c.code)), Show(c.bytes)) << c.family << " " << c.word;
  }
}

// Words written into the faces whose maps follow their engine rules carry the glyphs those rules give them: the
// spacing glyphs without text after the letters that take one (naidunia and webdunia "U", tamvo "<", kautilya 226,
// itr 255, sulipi 164 after its क्र, the isfocsd tails, akshar's join and end, milan's hook), the letter pairs in one glyph, the i with anusvara as the
// pre-base i and an anusvara after the letter, the i with reph of isfocsd in one glyph.
TEST(FontTables, WritingPutsBackTheGlyphsOfTheRules) {
  TableCopy t;
  if (!IsciiRoutesBuilt(t)) GTEST_SKIP() << "the ISCII routes of the engine are not built";
  struct Written {
    const char* family;
    int32_t code;
    const char* word;
    std::string bytes;
  };
  const Written cases[] = {
      {"naidunia", 1460103, "कम", Bytes({72, 85, 95})},
      {"naidunia", 1460103, "किंग", Bytes({212, 72, 85, 207, 74})},
      {"tamvo", 1440103, "क्रम", Bytes({199, 60, 95})},
      {"sulipi", 1200103, "क्रम", Bytes({88, 164, 95})},
      {"sulipi", 1200103, "ज़रा", Bytes({156, 97, 109})},
      {"kautilya", 1330103, "कम", Bytes({100, 226, 101})},
      {"kautilya", 1330103, "किंतु", Bytes({102, 100, 226, 97, 114, 113})},
      {"itr", 1240103, "कम", Bytes({72, 255, 95})},
      {"webdunia", 1420103, "कम", Bytes({100, 85, 101})},
      {"webdunia", 1420103, "क्रम", Bytes({216, 85, 101})},
      {"isfocsd", 1600203, "कम", Bytes({70, 242, 108, 246})},
      {"isfocsd", 1600203, "र्कि", Bytes({207, 70, 242})},
      {"sahara", 1450103, "क्रम", Bytes({225, 95})},
      {"sahara", 1450103, "ग्रम", Bytes({238, 212, 95})},
      {"Dvonil", 1720103, "क्रम", Bytes({199, 95})},
      {"macamruta", 1610103, "क्रम", Bytes({207, 95})},
      // akshar: क फ क्र फ्र as the head, the join 201 and the end 69; a full letter as its half form and 201; the
      // i forms after 201; a letter before a rakar as its rakar half form and 201.
      {"akshar", 1320103, "कम", Bytes({66, 201, 69, 168, 201})},
      {"akshar", 1320103, "क्रम", Bytes({181, 201, 69, 168, 201})},
      {"akshar", 1320103, "फल", Bytes({123, 201, 69, 177, 201})},
      {"akshar", 1320103, "किंग", Bytes({201, 202, 66, 201, 69, 198, 77, 201})},
      {"akshar", 1320103, "ग्रह", Bytes({79, 201, 189})},
      {"akshar", 1320103, "कृपा", Bytes({66, 201, 69, 222, 141, 201, 201})},
      {"akshar", 1320103, "ह्रद", Bytes({191, 110})},
      // milan: क फ as the body and the hook ":" (58), a letter with a stem as its half form and ";" (59); क्र as the
      // body, the rakar and the hook after the next letter; ख as the 35 of the rules' ख़, the nukta after its letter;
      // the rules' sequences (ङ्क, ह्न, च्च, स्त्र); ह्व and द्ग on glyphs of their own.
      {"milan", 1530103, "कम", Bytes({107, 58, 109, 59})},
      {"milan", 1530103, "फल", Bytes({102, 58, 108})},
      {"milan", 1530103, "क्रम", Bytes({107, 62, 109, 59, 58})},
      {"milan", 1530103, "ख़बर", Bytes({35, 59, 165, 98, 59, 114})},
      {"milan", 1530103, "ज़रा", Bytes({106, 59, 165, 114, 59})},
      {"milan", 1530103, "पंकज", Bytes({112, 59, 77, 107, 58, 106, 59})},
      {"milan", 1530103, "चिह्न", Bytes({105, 99, 59, 72, 110, 59})},
      {"milan", 1530103, "पक्का", Bytes({112, 59, 107, 107, 58, 59})},
      {"milan", 1530103, "अस्त्र", Bytes({65, 115, 70, 59})},
      {"milan", 1530103, "प्रकाश", Bytes({112, 59, 62, 107, 58, 59, 83, 59})},
      {"milan", 1530103, "आह्वान", Bytes({65, 59, 233, 59, 110, 59})},
  };
  for (const Written& c : cases) {
    const std::string font = t.Must(utf8ToIscii(c.word), kIscii, c.code);
    EXPECT_EQ(Show(font), Show(c.bytes)) << c.family << " " << c.word;
    EXPECT_EQ(isciiToUtf8(t.Must(font, c.code, kIscii)), c.word) << c.family << " " << c.word;
  }
}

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

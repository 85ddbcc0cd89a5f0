// Text as typists of the legacy faces type it: read into Unicode (through ISCII) it must say what was typed, and
// written from Unicode into the face it must be what a typist of the face types (the reph after its syllable, the
// pre-base i before its cluster, half forms and the face's own conjunct glyphs, the nukta after its letter).
#include <gtest/gtest.h>

#include "fonts_fixture.h"
#include "iscii_unicode.h"

namespace fonts_test {
namespace {

using karvelo::testsupport::isciiToUtf8;
using karvelo::testsupport::utf8ToIscii;

struct Typed {
  std::string font;  // the bytes as typed in the face (Latin-1 for bytes above 127)
  const char* text;  // what they say
  bool written;      // the writer produces exactly these bytes for the text
};

std::string Latin1(const std::string& text) {
  const char* s = text.c_str();
  // the source is UTF-8: a character of U+0080..U+00FF stands for its byte
  std::string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p;) {
    if (*p < 0x80) {
      out.push_back(static_cast<char>(*p++));
    } else {
      out.push_back(static_cast<char>(((p[0] & 0x1F) << 6) | (p[1] & 0x3F)));
      p += 2;
    }
  }
  return out;
}

void CheckTyped(const Family& f, const std::vector<Typed>& cases) {
  TableCopy t;
  for (const Typed& c : cases) {
    const std::string font = Latin1(c.font);
    EXPECT_EQ(isciiToUtf8(t.Must(font, f.code, kIscii)), c.text) << f.key << " reads " << c.font;
    if (c.written) {
      EXPECT_EQ(Show(t.Must(utf8ToIscii(c.text), kIscii, f.code)), Show(font)) << f.key << " writes " << c.text;
    }
  }
}

// Kruti Dev 010 (and the faces that share its layout): Remington typing.
const std::vector<Typed> kKrutiDev = {
    {"fgUnh", "हिन्दी", true},        {"Hkkjr", "भारत", true},           {"d`f\"k", "कृषि", false},
    {"lEiknd", "सम्पादक", true},      {"dk;Z", "कार्य", true},            {"fo|ky;", "विद्यालय", true},
    {"jk\"Vª", "राष्ट्र", true},       {"vkSj", "और", true},              {"esa", "में", true},
    {"gSa", "हैं", true},             {"ugha", "नहीं", true},            {"D;k", "क्या", true},
    {"Jh", "श्री", true},             {"iz/kkuea=h", "प्रधानमंत्री", true}, {"xzke", "ग्राम", true},
    {"fQ+Ye", "फ़िल्म", true},         {"dkWyst", "कॉलेज", true},          {"iz'u", "प्रश्न", true},
    {"'kCn", "शब्द", true},           {"/kU;okn", "धन्यवाद", true},       {"2024", "2024", true},
    {"/keZ", "धर्म", true},           {"ÅtkZ", "ऊर्जा", true},            {"fganh", "हिंदी", true},
    {"d+ye", "क़लम", true},           {"[k+cj", "ख़बर", true},            {"dk¡xzsl", "काँग्रेस", true},
    {"egkjk\"Vª", "महाराष्ट्र", true}, {"dEI;wVj", "कम्प्यूटर", true},     {"fLFkfr", "स्थिति", true},
    {"Vªd", "ट्रक", true},            {"Øe", "क्रम", true},               {"'kekZ", "शर्मा", true},
    {"ÅtkZ", "ऊर्जा", true},          {"Mªkek", "ड्रामा", true},           {"vkWfQl", "ऑफिस", true},
    // where the face has two spellings of a text, typists use one (written) and the other is read
    {"mÙkj", "उत्तर", true},          {"m\xC2\x9Fkj", "उत्तर", false},    {"laiUu", "संपन्न", true},
    {"laié", "संपन्न", false},        {"lai\xC2\x99k", "संपन्न", false},  {"eqís", "मुद्दे", true},
    {"eqÌs", "मुद्दे", false},         {"oxksZa", "वर्गों", true},          {"oxks±", "वर्गों", false},
    {"ugÈ", "नहीं", false},
};

TEST(RealText, KrutiDevTypingReadsAndIsWrittenAsTyped) {
  for (const char* key : {"krutien", "kruti", "kalakar"}) {
    for (const Family& f : Families()) {
      if (std::string(f.key) == key) CheckTyped(f, kKrutiDev);
    }
  }
}

// APS-DV (apsmono): the stem "e" completes the stem-less half forms (म = ce); KA and PHA end with the shaping glyph
// "â" (क = keâ) and the E and AI signs go inside them, before it (के = kesâ); the pre-base i "ef" before its cluster,
// the II "er", the reph "&" after its syllable, the nukta "Ì" before its letter; क्र and ष्ट in glyphs of their own.
const std::vector<Typed> kApsDv = {
    {"keâ", "क", true},                  {"kesâ", "के", true},               {"keâs", "के", false},
    {"kewâ", "कै", true},                {"keâe", "का", true},               {"keâer", "की", true},
    {"efkeâmeeve", "किसान", true},        {"Yeejle", "भारत", true},            {"heâue", "फल", true},
    {"hesâue", "फेल", true},             {"keâeÙe&\xC2\x9B" "eâce", "कार्यक्रम", true},
    {"ØeosMe", "प्रदेश", true},           {"mhe\xC2\x84" "e", "स्पष्ट", true},    {"veneR", "नहीं", true},
    {"meÌ[keâ", "सड़क", true},            {"cenlJehetCe&", "महत्वपूर्ण", true}, {"Gòej", "उत्तर", true},
};

TEST(RealText, ApsDvTypingReadsAndIsWrittenAsTyped) {
  for (const Family& f : Families()) {
    if (std::string(f.key) == "apsmono") CheckTyped(f, kApsDv);
  }
}

// Chanakya (and the other faces of the newspaper layout): the full letters with a stem have glyphs of their own,
// the others are the half form and the AA glyph; क takes its spacing glyph (¤ in Chanakya, UUU in Jagran), र and ह
// the spacing glyph U (85); the nukta (¸) is typed right after its letter; ल is Ü (220), द Î (206), श the half form
// and the bar (àæ). (Jagran's writer sets no spacing glyph after its क्र glyph R.) Spellings without the U, with the
// alternate ल and द (¶ ¼) or with the single श (o) are typed too: they read, but the writer uses the typists' usual
// ones. Chanakya types its digits on 118-126 and 174 (w®wy is 2024), Jagran on the ASCII codes.
std::vector<Typed> Newspaper(const char* ka, const char* kra, const char* digits2024) {
  const std::string k = ka;
  return {
      {"ÖæÚÌ", "भारत", false},        {"ÖæÚUÌ", "भारत", true},             {"·" + k + "æ", "का", true},
      {"ç·" + k, "कि", true},          {"·" + k + "æØü", "कार्य", true},     {"×ð¢", "में", true},
      {"ãñ¢", "हैं", false},          {"ãUñ¢", "हैं", true},               {"Ùãè¢", "नहीं", false},
      {"ÙãUè¢", "नहीं", true},        {"»ýã", "ग्रह", false},              {"»ýãU", "ग्रह", true},
      {"çã¢¼è", "हिंदी", false},       {"çãU¢Îè", "हिंदी", true},           {"ÂýÏæÙ×¢Gè", "प्रधानमंत्री", true},
      {"o×æü", "शर्मा", false},        {"àæ×æü", "शर्मा", true},            {"×¢»¶", "मंगल", false},
      {"×¢»Ü", "मंगल", true},         {"\xC2\x83æÚ", "घर", false},        {"\xC2\x83æÚU", "घर", true},
      {kra + std::string("×"), "क्रम", true},                              {"çSÍçÌ", "स्थिति", true},
      {digits2024, "2024", true},     {"2024", "2024", std::string(digits2024) == "2024"},
      {"¥õÚ", "और", false},           {"¥õÚU", "और", true},                {"¹¸ÕÚ", "ख़बर", false},
      {"¹¸ÕÚU", "ख़बर", true},         {"Á¸ÚæU", "ज़रा", false},             {"Á¸ÚUæ", "ज़रा", true},
      {"çÈ¸Ë×", "फ़िल्म", false},       {"çÈ¸¤Ë×", "फ़िल्म", true},           {"×¢»Ü »ýã", "मंगल ग्रह", false},
      {"×¢»Ü »ýãU", "मंगल ग्रह", true},
  };
}

TEST(RealText, NewspaperTypingReadsAndIsWrittenAsTyped) {
  for (const Family& f : Families()) {
    if (std::string(f.key) == "indica") CheckTyped(f, Newspaper("¤", "R¤", "w®wy"));
    if (std::string(f.key) == "jagran") CheckTyped(f, Newspaper("UUU", "R", "2024"));
  }
}

// DV-TT (isfoc, isfocdvmar): the half forms with the AA glyph 201 are the full letters; क and its forms take the
// spacer 242, after the signs above them and before the AA; the pre-base i 202 before its cluster, the reph 199
// after it.
const std::vector<Typed> kDvTt = {
    {"EòÉ", "का", true},
    {"ÊEò", "कि", true},
    {"Gò¨É", "क्रम", true},
    {"¨Éå", "में", true},
    {"½é", "हैं", true},
    {"OÉÉ¨É", "ग्राम", true},
    {"Ê½ÆnÒ", "हिंदी", true},
    {"¦ÉÉ®iÉ", "भारत", true},
    {"EòÉªÉÇ", "कार्य", true},
    {"Ê¢ò±¨É", "फ़िल्म", true},
};

TEST(RealText, DvTtTypingReadsAndIsWrittenAsTyped) {
  for (const Family& f : Families()) {
    if (std::string(f.key) == "isfoc" || std::string(f.key) == "isfocdvmar") CheckTyped(f, kDvTt);
  }
}

}  // namespace
}  // namespace fonts_test

namespace fonts_test {
namespace {

void CheckFamily(const char* key, const std::vector<Typed>& cases) {
  for (const Family& f : Families()) {
    if (std::string(f.key) == key) CheckTyped(f, cases);
  }
}

// Krishna (dunia): Kruti Dev 010 typing with Krishna's own upper range (® ैं, Â ख); the nukta "+" right after its
// letter glyph, so ख़ is Krishna's own ख and "+".
TEST(RealText, KrishnaTypingReadsAndIsWrittenAsTyped) {
  CheckFamily("dunia", {
      {"Hkkjr", "भारत", true},          {"dk", "का", true},               {"fd", "कि", true},
      {"Øe", "क्रम", true},              {"esa", "में", true},              {"g®", "हैं", true},
      {"gSa", "हैं", false},             {"fganh", "हिंदी", true},          {"xzke", "ग्राम", true},
      {"dk;Z", "कार्य", true},          {"egkjk\"Vª", "महाराष्ट्र", true}, {"iz/kkuea=h", "प्रधानमंत्री", true},
      {"'kekZ", "शर्मा", true},          {"fQYe", "फिल्म", true},           {"fo|k", "विद्या", true},
      {"iqLrd", "पुस्तक", true},         {"d+ye", "क़लम", true},            {"Â+cj", "ख़बर", true},
  });
}

// LokWeb (lok): DV-TT typing with LokWeb's spacer ñ (241) after क and फ, after the signs above them and before the
// AA. Its writer sets a second spacer after क्र (its rule writes 71 241 and the hub's trail mark adds one) and
// writes ग्र as ग and the rakar sign (it has no rows for the half-rakar glyphs): those are read, not written, as typed.
TEST(RealText, LokWebTypingReadsAndIsWrittenAsTyped) {
  CheckFamily("lok", {
      {"¦ÉÉ®iÉ", "भारत", true},         {"EñÉ", "का", true},              {"ÊEñ", "कि", true},
      {"Gñ¨É", "क्रम", false},          {"¨Éå", "में", true},              {"½é", "हैं", true},
      {"Ê½ÆnÒ", "हिंदी", true},         {"OÉÉ¨É", "ग्राम", false},         {"EñÉªÉÇ", "कार्य", true},
      {"¨É½É®É¹]Å", "महाराष्ट्र", true}, {"|ÉvÉÉxÉ¨ÉÆjÉÒ", "प्रधानमंत्री", true},
      {"Ê¡ñ±¨É", "फिल्म", true},        {"Ê´ÉtÉ", "विद्या", true},         {"{ÉÖºiÉEñ", "पुस्तक", true},
  });
}

// MARmith0 (mithi): the stem "t" after a half form (भ = ct), the single glyphs of क र द ...; the spacer ò (242) after
// क, फ and क्र; the pre-base i "u" and the reph ã after the syllable; the half-rakar glyphs with the stem (ग्र = Àt).
TEST(RealText, MithiTypingReadsAndIsWrittenAsTyped) {
  CheckFamily("mithi", {
      {"cttfTt", "भारत", true},         {"Gòt", "का", true},              {"uGò", "कि", true},
      {"nòdt", "क्रम", true},           {"dt|", "में", true},              {"mèâ", "हैं", true},
      {"umâVv", "हिंदी", true},         {"Àttdt", "ग्राम", true},          {"Gòtetã", "कार्य", true},
      {"dtmtftkOà", "महाराष्ट्र", true}, {"qtWttXtdtâotv", "प्रधानमंत्री", true},
      {"jtdttã", "शर्मा", true},         {"uaògdt", "फिल्म", true},        {"uitÍt", "विद्या", true},
      {"Yt©lTtGò", "पुस्तक", true},
  });
}

// ManjushaMedium (kesari): most letters in one glyph, the others half form and "r"; the pre-base i "p", the reph ´
// after the syllable, क्र ä, the rakar ©.
TEST(RealText, ManjushaTypingReadsAndIsWrittenAsTyped) {
  CheckFamily("kesari", {
      {"5ryu", "भारत", true},           {"er", "का", true},               {"pe", "कि", true},
      {"äh", "क्रम", true},             {"hð", "में", true},               {"z§", "हैं", true},
      {"pz,d;", "हिंदी", true},         {"j©rh", "ग्राम", true},           {"eri´", "कार्य", true},
      {"hzryr³©", "महाराष्ट्र", true},   {"è3rfh,c;", "प्रधानमंत्री", true}, {"qhr´", "शर्मा", true},
      {"ptDr", "विद्या", true},          {"n[Sue", "पुस्तक", true},
  });
}

// Shivaji01 (shivaji): phonetic typing: the full letters k p t f and the half forms with the stem "a" (भ = Ba), the
// pre-base i "i", the reph "-" after the syllable, क्र Ë, the rakar "`" and under ट "/".
TEST(RealText, ShivajiTypingReadsAndIsWrittenAsTyped) {
  CheckFamily("shivaji", {
      {"Baart", "भारत", true},          {"ka", "का", true},               {"ik", "कि", true},
      {"Ëma", "क्रम", true},            {"maoM", "में", true},             {"hOM", "हैं", true},
      {"ihMdI", "हिंदी", true},         {"ga`ama", "ग्राम", true},         {"kaya-", "कार्य", true},
      {"maharaYT/", "महाराष्ट्र", true}, {"p`QaanamaM~I", "प्रधानमंत्री", true},
      {"Samaa-", "शर्मा", true},         {"iflma", "फिल्म", true},          {"ivaVa", "विद्या", true},
      {"pustk", "पुस्तक", true},         {"@aama", "काम", false},
  });
}

// MILAN (milan): phonetic typing: a letter with a stem is its half form and the stem ";" (भ = B;), क and फ are the
// body and the hook ":" (k:, f:) with the E and AI signs typed between them, the pre-base i "i", the reph "-" after
// the syllable, the halant "<", the rakar ">", the nukta (165) after its letter. Its writer sets the signs of क after
// the hook and the hook of क्र after the next letter (the rules' own order), which reads the same.
TEST(RealText, MilanTypingReadsAndIsWrittenAsTyped) {
  CheckFamily("milan", {
      {"B;;rt;", "भारत", true},          {"k:;", "का", true},               {"ik:", "कि", true},
      {"ke:", "के", false},              {"k:e", "के", true},               {"kE:", "कै", false},
      {"k>:m;", "क्रम", false},           {"k>m;:", "क्रम", true},            {"m;eM", "में", true},
      {"hEM", "हैं", true},              {"ihMdI", "हिंदी", true},           {"k:;y;-", "कार्य", true},
      {"m;h;r;{!/", "महाराष्ट्र", true}, {"p;>Q;;n;m;MF;I", "प्रधानमंत्री", true},
      {"p>;Q;;n;m;MF;I", "प्रधानमंत्री", false},                          {"S;m;;-", "शर्मा", true},
      {"if:l<m;", "फिल्म", true},         {"p;ust;k:", "पुस्तक", true},       {"@;[;e", "ठाणे", true},
      {"#;¥b;r", "ख़बर", true},   {"j;¥r;", "ज़रा", true},    {"V<k:", "ङ्क", true},
      {"d&{!I", "दृष्टी", true},          {"cc;", "च्च", true},              {"Hn;", "ह्न", true},
      {"p;:;", "फा", false},              {"kk:", "क्क", true},              {"kv;", "क्व", true},
  });
}

// What the milan rules make of spellings whose letters say otherwise (these are limits of its rules, kept as they
// read): ख् ् ठ reads as छ, ह् व as ञ्च्, द् ् ग as द्घ, ह् त्र as ह्र; and the nukta typed after the hook of क or
// फ is lost (the reader takes a nukta only right after the glyph before it, and k: is one sequence).
TEST(RealText, MilanRulesReadTheseSpellingsOtherwise) {
  CheckFamily("milan", {
      {"#<$", "छ", false},
      {"Hv;", "ञ्च्", false},
      {"d<g;", "द्घ", false},
      {"HF;", "ह्र", false},
      {"k:¥m;", "कम", false},
      {"k¥:m;", "क़म", false},
  });
}

}  // namespace
}  // namespace fonts_test

namespace fonts_test {
namespace {

// The digit glyphs of each face, as its reference map gives them: each reads as its digit, and each digit is written
// as a glyph of the face that reads as that digit again. (The newspaper faces keep a zero at 174 and the seven of
// the digit variant at 124 beside the digit keys; Kruti Dev its Devanagari digits at 131-140, Krishna at 140-149.)
struct DigitGlyphs {
  const char* key;
  std::vector<std::pair<int, int>> glyphs;  // (byte, digit)
};

std::vector<std::pair<int, int>> DigitKeys() {
  std::vector<std::pair<int, int>> keys;
  for (int d = 0; d <= 9; ++d) keys.emplace_back(48 + d, d);
  return keys;
}

std::vector<std::pair<int, int>> With(std::vector<std::pair<int, int>> glyphs, int first, std::vector<int> digits) {
  for (size_t k = 0; k < digits.size(); ++k) glyphs.emplace_back(first + static_cast<int>(k), digits[k]);
  return glyphs;
}

TEST(RealText, DigitsReadAndAreWrittenAsTheFacesHaveThem) {
  const std::vector<DigitGlyphs> faces = {
      {"krutien", With(DigitKeys(), 131, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0})},
      {"kruti", With(DigitKeys(), 131, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0})},
      {"kalakar", With(DigitKeys(), 131, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0})},
      {"dunia", With(With(DigitKeys(), 133, {3}), 140, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9})},
      {"isfoc", With(DigitKeys(), 128, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9})},
      {"isfocdvmar", With(DigitKeys(), 128, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9})},
      {"lok", With(DigitKeys(), 128, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9})},
      {"dvw", With(With(DigitKeys(), 128, {0, 1}), 136, {8, 9})},
      {"jagran", With(With(DigitKeys(), 124, {7}), 174, {0})},
      {"au", With(With(DigitKeys(), 124, {7}), 174, {0})},
      {"mahatimes", With(With(DigitKeys(), 124, {7}), 174, {0})},
      {"mgshree", With(With(DigitKeys(), 124, {7}), 174, {0})},
      {"uni", With(With(DigitKeys(), 124, {7}), 174, {0})},
      {"millenium", With(With(With(DigitKeys(), 136, {0, 1, 2}), 140, {4}), 145, {9})},
      // (Manjusha: two sets of digit glyphs, the second without an 8)
      {"kesari", With(With(With(With(With(With({}, 161, {8, 4, 3, 6, 8, 7}), 170, {2}), 176, {5}), 187, {9, 0}), 193, {1}),
                      218, {1, 2, 3, 4, 5, 6, 7, 9, 0})},
      {"mithi", DigitKeys()},
      {"sl40", DigitKeys()},
      {"Shree51", DigitKeys()},
      {"akrutipub", DigitKeys()},
  };
  TableCopy t;
  for (const DigitGlyphs& face : faces) {
    const Family* family = nullptr;
    for (const Family& f : Families()) {
      if (std::string(f.key) == face.key) family = &f;
    }
    ASSERT_NE(family, nullptr) << face.key;
    for (const auto& [byte, digit] : face.glyphs) {
      const std::string text = std::to_string(digit);
      EXPECT_EQ(isciiToUtf8(t.Must(Bytes({byte}), family->code, kIscii)), text) << face.key << " reads " << byte;
    }
    for (int digit = 0; digit <= 9; ++digit) {
      const std::string written = t.Must(std::to_string(digit), kIscii, family->code);
      EXPECT_EQ(isciiToUtf8(t.Must(written, family->code, kIscii)), std::to_string(digit))
          << face.key << " writes " << digit << " as " << Show(written);
      EXPECT_TRUE(std::any_of(face.glyphs.begin(), face.glyphs.end(),
                              [&](const auto& g) { return written == Bytes({g.first}) && g.second == digit; }))
          << face.key << " writes " << digit << " as " << Show(written) << ", no digit glyph of the face";
    }
  }
}

}  // namespace
}  // namespace fonts_test

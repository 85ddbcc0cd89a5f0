// ISCII -> sl30 -> ISCII over a generated corpus of syllables, with the installed tables: every syllable shape
// comes back as it went in, up to what the sl30 hub cannot tell apart. The shapes whose glyphs need the trail marks
// go once more through fonts, whose text reads back as composed sl30 (marks included) before it becomes ISCII.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyphrecoder.h"
#include "iscii.h"
#include "iscii_unicode.h"

namespace {

using namespace glyphrecoder;
using karvelo::testsupport::hexBytes;
using karvelo::testsupport::isciiToUtf8;

const DataFolder& installed() {
  static const DataFolder folder(KARVELO_APP_DIR "/ConvDll");
  return folder;
}

std::string viaSl30(const std::string& iscii) {
  std::string in = iscii, sl30, back;
  IsciiToSl30(in, sl30);
  Sl30ToIscii(sl30, back, installed());
  return back;
}

// ISCII into a font and back through the entry: the font's text is read as composed sl30, in which the letters
// that need it carry their trail mark ("$" 36 or ">" 62). Any failure of the entry shows as "<failed>".
std::string viaFont(const std::string& iscii, int32_t font) {
  auto convert = [](const std::string& text, int32_t from, int32_t to) -> std::string {
    std::vector<unsigned char> source(text.begin(), text.end());
    source.push_back(0);
    std::vector<unsigned char> target(GLYPHRECODER_TARGET_SIZE, 0);
    const int32_t n = GlyphRecoderInFolder(source.data(), static_cast<int32_t>(source.size()), target.data(),
                                           static_cast<int32_t>(target.size()), from, to, KARVELO_APP_DIR "/ConvDll");
    if (n < 0) return "<failed>";
    return std::string(reinterpret_cast<const char*>(target.data()), static_cast<std::size_t>(n));
  };
  return convert(convert(iscii, 1000105, font), font, 1000105);
}

// A font of each hub: swadeshpremier goes through suchi, dvb through sl30.
constexpr int32_t kFonts[] = {1690104, 1140104};

std::string b(std::initializer_list<int> list) {
  std::string s;
  for (int v : list) s += static_cast<char>(v);
  return s;
}

// Consonants with a glyph of their own in sl30 (the nukta letters ऩ य़ ऱ ऴ and INV read as their base letter).
std::vector<int> consonants() {
  std::vector<int> c;
  for (int v = 179; v <= 216; ++v)
    if (v != 199 && v != 206 && v != 208 && v != 211) c.push_back(v);
  return c;
}

// Vowel signs sl30 writes apart (ॆ and ॊ read as े and ो).
const std::vector<int> kSigns = {218, 219, 220, 221, 222, 223, 225, 226, 227, 229, 230, 231};

struct Failure {
  std::string in, out;
};

void check(const std::string& in, std::vector<Failure>& failures) {
  const std::string out = viaSl30(in);
  if (out != in) failures.push_back({in, out});
}

// One failure for a shape, with the text of the first font that changes it.
void checkThroughFonts(const std::string& in, std::vector<Failure>& failures) {
  for (int32_t font : kFonts) {
    const std::string out = viaFont(in, font);
    if (out != in) return failures.push_back({in, out});
  }
}

void report(const char* shape, const std::vector<Failure>& failures, std::size_t total) {
  std::string text;
  for (std::size_t i = 0; i < failures.size() && i < 40; ++i) {
    text += hexBytes(failures[i].in) + " (" + isciiToUtf8(failures[i].in) + ") -> " + hexBytes(failures[i].out) +
            "\n";
  }
  EXPECT_TRUE(failures.empty()) << shape << ": " << failures.size() << " of " << total << " differ\n" << text;
}

TEST(IsciiRoundTrip, VowelsDigitsAndSigns) {
  std::vector<Failure> failures;
  std::size_t total = 0;
  for (int v : {164, 165, 166, 167, 168, 169, 170, 172, 173, 174, 176, 177, 178}) {
    for (const std::string& tail : {b({}), b({162}), b({161}), b({163})}) {
      check(b({v}) + tail, failures);
      ++total;
    }
  }
  for (const std::string& s : {b({170, 233}), b({161, 233}), b({234, 233}), b({234}), b({234, 234}),
                               b({179, 218, 32, 234, 32, 179, 163}), b({'1', '2', ' ', 179})}) {
    check(s, failures);
    ++total;
  }
  report("vowels, digits and signs", failures, total);
}

TEST(IsciiRoundTrip, ConsonantsWithEveryVowelSign) {
  std::vector<Failure> failures;
  std::size_t total = 0;
  for (int c : consonants()) {
    check(b({c}), failures), ++total;
    for (int s : kSigns) {
      check(b({c, s}), failures), ++total;
      check(b({c, s, 162}), failures), ++total;
    }
    check(b({c, 162}), failures), ++total;
    check(b({c, 161}), failures), ++total;
    check(b({c, 163}), failures), ++total;
    check(b({c, 232}), failures), ++total;  // a halant at the end
    check(b({c, 232, 32, 179}), failures), ++total;
  }
  report("consonant + vowel sign", failures, total);
}

TEST(IsciiRoundTrip, HalfFormsAndConjuncts) {
  std::vector<Failure> failures;
  std::size_t total = 0;
  for (int c1 : consonants()) {
    for (int c2 : consonants()) {
      if (c2 == 207) continue;  // the rakar, below
      check(b({c1, 232, c2}), failures), ++total;
      check(b({c1, 232, c2, 219}), failures), ++total;
      check(b({c1, 232, c2, 218}), failures), ++total;
    }
  }
  report("half forms and conjuncts", failures, total);
}

// The letters whose glyph carries a trail mark (ङ छ ट ठ ड ढ with ">", क फ with "$") and the conjuncts that end
// in one, as half forms before every consonant, under a vowel sign I, a reph and a ya-phala. द is here for its
// ligatures. The vowel sign I stands before the whole cluster in sl30 and goes behind it in ISCII, and a reph goes
// before it: a trail mark behind the first letter is not the end of the cluster.
TEST(IsciiRoundTrip, ClustersAfterTrailMarkLettersThroughTheFonts) {
  std::vector<Failure> failures;
  std::size_t total = 0;
  for (int c1 : {183, 185, 189, 190, 191, 192, 196, 179, 201}) {
    for (int c2 : consonants()) {
      if (c2 == 207) continue;
      checkThroughFonts(b({c1, 232, c2, 219}), failures), ++total;
      checkThroughFonts(b({212, 218, c1, 232, c2, 219, 162}), failures), ++total;
      checkThroughFonts(b({179, 207, 232, c1, 232, c2}), failures), ++total;
      checkThroughFonts(b({179, 207, 232, c1, 232, c2, 220}), failures), ++total;
    }
    checkThroughFonts(b({c1, 232, 205, 219}), failures), ++total;
    checkThroughFonts(b({c1, 232, 207, 219}), failures), ++total;
    checkThroughFonts(b({179, 207, 232, c1, 232, 205}), failures), ++total;
  }
  report("clusters after trail-mark letters, through the fonts", failures, total);
}

// The nukta letters as half forms before every consonant, under the vowel signs I and AA and a reph. Composed text
// writes their nukta before the half-form glyph (ज़्य is nukta, ज्, य).
TEST(IsciiRoundTrip, NuktaHalfFormsThroughTheFonts) {
  std::vector<Failure> failures;
  std::size_t total = 0;
  for (int c1 : {179, 180, 181, 186, 191, 192, 201}) {
    for (int c2 : consonants()) {
      if (c2 == 207) continue;
      // The hub joins ड ् ड and ड ् ढ into one glyph whatever nukta stands before them.
      if ((c1 == 191 || c1 == 192) && (c2 == 191 || c2 == 192)) continue;
      checkThroughFonts(b({c1, 233, 232, c2}), failures), ++total;
      checkThroughFonts(b({c1, 233, 232, c2, 218}), failures), ++total;
      checkThroughFonts(b({c1, 233, 232, c2, 219}), failures), ++total;
      checkThroughFonts(b({179, 207, 232, c1, 233, 232, c2, 220}), failures), ++total;
    }
  }
  report("nukta half forms, through the fonts", failures, total);
}

// Words with those clusters, through the fonts.
TEST(IsciiRoundTrip, ClusterWordsThroughTheFonts) {
  const char* kWords[] = {"वाङ्निश्चय", "षड्रिपु", "षड्विकार", "षड्यंत्र", "वाङ्मय", "पङ्क्ति", "उद्दिष्ट",
                          "बुद्धिमान", "विद्यार्थी", "कट्टर", "चिट्ठी", "गड्ढा", "लड्डू", "राष्ट्रीय",
                          "उच्छ्वास", "अड्डा", "सद्विचार", "ज़्यादा", "ज़्यादातर", "फ़्लैट"};
  for (const char* w : kWords) {
    for (int32_t font : kFonts) {
      EXPECT_EQ(isciiToUtf8(viaFont(karvelo::testsupport::utf8ToIscii(w), font)), w) << font;
    }
  }
}

TEST(IsciiRoundTrip, RephAndRakar) {
  std::vector<Failure> failures;
  std::size_t total = 0;
  for (int c : consonants()) {
    if (c == 207) continue;
    check(b({207, 232, c}), failures), ++total;
    check(b({179, 207, 232, c}), failures), ++total;
    check(b({c, 232, 207}), failures), ++total;
    check(b({c, 232, 207, 219}), failures), ++total;
    for (int s : kSigns) {
      check(b({179, 207, 232, c, s}), failures), ++total;
      check(b({c, 232, 207, s}), failures), ++total;
    }
  }
  report("reph and rakar", failures, total);
}

TEST(IsciiRoundTrip, Nukta) {
  std::vector<Failure> failures;
  std::size_t total = 0;
  for (int c : {179, 180, 181, 186, 191, 192, 201}) {
    check(b({c, 233}), failures), ++total;
    check(b({c, 233, 218}), failures), ++total;
    check(b({c, 233, 219}), failures), ++total;
  }
  report("nukta", failures, total);
}

// Real words with the harder shapes: three-consonant conjuncts, reph on conjuncts, rakar after conjuncts, the
// eyelash RA of Marathi, nukta letters, candra and candrabindu vowels.
TEST(IsciiRoundTrip, Words) {
  const char* kWords[] = {
    "स्त्री", "राष्ट्र", "कार्त्स्न्य", "वार्ष्णेय", "पार्श्व", "आर्द्र", "धर्म", "कर्म", "मार्ग", "सूर्य",
    "शुद्ध", "विद्या", "द्वार", "उद्योग", "पद्म", "ब्रह्म", "चिह्न", "आह्लाद", "ज्ञान", "क्षत्रिय", "श्रृंगार",
    "कृष्ण", "हृदय", "दृष्टि", "ट्रक", "ड्रायव्हर", "पुण्य", "तत्त्व", "महत्त्वाचा", "सत्य", "अँधेरा", "आँख",
    "हँसना", "ऑफिस", "बॅट", "ॲसिड", "ज़रूर", "फ़ोन", "ख़ुशी", "ग़ज़ल", "सड़क", "पढ़ना", "दऱ्या", "वाऱ्याने",
    "मऱ्हाठी", "प्रेम", "क्रिकेट", "श्रीमान", "ऋषि", "ॠतु", "ऐश्वर्य", "औषध", "ओम्", "ॐ", "अंक", "संस्कृत",
    "दुःख", "क्लिष्ट", "उज्ज्वल", "बुद्धि", "सिद्धि", "अद्भुत", "उच्च", "इच्छा", "लज्जा", "पञ्च", "अङ्क",
    "कण्ठ", "शङ्ख", "श्लोक", "शून्य", "व्यक्ति", "स्थान", "स्वतंत्र", "न्याय", "त्र्यंबक", "कीर्ति", "पूर्वी",
    "मूर्ति", "आशीर्वाद", "निर्णय", "सर्वांना", "अर्थात्", "जगत्",
  };
  std::vector<Failure> failures;
  for (const char* w : kWords) check(karvelo::testsupport::utf8ToIscii(w), failures);
  report("words", failures, std::size(kWords));
}

TEST(IsciiRoundTrip, IsciiDigitsComeBackAsAsciiDigits) {
  EXPECT_EQ(viaSl30(b({241, 242, 243, 244, 245, 246, 247, 248, 249, 250})), "0123456789");
  EXPECT_EQ(viaSl30(b({179, 32, 242, 32, 179})), b({179, 32, '1', 32, 179}));
}

}  // namespace

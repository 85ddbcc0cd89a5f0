// ISCII -> sl30 -> ISCII over a generated corpus of syllables, with the installed tables: every syllable shape
// comes back as it went in, up to what the sl30 hub cannot tell apart.

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

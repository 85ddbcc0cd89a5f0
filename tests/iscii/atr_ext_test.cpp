// IS 13194's ATR and EXT codes in ISCII-family sources: the reader on its own (a table of hostile inputs), then the
// entry's routes with text that ICU's ISCII converter wrote (tests/iscii/data, made by make_icu_fixtures.sh).
//
// The oracle for ICU's text is the same text as plain ISCII (utf8ToIscii of its UTF-8 source): whatever the target,
// both must convert to the same bytes.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "conversion_failure.h"
#include "glyphrecoder.h"
#include "iscii.h"
#include "iscii_unicode.h"
#include "programs.h"

namespace {

using namespace glyphrecoder;
using karvelo::testsupport::hexBytes;
using karvelo::testsupport::isciiToUtf8;
using karvelo::testsupport::utf8ToIscii;

constexpr int32_t kIscii = 1000105, kPcIscii = 1010106, kIscii7 = 1020107, kIscii83 = 1030108, kAlias = 1040109,
                  kSdIscii = 1600103, kSl30 = 1160101, kSuchi = 1180102, kSuchiFont = 1690104, kDvb = 1140104,
                  kRomanLower = 1100002, kRomanUpper = 1100003, kRomanAsIs = 1100004;

const char* const kInstalled = KARVELO_APP_DIR "/ConvDll";

std::string b(std::initializer_list<int> list) {
  std::string s;
  for (int v : list) s += static_cast<char>(v);
  return s;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string dataPath(const std::string& name) { return std::string(KARVELO_SOURCE_DIR) + "/tests/iscii/data/" + name; }

// A fixture written by ICU and the UTF-8 text it was made from.
struct IcuText {
  std::string iscii, utf8;
};
IcuText icu(const std::string& stem) { return {readFile(dataPath(stem + ".iscii")), readFile(dataPath(stem + ".txt"))}; }

struct Result {
  int32_t length;
  std::string target;
  std::string source;  // SourceText after the call
  std::string failure;  // GlyphRecoderLastFailure's text
};

Result convert(const std::string& text, int32_t from, int32_t to) {
  std::vector<unsigned char> source(text.begin(), text.end());
  source.push_back(0);
  std::vector<unsigned char> target(GLYPHRECODER_TARGET_SIZE, 0xEE);
  const int32_t n = GlyphRecoderInFolder(source.data(), static_cast<int32_t>(source.size()), target.data(),
                                         static_cast<int32_t>(target.size()), from, to, kInstalled);
  char title[128] = {}, failure[512] = {};
  GlyphRecoderLastFailure(title, sizeof title, failure, sizeof failure);
  return {n, std::string(reinterpret_cast<const char*>(target.data())),
          std::string(reinterpret_cast<const char*>(source.data())), failure};
}

// The reader on its own: the text it leaves, or the failure it ends with (empty when it does not fail).
struct Read {
  std::string text, failure;
};
Read readCodes(const std::string& in, IsciiForm form = IsciiForm::kIscii) {
  std::string out;
  try {
    ReadAtrExt(in, out, form);
    return {out, ""};
  } catch (const ConversionFailure& f) {
    return {"", f.text};
  }
}

TEST(IsciiAtrExt, ReaderDropsWhatCarriesNoTextAndFailsOnTheRest) {
  const std::string ka = b({179}), ma = b({204});
  constexpr IsciiForm I = IsciiForm::kIscii, Pc = IsciiForm::kPcIscii;
  struct Case {
    std::string in;
    std::string out;      // the text left, when it does not fail
    std::string failure;  // a part of the failure's text
    IsciiForm form = IsciiForm::kIscii;
  } cases[] = {
      {ka + ma, ka + ma, ""},
      {b({239, 66}) + ka + ma, ka + ma, ""},                          // ICU's opening Devanagari selection
      {ka + "\n" + b({239, 66}) + ma, ka + "\n" + ma, ""},            // ... repeated at each line
      {"ab " + b({239, 66}) + ka, "ab " + ka, ""},                    // after English text
      {b({239, 66, 239, 66}) + ka, ka, ""},
      {b({239, 48}) + ka + b({239, 63}), ka, ""},                     // display attributes (bold ... the last)
      {b({239, 64}) + ka, ka, ""},                                    // back to the default script
      {b({239, 49, 239, 66}) + ka + b({239, 48}), ka, ""},
      {ka + b({239, 65}) + "abc", "", "selects the Roman script (ATR code 239 65 at byte 2 of the ISCII text)"},
      {ka + b({239, 67}) + ka, "", "selects the Bengali script"},
      {ka + b({239, 68}) + ka, "", "selects the Tamil script"},
      {ka + b({239, 69}) + ka, "", "selects the Telugu script"},
      {ka + b({239, 70}) + ka, "", "selects the Assamese script"},
      {ka + b({239, 71}) + ka, "", "selects the Oriya script"},
      {ka + b({239, 72}) + ka, "", "selects the Kannada script"},
      {ka + b({239, 73}) + ka, "", "selects the Malayalam script"},
      {ka + b({239, 74}) + ka, "", "selects the Gujarati script"},
      {ka + b({239, 75}) + ka, "", "selects the Gurmukhi script"},
      {b({239, 66}) + ka + b({239, 67}), "", "Bengali script (ATR code 239 67 at byte 4"},
      {b({239, 76}) + ka, "", "attribute that IS 13194 does not define (239 76 at byte 1"},
      {b({239, 47}) + ka, "", "does not define (239 47"},
      {b({239, 179}) + ka, "", "does not define (239 179"},
      {b({239, 239, 66}), "", "does not define (239 239"},
      {b({239, 240}), "", "does not define (239 240"},
      {ka + b({239}), "", "ends in the middle of an ATR code: the byte 239 at byte 2 of the ISCII text"},
      {ka + b({240, 184}) + ma, "", "extended character (EXT code 240 184 at byte 2 of the ISCII text"},
      {b({240, 66}), "", "EXT code 240 66 at byte 1"},
      {ka + b({240}), "", "ends in the middle of an EXT code: the byte 240 at byte 2"},
      // PC-ISCII: ATR is 224, EXT stays at 240; 239 is a letter (ISCII 223) there.
      {b({224, 66, 146, 239}), b({146, 239}), "", Pc},
      {b({146, 224, 74}), "", "PC-ISCII text selects the Gujarati script (ATR code 224 74 at byte 2", Pc},
      {b({146, 240, 151}), "", "EXT code 240 151 at byte 2 of the PC-ISCII text", Pc},
      {b({146, 224}), "", "ends in the middle of an ATR code: the byte 224 at byte 2 of the PC-ISCII text", Pc},
      {b({239, 74}), b({239, 74}), "", Pc},  // ISCII's ATR byte is a letter in PC-ISCII
      {b({224, 74}), b({224, 74}), "", I},   // and PC-ISCII's a vowel sign in ISCII
  };
  for (const Case& c : cases) {
    const Read r = readCodes(c.in, c.form);
    if (c.failure.empty()) {
      EXPECT_EQ(r.failure, "") << hexBytes(c.in);
      EXPECT_EQ(hexBytes(r.text), hexBytes(c.out)) << hexBytes(c.in);
    } else {
      EXPECT_NE(r.failure.find(c.failure), std::string::npos) << hexBytes(c.in) << ": " << r.failure;
    }
  }
}

TEST(IsciiAtrExt, ReaderTakesAnyBytes) {
  std::mt19937 rng(13194);
  const std::string hot = "\xEF\xF0\xE0\x42\x30\x4A";
  for (int n = 0; n < 2000; ++n) {
    std::string text;
    const int len = static_cast<int>(rng() % 12);
    for (int i = 0; i < len; ++i) text += rng() % 2 ? hot[rng() % hot.size()] : static_cast<char>(1 + rng() % 255);
    for (IsciiForm form : {IsciiForm::kIscii, IsciiForm::kPcIscii}) {
      const Read r = readCodes(text, form);
      if (r.failure.empty()) {
        EXPECT_LE(r.text.size(), text.size());
        EXPECT_EQ(r.text.find(form == IsciiForm::kIscii ? '\xEF' : '\xE0'), std::string::npos) << hexBytes(text);
      }
    }
  }
}

// ICU's Marathi and Hindi, and the same texts as plain ISCII, through every target that cannot hold the codes.
TEST(IsciiAtrExt, IcuTextConvertsAsThePlainIsciiOfItsText) {
  for (const char* stem : {"icu_marathi", "icu_hindi"}) {
    const IcuText t = icu(stem);
    ASSERT_EQ(hexBytes(t.iscii.substr(0, 2)), "EF 42") << stem;
    const std::string plain = utf8ToIscii(t.utf8);
    for (int32_t to : {kSl30, kSuchi, kSuchiFont, kDvb, kIscii7, kRomanLower, kRomanUpper, kRomanAsIs}) {
      const Result fromIcu = convert(t.iscii, kIscii, to);
      const Result fromPlain = convert(plain, kIscii, to);
      ASSERT_GT(fromPlain.length, 0) << stem << " -> " << to << ": " << fromPlain.failure;
      EXPECT_EQ(fromIcu.length, fromPlain.length) << stem << " -> " << to << ": " << fromIcu.failure;
      EXPECT_EQ(hexBytes(fromIcu.target), hexBytes(fromPlain.target)) << stem << " -> " << to;
    }
  }
  // Through a font and back, ICU's Hindi line is the text ICU was given.
  const IcuText hindi = icu("icu_hindi");
  for (int32_t font : {kSuchiFont, kDvb}) {
    const std::string back = convert(convert(hindi.iscii, kIscii, font).target, font, kIscii).target;
    EXPECT_EQ(isciiToUtf8(back), hindi.utf8) << font;
  }
}

// The other ISCII forms that carry the codes: PC-ISCII (from ICU's text through the byte map), ISCII-83 (whose
// table takes 239 at its ISCII code) and a 7-bit text's ISCII form.
TEST(IsciiAtrExt, EveryFormThatCarriesTheCodesReadsThem) {
  const IcuText t = icu("icu_marathi");
  const std::string plain = utf8ToIscii(t.utf8);
  const std::string pc = convert(t.iscii, kIscii, kPcIscii).target;
  ASSERT_EQ(hexBytes(pc.substr(0, 2)), "E0 42") << "PC-ISCII keeps ATR, at 224";
  const std::string plainPc = convert(plain, kIscii, kPcIscii).target;
  struct Case {
    int32_t from;
    std::string text, plainText;
    int32_t to;
  } cases[] = {
      {kPcIscii, pc, plainPc, kSl30},        {kPcIscii, pc, plainPc, kDvb},
      {kPcIscii, pc, plainPc, kIscii7},      {kPcIscii, pc, plainPc, kRomanUpper},
      {kIscii83, t.iscii, plain, kSl30},     {kIscii83, t.iscii, plain, kSuchiFont},
      {kIscii83, t.iscii, plain, kRomanAsIs}, {kAlias, t.iscii, plain, kSuchi},
  };
  for (const Case& c : cases) {
    const Result fromIcu = convert(c.text, c.from, c.to);
    const Result fromPlain = convert(c.plainText, c.from, c.to);
    ASSERT_GT(fromPlain.length, 0) << c.from << " -> " << c.to;
    EXPECT_EQ(hexBytes(fromIcu.target), hexBytes(fromPlain.target)) << c.from << " -> " << c.to << ": "
                                                                     << fromIcu.failure;
  }
  // A PC-ISCII source bound for a hub is written back as ISCII without the codes it was read for.
  EXPECT_EQ(hexBytes(convert(pc, kPcIscii, kSl30).source), hexBytes(convert(plainPc, kPcIscii, kSl30).source));
  // An 8-bit EXT byte outside a letter run of a 7-bit text reaches its ISCII form and is read there.
  const Result seven = convert("xk " + b({240, 184}), kIscii7, kSl30);
  EXPECT_EQ(seven.length, -1);
  EXPECT_NE(seven.failure.find("EXT code 240 184"), std::string::npos) << seven.failure;
}

// ISCII and PC-ISCII targets hold the codes: the byte maps carry them across, whatever script they select.
TEST(IsciiAtrExt, IsciiAndPcIsciiTargetsKeepTheCodes) {
  const IcuText gujarati = icu("icu_gujarati");
  const IcuText vedic = icu("icu_vedic");
  for (const IcuText* t : {&gujarati, &vedic}) {
    const Result pc = convert(t->iscii, kIscii, kPcIscii);
    ASSERT_GT(pc.length, 0) << pc.failure;
    EXPECT_EQ(hexBytes(convert(pc.target, kPcIscii, kIscii).target), hexBytes(t->iscii));
    EXPECT_EQ(hexBytes(convert(t->iscii, kAlias, kIscii).target), hexBytes(t->iscii));
    EXPECT_EQ(hexBytes(convert(t->iscii, kIscii83, kIscii).target), hexBytes(t->iscii));
  }
}

// A text in another script or with an extended character fails: -1, "" in TargetText, SourceText as it was, and a
// failure that names what was found.
TEST(IsciiAtrExt, AnotherScriptOrAnExtendedCharacterFailsTheCall) {
  const std::string gujarati = icu("icu_gujarati").iscii;
  const std::string vedic = icu("icu_vedic").iscii;
  const std::string gujaratiPc = convert(gujarati, kIscii, kPcIscii).target;
  const std::string vedicPc = convert(vedic, kIscii, kPcIscii).target;
  struct Case {
    int32_t from;
    std::string text;
    int32_t to;
    std::string failure;
  } cases[] = {
      {kIscii, gujarati, kSl30, "ISCII text selects the Gujarati script (ATR code 239 74 at byte 13"},
      {kIscii, gujarati, kSuchi, "Gujarati"},
      {kIscii, gujarati, kDvb, "Gujarati"},
      {kIscii, gujarati, kIscii7, "Gujarati"},
      {kIscii, gujarati, kRomanLower, "Gujarati"},
      {kAlias, gujarati, kSuchiFont, "Gujarati"},
      {kIscii83, gujarati, kSl30, "Gujarati"},
      {kIscii83, gujarati, kRomanUpper, "Gujarati"},
      {kPcIscii, gujaratiPc, kSl30, "PC-ISCII text selects the Gujarati script (ATR code 224 74"},
      {kPcIscii, gujaratiPc, kIscii7, "Gujarati"},
      {kPcIscii, gujaratiPc, kRomanAsIs, "PC-ISCII text selects the Gujarati script (ATR code 224 74 at byte 13"},
      {kIscii, vedic, kSl30, "EXT code 240 184 at byte 8"},
      {kIscii, vedic, kDvb, "EXT code 240 184"},
      {kIscii, vedic, kRomanAsIs, "EXT code 240 184"},
      {kPcIscii, vedicPc, kSuchi, "EXT code 240 151 at byte 8 of the PC-ISCII text"},
      {kIscii83, vedic, kSuchi, "EXT code 240 184"},
  };
  for (const Case& c : cases) {
    const Result r = convert(c.text, c.from, c.to);
    EXPECT_EQ(r.length, -1) << c.from << " -> " << c.to;
    EXPECT_EQ(r.target, "") << c.from << " -> " << c.to;
    EXPECT_EQ(hexBytes(r.source), hexBytes(c.text)) << c.from << " -> " << c.to << ": SourceText is not rewritten";
    EXPECT_NE(r.failure.find(c.failure), std::string::npos) << c.from << " -> " << c.to << ": " << r.failure;
  }
}

// SD-ISCII is a glyph layout: its 239 is a glyph, not an ATR code, and the byte behind it is text.
TEST(IsciiAtrExt, SdIsciiHasNoAtrCode) {
  for (int32_t to : {kSl30, kDvb, kIscii7, kRomanLower}) {
    const Result r = convert(b({239, 67, 179, 240, 184}), kSdIscii, to);
    EXPECT_GT(r.length, 0) << to << ": " << r.failure;
  }
}

// When uconv is installed, ICU still writes the checked-in fixtures, and what it writes now converts like them.
TEST(IsciiAtrExt, UconvWritesTheFixtures) {
  KARVELO_REQUIRE_PROGRAM("uconv");  // of icu-devtools
  for (const char* stem : {"icu_marathi", "icu_hindi", "icu_gujarati", "icu_vedic"}) {
    const std::string command = "uconv -f utf-8 -t ISCII,version=0 < '" + dataPath(std::string(stem) + ".txt") + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string written;
    char buffer[512];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) written.append(buffer, n);
    ASSERT_EQ(::pclose(pipe), 0) << command;
    EXPECT_EQ(hexBytes(written), hexBytes(icu(stem).iscii)) << stem;
    EXPECT_EQ(hexBytes(convert(written, kIscii, kSl30).target), hexBytes(convert(icu(stem).iscii, kIscii, kSl30).target));
  }
}

}  // namespace

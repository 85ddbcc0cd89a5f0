// The ISCII <-> Unicode mapping against ICU's ISCII converter ("ISCII,version=0"), which holds wherever it defines
// a result: every byte, every pair of bytes, every character of the Latin-1 and Devanagari blocks and the pairs the
// rules join, and real Marathi and Hindi text. Where ICU defines nothing, the mapping's own choices (data/iscii/
// unicode.tsv) are checked: undefined bytes as their Windows-1252 characters, INV as ZWJ, ॲ as ऍ + nukta, '?' for
// the rest.
#include <gtest/gtest.h>
#include <unicode/ucnv.h>
#include <unicode/unorm2.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cp1252.h"
#include "iscii.h"

namespace {

using karvelo::iscii::fromUtf16;
using karvelo::iscii::fromUtf8;
using karvelo::iscii::toUtf16;
using karvelo::iscii::toUtf8;

class Icu {
 public:
  Icu() {
    UErrorCode e = U_ZERO_ERROR;
    c_ = ucnv_open("ISCII,version=0", &e);
    if (U_FAILURE(e)) throw std::runtime_error(std::string("ICU has no ISCII converter: ") + u_errorName(e));
  }
  ~Icu() { ucnv_close(c_); }
  Icu(const Icu&) = delete;
  Icu& operator=(const Icu&) = delete;

  // ICU's reading of the bytes, or nothing when it reports an error (an undefined byte, a truncated sequence).
  std::optional<std::u16string> read(std::string_view iscii) {
    UErrorCode e = U_ZERO_ERROR;
    ucnv_reset(c_);
    ucnv_setToUCallBack(c_, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &e);
    std::vector<UChar> out(iscii.size() * 2 + 4);
    const int32_t n = ucnv_toUChars(c_, out.data(), int32_t(out.size()), iscii.data(), int32_t(iscii.size()), &e);
    if (U_FAILURE(e)) return std::nullopt;
    return std::u16string(reinterpret_cast<const char16_t*>(out.data()), size_t(n));
  }

  // ICU's writing of the text without the attribute code selecting Devanagari (239 66) that it puts before the
  // first letter of every line, or nothing when it cannot write a character.
  std::optional<std::string> write(std::u16string_view text) {
    UErrorCode e = U_ZERO_ERROR;
    ucnv_reset(c_);
    ucnv_setFromUCallBack(c_, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &e);
    std::string out(text.size() * 4 + 8, '\0');
    const int32_t n = ucnv_fromUChars(c_, out.data(), int32_t(out.size()),
                                      reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()), &e);
    if (U_FAILURE(e)) return std::nullopt;
    out.resize(size_t(n));
    for (size_t at; (at = out.find("\xEF\x42")) != std::string::npos;) out.erase(at, 2);
    return out;
  }

 private:
  UConverter* c_ = nullptr;
};

std::string hex(std::string_view bytes) {
  std::ostringstream s;
  for (unsigned char b : bytes) s << std::hex << std::uppercase << (b < 16 ? "0" : "") << int(b) << ' ';
  return s.str();
}
std::string hex(std::u16string_view text) {
  std::ostringstream s;
  for (char16_t c : text) s << std::hex << std::uppercase << "U+" << int(c) << ' ';
  return s.str();
}
std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += char(v);
  return out;
}
std::u16string utf16(const std::string& utf8) {
  std::u16string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
    char32_t c = n == 1 ? lead : n == 2 ? lead & 0x1F : lead & 0x0F;
    for (size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out += char16_t(c);
    i += n;
  }
  return out;
}
std::string readSource(const std::string& relative) {
  std::ifstream in(std::string(KARVELO_SOURCE_DIR) + "/" + relative, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + relative);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The canonical decomposition (NFD): क़ written as U+0958 and as क + U+093C are the same text.
std::u16string nfd(const std::u16string& text) {
  UErrorCode e = U_ZERO_ERROR;
  const UNormalizer2* n = unorm2_getNFDInstance(&e);
  std::vector<UChar> out(text.size() * 4 + 4);
  const int32_t length = unorm2_normalize(n, reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()),
                                          out.data(), int32_t(out.size()), &e);
  if (U_FAILURE(e)) throw std::runtime_error(std::string("ICU cannot normalize: ") + u_errorName(e));
  return std::u16string(reinterpret_cast<const char16_t*>(out.data()), size_t(length));
}

// The bytes ICU reads as C1 controls, which the mapping reads as Windows-1252 like every undefined byte.
bool c1(unsigned char b) { return b >= 0x80 && b <= 0x9F; }

TEST(IsciiUnicode, EverySingleByteReadsAsIcuReadsIt) {
  Icu icu;
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, char(b));
    // ICU holds back INV at the end of its input, so each byte is read before a blank.
    const std::optional<std::u16string> expected = icu.read(one + " ");
    if (!expected || c1(static_cast<unsigned char>(b))) {
      EXPECT_EQ(hex(toUtf16(one)), hex(std::u16string(1, karvelo::cp1252::toUnicode(static_cast<unsigned char>(b)))))
          << "the undefined byte " << b << " reads as its Windows-1252 character";
      continue;
    }
    EXPECT_EQ(hex(toUtf16(one + " ")), hex(*expected)) << "byte " << b;
  }
  EXPECT_EQ(hex(toUtf16("\xD9")), hex(u"\u200D")) << "INV alone";
}

TEST(IsciiUnicode, EveryPairOfBytesReadsAsIcuReadsIt) {
  Icu icu;
  int compared = 0;
  for (int first = 0; first < 256; ++first) {
    for (int second = 0; second < 256; ++second) {
      const std::string pair = bytes({first, second});
      if (c1(static_cast<unsigned char>(first)) || c1(static_cast<unsigned char>(second))) continue;
      // An attribute code other than Devanagari's selects another script, which this mapping does not read.
      if (first == 0xEF && second != 0x42) continue;
      const std::optional<std::u16string> expected = icu.read(pair + " ");
      if (!expected) continue;
      EXPECT_EQ(hex(toUtf16(pair + " ")), hex(*expected)) << hex(pair);
      ++compared;
    }
  }
  EXPECT_GT(compared, 40000) << "ICU read too few pairs for the comparison to mean anything";
}

// The rules by name, each also read through UTF-8; `icu` marks the cases ICU defines.
TEST(IsciiUnicode, TheRulesOfTheStandard) {
  struct Case {
    std::string iscii;
    std::u16string unicode;
    bool icu;
    const char* rule;
  } cases[] = {
      {"\xE8\xE8", u"\u094D\u200C", true, "explicit halant"},
      {"\xE8\xE9", u"\u094D\u200D", true, "soft halant"},
      {"\xB3\xE8\xE9\xD6", u"\u0915\u094D\u200D\u0937", true, "half form inside a word"},
      {"\xB3\xE9", u"\u0958", true, "consonant + nukta"},
      {"\xC9\xE9", u"\u095E", true, "consonant + nukta"},
      {"\xB8\xE9", u"\u091A\u093C", true, "nukta after another letter is kept"},
      {"\xAE\xE9", u"\u090D\u093C", true, "ऍ + nukta"},
      {"\xEA\xE9", u"\u093D", true, "avagraha"},
      {"\xEA\xEA", u"\u0965", true, "double danda"},
      {"\xA1\xE9", u"\u0950", true, "om"},
      {"\xB3\xE9\xE9", u"\u0958\u093C", true, "a second nukta"},
      {"\xE8\xE8\xE8", u"\u094D\u200C\u094D", true, "three halants"},
      {"\xA4\xE0", u"\u0904", true, "अ + vowel sign E"},
      {"\xEF\x42\xB3", u"\u0915", true, "ATR Devanagari"},
      {"\xF0\xB8", u"\u0952", true, "EXT anudatta"},
      {"\xF1\xFA", u"\u0966\u096F", true, "digits"},
      {"\xD9", u"\u200D", false, "INV"},
      {"\x93\xB3\x94", u"\u201C\u0915\u201D", false, "curly quotes a legacy font carried through"},
      {"\xEB\xFF", u"\u00EB\u00FF", false, "undefined bytes"},
  };
  Icu icu;
  for (const Case& c : cases) {
    EXPECT_EQ(hex(toUtf16(c.iscii)), hex(c.unicode)) << c.rule;
    EXPECT_EQ(hex(utf16(toUtf8(c.iscii))), hex(c.unicode)) << c.rule;
    if (c.icu) {
      EXPECT_EQ(hex(*icu.read(c.iscii + " ")), hex(c.unicode + u" ")) << c.rule;
    }
  }
}

// What Unicode text the mapping writes where ICU cannot: the Windows-1252 byte where the standard leaves that
// byte undefined, ॲ as the engine spells it, nothing for what ICU drops, '?' for the rest.
std::string fallback(char16_t c) {
  if (c == 0x0972) return "\xAE\xE9";
  if (auto b = karvelo::cp1252::fromUnicode(c); b && toUtf16(std::string(1, char(*b))) == std::u16string(1, c))
    return std::string(1, char(*b));
  return "?";
}

TEST(IsciiUnicode, EveryCharacterIsWrittenAsIcuWritesIt) {
  Icu icu;
  std::vector<char16_t> chars;
  for (char16_t c = 0; c < 0x180; ++c) chars.push_back(c);
  for (char16_t c = 0x0900; c < 0x0980; ++c) chars.push_back(c);
  for (char16_t c : {0x200C, 0x200D, 0xFEFF, 0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2026, 0x20AC, 0x2122})
    chars.push_back(c);
  for (char16_t c : chars) {
    const std::u16string one(1, c);
    const std::optional<std::string> expected = icu.write(one);
    EXPECT_EQ(hex(fromUtf16(one)), hex(expected ? *expected : fallback(c))) << hex(one);
  }
}

TEST(IsciiUnicode, PairsOfCharactersAreWrittenAsIcuWritesThem) {
  Icu icu;
  for (char16_t first = 0x0900; first < 0x0980; ++first) {
    for (char16_t second : {0x093C, 0x094D, 0x200C, 0x200D, 0x0915, 0x0964}) {
      const std::u16string pair{first, second};
      if (const std::optional<std::string> expected = icu.write(pair)) {
        EXPECT_EQ(hex(fromUtf16(pair)), hex(*expected)) << hex(pair);
      }
    }
  }
  EXPECT_EQ(hex(fromUtf16(u"\u094D\u200C")), hex("\xE8\xE8"));
  EXPECT_EQ(hex(fromUtf16(u"\u094D\u200D")), hex("\xE8\xE9"));
  EXPECT_EQ(hex(fromUtf16(u"\u0915\u200D")), hex("\xB3\xD9")) << "a joiner not after a virama is INV";
}

// ICU's files of Marathi and Hindi (tests/iscii/data) and the real words of the font tests, both ways.
TEST(IsciiUnicode, RealMarathiAndHindiTextAsIcuHasIt) {
  Icu icu;
  std::vector<std::string> texts;
  for (const char* stem : {"icu_marathi", "icu_hindi"}) {
    const std::string utf8 = readSource(std::string("tests/iscii/data/") + stem + ".txt");
    std::string written = readSource(std::string("tests/iscii/data/") + stem + ".iscii");
    for (size_t at; (at = written.find("\xEF\x42")) != std::string::npos;) written.erase(at, 2);
    EXPECT_EQ(hex(fromUtf8(utf8)), hex(written)) << stem;
    texts.push_back(utf8);
  }
  std::istringstream words(readSource("tests/fonts/words.txt"));
  for (std::string line; std::getline(words, line);)
    if (!line.empty() && line[0] != '#') texts.push_back(line);
  ASSERT_GT(texts.size(), 400u);
  for (const std::string& utf8 : texts) {
    const std::string iscii = fromUtf8(utf8);
    ASSERT_EQ(iscii.find('?'), std::string::npos) << utf8;
    EXPECT_EQ(hex(iscii), hex(*icu.write(utf16(utf8)))) << utf8;
    EXPECT_EQ(hex(nfd(utf16(toUtf8(iscii)))), hex(nfd(utf16(utf8)))) << utf8;
    EXPECT_EQ(hex(toUtf16(iscii + " ")), hex(*icu.read(iscii + " "))) << utf8;
    EXPECT_EQ(hex(fromUtf16(toUtf16(iscii))), hex(iscii)) << utf8;
  }
}

// Every byte and every pair of bytes comes back from Unicode as it was, except the sequences that ICU reads as
// something written otherwise: the Devanagari selection (no text), INV after a halant (the soft halant's joiner)
// and INV before one (the virama on a blank).
TEST(IsciiUnicode, IsciiComesBackFromUnicode) {
  for (int first = 0; first < 256; ++first) {
    const std::string one(1, char(first));
    EXPECT_EQ(hex(fromUtf8(toUtf8(one))), hex(one));
    for (int second = 0; second < 256; ++second) {
      const std::string pair = bytes({first, second});
      if (pair == "\xEF\x42" || pair == "\xE8\xD9" || pair == "\xD9\xE8") continue;
      EXPECT_EQ(hex(fromUtf8(toUtf8(pair))), hex(pair));
    }
  }
}

TEST(IsciiUnicode, MalformedUtf8NamesItsByteOffset) {
  struct Case {
    std::string utf8;
    size_t offset;
  } cases[] = {
      {"\x80", 0},                         // a continuation byte alone
      {"\xE0\xA4\x95\xC0\x80", 3},         // an overlong NUL after क
      {"ab\xE0\xA4", 2},                   // a sequence cut short
      {"\xED\xA0\x80", 0},                 // a surrogate
      {"\xF4\x90\x80\x80", 0},             // past U+10FFFF
      {"\xE0\xA4\x95\xE0\x41\x95", 3},     // a lead byte without its continuation
      {"\xFF", 0},
  };
  for (const Case& c : cases) {
    try {
      fromUtf8(c.utf8);
      ADD_FAILURE() << hex(c.utf8) << " was taken as UTF-8";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find("byte offset " + std::to_string(c.offset)), std::string::npos)
          << hex(c.utf8) << ": " << e.what();
    }
  }
}

TEST(IsciiUnicode, CharactersWithoutAnIsciiFormKeepTheirPlace) {
  EXPECT_EQ(fromUtf8("क\U0001F600ख"), "\xB3?\xB4") << "a character beyond the BMP";
  EXPECT_EQ(fromUtf16(u"क\xD800ख"), "\xB3?\xB4") << "a lone surrogate";
  EXPECT_EQ(fromUtf8("कé"), "\xB3?") << "é's Windows-1252 byte is the nukta, so it cannot stand for it";
  EXPECT_EQ(fromUtf8("\u0972\u0915"), "\xAE\xE9\xB3") << "ॲ as the engine spells it";
  EXPECT_EQ(fromUtf8("\xEF\xBB\xBF\u0915"), "\xB3") << "the byte order mark is no text";
}

}  // namespace

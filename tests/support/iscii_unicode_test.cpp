/*
 * Checks the ISCII and Unicode converters against each other and against written-out expectations.
 * One table of pairs is run in both directions, then each defined high byte is sent there and back
 * alone. Spellings that convert one way only have their own test, since a round trip would not
 * return them, and undefined input must throw. Byte results are compared as hex so that a failure
 * can be read.
 */
#include "iscii_unicode.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using karvelo::testsupport::hexBytes;
using karvelo::testsupport::isciiToUtf8;
using karvelo::testsupport::utf8ToIscii;

struct Pair {
  const char* iscii;
  const char* utf8;
};

// Sequences of IS 13194:1991 and their Unicode text; each converts both ways.
constexpr Pair kBothWays[] = {
    {"\xA4\xA5\xA6\xA7\xA8\xA9\xAA", "अआइईउऊऋ"},
    {"\xAB\xAC\xAD\xAE\xAF\xB0\xB1\xB2", "ऎएऐऍऒओऔऑ"},
    {"\xB3\xDA\xB3\xDB\xB3\xDC\xB3\xDD\xB3\xDE\xB3\xDF", "काकिकीकुकूकृ"},
    {"\xB3\xE0\xB3\xE1\xB3\xE2\xB3\xE3\xB3\xE4\xB3\xE5\xB3\xE6\xB3\xE7", "कॆकेकैकॅकॊकोकौकॉ"},
    {"\xB3\xE8\xD6", "क्ष"},
    {"\xBA\xE8\xBC", "ज्ञ"},
    {"\xCF\xE8\xB3", "र्क"},
    {"\xC8\xE8\xCF", "प्र"},
    {"\xB3\xA1\xB3\xA2\xB3\xA3", "कँकंकः"},
    {"\xB3\xE9\xB4\xE9\xB5\xE9\xBA\xE9\xBF\xE9\xC0\xE9\xC9\xE9", "क़ख़ग़ज़ड़ढ़फ़"},
    {"\xC7\xCE\xD0\xD3", "ऩय़ऱऴ"},
    {"\xB6\xE9\xB8\xE9", "घ\u093Cच\u093C"},
    {"\xA1\xE9\xA6\xE9\xA7\xE9\xAA\xE9", "ॐऌॡॠ"},
    {"\xB3\xDB\xE9\xB3\xDC\xE9\xB3\xDF\xE9", "कॢकॣकॄ"},
    {"\xEA\xE9", "ऽ"},
    {"\xAE\xE9\xAE", "ॲऍ"},
    {"\xB3\xE8\xE8\xD6", "क्\u200Cष"},
    {"\xB3\xE8\xE9\xD6", "क्\u200Dष"},
    {"\xD9\xDB", "\u200Dि"},
    {"\xEA\xEA\xEA", "॥।"},
    {"\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA", "०१२३४५६७८९"},
    {"Ram 12, \xCF\xDA\xCC", "Ram 12, राम"},
    {"", ""},
};

// Longer rows also pin how sequences split: three dandas EA EA EA pair from the left, giving one
// double danda and then a single one.
TEST(IsciiUnicode, SequencesConvertBothWays) {
  for (const auto& p : kBothWays) {
    EXPECT_EQ(isciiToUtf8(p.iscii), p.utf8) << hexBytes(p.iscii);
    EXPECT_EQ(hexBytes(utf8ToIscii(p.utf8)), hexBytes(p.iscii)) << p.utf8;
  }
}

TEST(IsciiUnicode, EveryDefinedByteRoundTrips) {
  for (int b = 0xA1; b <= 0xFA; ++b) {
    // 0xEB to 0xF0 lie between the nukta and dandas below and the digits above; EB, EF and F0 are
    // expected to throw further down.
    if ((b >= 0xEB && b <= 0xF0)) continue;
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(hexBytes(utf8ToIscii(isciiToUtf8(one))), hexBytes(one));
  }
}

TEST(IsciiUnicode, AlternativeUnicodeSpellingsGiveTheIsciiForm) {
  // Precomposed letters in place of letter + nukta sign, and the other way round.
  EXPECT_EQ(hexBytes(utf8ToIscii("\u0958\u095B\u095E")), "B3 E9 BA E9 C9 E9");
  EXPECT_EQ(hexBytes(utf8ToIscii("\u095F")), "CE");
  EXPECT_EQ(hexBytes(utf8ToIscii("क\u093C")), "B3 E9");
  EXPECT_EQ(hexBytes(utf8ToIscii("न\u093C")), "C7");
  EXPECT_EQ(hexBytes(utf8ToIscii("य\u093C")), "CE");
  EXPECT_EQ(hexBytes(utf8ToIscii("ळ\u093C")), "D3");
  // ISCII base + nukta spelling of a single-byte letter reads as that letter.
  EXPECT_EQ(isciiToUtf8("\xC6\xE9"), "ऩ");
  // CD E9 reads as the same text as the single byte CE, and writing that text gives CE, so this
  // pair cannot stand in kBothWays.
  EXPECT_EQ(isciiToUtf8("\xCD\xE9"), "य\u093C");
  EXPECT_EQ(isciiToUtf8("\xD2\xE9"), "ऴ");
}

TEST(IsciiUnicode, UndefinedInputFailsLoudly) {
  for (const char* bad : {"\x80", "\xA0", "\xEB", "\xEF", "\xF0", "\xFB", "\xFF"})
    EXPECT_THROW(isciiToUtf8(bad), std::invalid_argument) << hexBytes(bad);
  // A Devanagari letter that ISCII lacks, then a letter of another script.
  EXPECT_THROW(utf8ToIscii("ॳ"), std::invalid_argument);
  EXPECT_THROW(utf8ToIscii("é"), std::invalid_argument);
  // A three-byte UTF-8 character cut after its second byte, then a byte that can never occur in
  // UTF-8.
  EXPECT_THROW(utf8ToIscii("\xE0\xA4"), std::invalid_argument);
  EXPECT_THROW(utf8ToIscii("\xC0"), std::invalid_argument);
}

}  // namespace

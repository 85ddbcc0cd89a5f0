// ISCII (IS 13194:1991, Devanagari) to Unicode and back, for tests only.
//
// Tests state expected ISCII bytes as readable Devanagari in UTF-8: utf8ToIscii(u8"क्ष") gives "\xB3\xE8\xD6".
// The mapping follows the standard's own sequences:
//   - bytes below 0x80 are ASCII and pass through unchanged;
//   - nukta forms: a consonant + nukta (0xE9) gives the letter + U+093C, which is also the normalized (NFC)
//     spelling of क़ ख़ ग़ ज़ ड़ ढ़ फ़ य़ (0xCE य़ too); ऩ ऱ ऴ are the precomposed U+0929 U+0931 U+0934, both for
//     their own bytes 0xC7 0xD0 0xD3 and for न ऱ ळ + nukta; ँ+़ = ॐ, इ+़ = ऌ, ई+़ = ॡ, ऋ+़ = ॠ, ि+़ = ॢ,
//     ी+़ = ॣ, ृ+़ = ॄ, ।+़ = ऽ; and, outside the standard (ॲ is younger), ऍ+़ = ॲ, as the engine writes it;
//   - explicit halant (halant halant, 0xE8 0xE8) is U+094D U+200C (virama + ZWNJ: the full letter with a visible
//     halant, no conjunct);
//   - soft halant (halant nukta, 0xE8 0xE9) is U+094D U+200D (virama + ZWJ: the half form);
//   - INV (0xD9, the invisible consonant) is U+200D when it does not follow a halant;
//   - danda 0xEA is U+0964, two dandas 0xEA 0xEA are U+0965;
//   - digits 0xF1..0xFA are U+0966..U+096F.
// utf8ToIscii accepts both the precomposed nukta letters (U+0958..U+095F) and letter + U+093C, and writes the
// single ISCII byte where ISCII has one (ऩ ऱ ऴ य़). Both functions throw std::invalid_argument for a byte or character that ISCII
// does not define (so a test fails loudly rather than comparing garbage).
#pragma once

#include <string>
#include <string_view>

namespace karvelo::testsupport {

// ISCII bytes to UTF-8 Devanagari.
std::string isciiToUtf8(std::string_view iscii);

// UTF-8 Devanagari (and ASCII) to ISCII bytes.
std::string utf8ToIscii(std::string_view utf8);

// Hex dump of bytes ("B3 E8 D6"), for readable failure messages.
std::string hexBytes(std::string_view bytes);

}  // namespace karvelo::testsupport

// Windows-1252, the one bridge between the 8-bit text of the legacy fonts and Unicode.
//
// Text in a legacy Devanagari font is bytes everywhere inside the system. Where it has to cross into Unicode
// (widgets, SQLite text, document XML, the RTF reader's wide strings) it goes through this table and nothing
// else. The five bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls
// of the same value and back, so every one of the 256 bytes survives a round trip.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace karvelo::cp1252 {

// The Unicode character of one byte.
char16_t toUnicode(unsigned char byte);

// The byte of one Unicode character, or nothing when Windows-1252 has no byte for it.
std::optional<unsigned char> fromUnicode(char32_t ch);

// Bytes to UTF-16, one character per byte.
std::u16string widen(std::string_view bytes);

// UTF-16 back to bytes. A character without a byte (or a lone surrogate) becomes '?', and *lossless (when
// given) is set to false.
std::string narrow(std::u16string_view text, bool* lossless = nullptr);

// Bytes to UTF-8 and back, for stores that keep text as UTF-8 (SQLite, XML). Malformed UTF-8 and characters
// without a byte become '?', with *lossless set to false.
std::string toUtf8(std::string_view bytes);
std::string fromUtf8(std::string_view utf8, bool* lossless = nullptr);

}  // namespace karvelo::cp1252

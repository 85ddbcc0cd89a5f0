// ISCII (IS 13194:1991, Devanagari) and Unicode: the standard mapping, as ICU's ISCII converter implements it.
//
// Legacy text reaches Unicode through ISCII: the forms show it in a Unicode Devanagari font when its own font is
// not installed, and the Word document and workbook converters read and write code 1040109 (Unicode) through it.
// The table is generated from data/iscii/unicode.tsv, which also says what this mapping does where the standard
// is silent: the bytes it leaves undefined are their Windows-1252 characters (and back), and a character with no
// ISCII form is written as '?'.
#pragma once

#include <string>
#include <string_view>

namespace karvelo::iscii {

// ISCII bytes to Unicode. Every byte has a character, so nothing is lost and nothing fails.
std::string toUtf8(std::string_view iscii);
std::u16string toUtf16(std::string_view iscii);

// Unicode to ISCII bytes. fromUtf8 throws std::invalid_argument, naming the byte offset, on malformed UTF-8;
// fromUtf16 writes a lone surrogate as '?'.
std::string fromUtf8(std::string_view utf8);
std::string fromUtf16(std::u16string_view text);

}  // namespace karvelo::iscii

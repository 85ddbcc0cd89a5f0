/*
 * Converts text between single bytes and Unicode, using a 32-entry table for 0x80..0x9F and the
 * byte's own value elsewhere. The string functions loop over the per-character pair toUnicode and
 * fromUnicode. Going to Unicode cannot fail; going back to bytes puts '?' for what has no byte and
 * records the loss.
 */
#include "cp1252.h"

#include <array>

namespace karvelo::cp1252 {
namespace {

// 0x80..0x9F; the rest of the bytes are their own code points (ISO 8859-1).
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// Three bytes are the longest form needed, because toUnicode yields nothing above 0xFFFF. For
// example 0x20AC (byte 0x80) goes out as E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

char16_t toUnicode(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
  return byte;
}

std::optional<unsigned char> fromUnicode(char32_t ch) {
  if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) return static_cast<unsigned char>(ch);
  // The code points 0x80..0x9F reach this search too: 0x81 is found at index 1 and maps back to
  // itself, but 0x80 is not in the table and has no byte.
  for (size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == ch) return static_cast<unsigned char>(0x80 + i);
  }
  return std::nullopt;
}

std::u16string widen(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (unsigned char b : bytes) out += toUnicode(b);
  return out;
}

std::string narrow(std::u16string_view text, bool* lossless) {
  std::string out;
  out.reserve(text.size());
  bool exact = true;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    bool surrogate = c >= 0xD800 && c <= 0xDFFF;
    auto b = surrogate ? std::nullopt : fromUnicode(c);
    if (b) {
      out += static_cast<char>(*b);
      continue;
    }
    // A surrogate pair is one character outside the table: one '?' for the pair.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
    out += '?';
    exact = false;
  }
  if (lossless) *lossless = exact;
  return out;
}

std::string toUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char b : bytes) appendUtf8(out, toUnicode(b));
  return out;
}

std::string fromUtf8(std::string_view utf8, bool* lossless) {
  std::string out;
  out.reserve(utf8.size());
  bool exact = true;
  size_t i = 0;
  const size_t n = utf8.size();
  while (i < n) {
    unsigned char lead = static_cast<unsigned char>(utf8[i]);
    char32_t c = 0;
    size_t len = 0;
    if (lead < 0x80) {
      c = lead;
      len = 1;
    } else if ((lead & 0xE0) == 0xC0) {
      c = lead & 0x1F;
      len = 2;
    } else if ((lead & 0xF0) == 0xE0) {
      c = lead & 0x0F;
      len = 3;
    } else if ((lead & 0xF8) == 0xF0) {
      c = lead & 0x07;
      len = 4;
    }
    // len is still 0 when the lead is a stray continuation byte or 0xF8 and above. The length test
    // comes before the loop, so a sequence cut off at the end is never read past the text.
    bool valid = len > 0 && i + len <= n;
    for (size_t k = 1; valid && k < len; ++k) {
      unsigned char cont = static_cast<unsigned char>(utf8[i + k]);
      if ((cont & 0xC0) != 0x80) {
        valid = false;
      } else {
        c = (c << 6) | (cont & 0x3F);
      }
    }
    if (!valid) {
      out += '?';
      exact = false;
      ++i;
      continue;
    }
    auto b = fromUnicode(c);
    if (b) {
      out += static_cast<char>(*b);
    } else {
      out += '?';
      exact = false;
    }
    i += len;
  }
  if (lossless) *lossless = exact;
  return out;
}

}  // namespace karvelo::cp1252

// Reading takes the longest match: a two-byte sequence of the table (a letter with the nukta, the explicit and
// soft halants, the double danda) before the single byte that opens it. Writing does the same over characters
// (the virama with a joiner before the virama alone).
#include "iscii.h"

#include <algorithm>
#include <stdexcept>

#include "iscii_unicode.h"

namespace karvelo::iscii {
namespace {

template <class Emit>
void read(std::string_view iscii, Emit emit) {
  for (size_t i = 0; i < iscii.size(); ++i) {
    const auto b = static_cast<unsigned char>(iscii[i]);
    if (i + 1 < iscii.size()) {
      const auto next = static_cast<unsigned char>(iscii[i + 1]);
      const auto* r = std::lower_bound(table::kReads.begin(), table::kReads.end(), std::pair{b, next},
                                       [](const table::Read& e, std::pair<unsigned char, unsigned char> key) {
                                         return std::pair{e.first, e.second} < key;
                                       });
      if (r != table::kReads.end() && r->first == b && r->second == next) {
        for (std::uint8_t k = 0; k < r->length; ++k) emit(r->text[k]);
        ++i;
        continue;
      }
    }
    emit(table::kSingle[b]);
  }
}

// The entry for a character (second == 0) or a pair of characters, or nullptr.
const table::Write* find(char32_t first, char32_t second) {
  if (first > 0xFFFF || second > 0xFFFF) return nullptr;
  const std::pair<char16_t, char16_t> key{char16_t(first), char16_t(second)};
  const auto* w = std::lower_bound(
      table::kWrites.begin(), table::kWrites.end(), key,
      [](const table::Write& e, std::pair<char16_t, char16_t> k) { return std::pair{e.first, e.second} < k; });
  return w != table::kWrites.end() && w->first == key.first && w->second == key.second ? w : nullptr;
}

std::string write(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const table::Write* w = i + 1 < text.size() && text[i + 1] != 0 ? find(text[i], text[i + 1]) : nullptr;
    if (w)
      ++i;
    else
      w = find(text[i], 0);
    if (!w) {
      out += '?';
      continue;
    }
    out.append(reinterpret_cast<const char*>(w->bytes), w->length);
  }
  return out;
}

void appendUtf8(std::string& out, char16_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

std::u32string decodeUtf8(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    size_t length = 0;
    char32_t c = 0, least = 0;
    if (lead < 0x80) {
      length = 1, c = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, c = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, c = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, c = lead & 0x07, least = 0x10000;
    }
    bool valid = length != 0 && i + length <= utf8.size();
    for (size_t k = 1; valid && k < length; ++k) {
      const auto cont = static_cast<unsigned char>(utf8[i + k]);
      valid = (cont & 0xC0) == 0x80;
      c = (c << 6) | (cont & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8 either.
    if (!valid || c < least || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
      throw std::invalid_argument("malformed UTF-8 at byte offset " + std::to_string(i));
    out += c;
    i += length;
  }
  return out;
}

std::u32string decodeUtf16(std::u16string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      out += 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
      ++i;
    } else {
      // A lone surrogate stays a code point that no entry names, so it is written as '?' like any other.
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string toUtf8(std::string_view iscii) {
  std::string out;
  out.reserve(iscii.size() * 3);
  read(iscii, [&](char16_t c) { appendUtf8(out, c); });
  return out;
}

std::u16string toUtf16(std::string_view iscii) {
  std::u16string out;
  out.reserve(iscii.size());
  read(iscii, [&](char16_t c) { out += c; });
  return out;
}

std::string fromUtf8(std::string_view utf8) { return write(decodeUtf8(utf8)); }

std::string fromUtf16(std::u16string_view text) { return write(decodeUtf16(text)); }

}  // namespace karvelo::iscii

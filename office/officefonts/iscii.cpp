// Unicode Devanagari and ISCII-91: the Devanagari block character by character, with the characters that ISCII
// writes as a base and the nukta byte E9, or as a doubled danda.
#include <array>
#include <utility>

#include "cp1252.h"
#include "officefonts.h"

namespace karvelo::office {

namespace {

// Ranges of the block that map one to one, in order: first character, last character, first ISCII byte.
struct Span {
  char16_t first, last;
  unsigned char byte;
};
constexpr Span kSpans[] = {
    {0x0901, 0x0903, 0xA1}, {0x0905, 0x090B, 0xA4}, {0x090D, 0x090D, 0xAE}, {0x090E, 0x0910, 0xAB},
    {0x0911, 0x0911, 0xB2}, {0x0912, 0x0914, 0xAF}, {0x0915, 0x092F, 0xB3}, {0x0930, 0x0939, 0xCF},
    {0x093C, 0x093C, 0xE9}, {0x093E, 0x0943, 0xDA}, {0x0945, 0x0945, 0xE3}, {0x0946, 0x0948, 0xE0},
    {0x0949, 0x0949, 0xE7}, {0x094A, 0x094C, 0xE4}, {0x094D, 0x094D, 0xE8}, {0x095F, 0x095F, 0xCE},
    {0x0964, 0x0964, 0xEA}, {0x0966, 0x096F, 0xF1},
};

// Characters written as a base byte followed by the nukta byte E9.
constexpr std::pair<char16_t, unsigned char> kNuktaForms[] = {
    {0x0950, 0xA1}, {0x090C, 0xA6}, {0x0961, 0xA7}, {0x0960, 0xAA}, {0x0958, 0xB3}, {0x0959, 0xB4},
    {0x095A, 0xB5}, {0x095B, 0xBA}, {0x095C, 0xBF}, {0x095D, 0xC0}, {0x095E, 0xC9}, {0x0962, 0xDB},
    {0x0963, 0xDC}, {0x0944, 0xDF}, {0x093D, 0xEA},
};

constexpr unsigned char kNukta = 0xE9;
constexpr unsigned char kDanda = 0xEA;
constexpr char16_t kDoubleDanda = 0x0965;

// The single character of an ISCII byte, or 0.
constexpr std::array<char16_t, 256> singles() {
  std::array<char16_t, 256> table{};
  for (const Span& s : kSpans)
    for (char16_t c = s.first; c <= s.last; ++c) table[s.byte + (c - s.first)] = c;
  return table;
}
constexpr auto kSingles = singles();

}  // namespace

std::string UnicodeToIscii(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c == kDoubleDanda) {
      out += char(kDanda);
      out += char(kDanda);
      continue;
    }
    bool done = false;
    for (const auto& [ch, base] : kNuktaForms) {
      if (ch == c) {
        out += char(base);
        out += char(kNukta);
        done = true;
        break;
      }
    }
    for (const Span& s : kSpans) {
      if (done) break;
      if (c >= s.first && c <= s.last) {
        out += char(s.byte + (c - s.first));
        done = true;
      }
    }
    if (!done) out += char(cp1252::fromUnicode(c).value_or('?'));
  }
  return out;
}

std::u16string IsciiToUnicode(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    const char16_t single = kSingles[b];
    if (single == 0) {
      out += cp1252::toUnicode(b);
      continue;
    }
    const bool nextNukta = i + 1 < bytes.size() && static_cast<unsigned char>(bytes[i + 1]) == kNukta;
    if (nextNukta) {
      char16_t pair = 0;
      for (const auto& [ch, base] : kNuktaForms)
        if (base == b) pair = ch;
      // A nukta after any other byte of the table is dropped.
      out += pair != 0 ? pair : single;
      ++i;
      continue;
    }
    if (b == kDanda && i + 1 < bytes.size() && static_cast<unsigned char>(bytes[i + 1]) == kDanda) {
      out += kDoubleDanda;
      ++i;
      continue;
    }
    out += single;
  }
  return out;
}

}  // namespace karvelo::office

#include "iscii_unicode.h"

#include <array>
#include <cstdint>
#include <stdexcept>

namespace karvelo::testsupport {
namespace {

constexpr unsigned char kHalant = 0xE8;
constexpr unsigned char kNukta = 0xE9;
constexpr unsigned char kDanda = 0xEA;
constexpr unsigned char kInv = 0xD9;

constexpr char32_t kVirama = 0x094D;
constexpr char32_t kNuktaSign = 0x093C;
constexpr char32_t kZwnj = 0x200C;
constexpr char32_t kZwj = 0x200D;
constexpr char32_t kDoubleDanda = 0x0965;

// The single bytes of IS 13194:1991 (Devanagari) from 0xA1; 0 marks a byte the standard leaves undefined.
// 0xD9 (INV), 0xE8 (halant) and 0xEA (danda) are handled with their sequences below.
constexpr std::array<char32_t, 0x5A> kUpper = {
    /* A1 */ 0x0901, 0x0902, 0x0903, 0x0905, 0x0906, 0x0907, 0x0908, 0x0909, 0x090A, 0x090B, 0x090E, 0x090F,
    /* AD */ 0x0910, 0x090D, 0x0912, 0x0913, 0x0914, 0x0911,
    /* B3 */ 0x0915, 0x0916, 0x0917, 0x0918, 0x0919, 0x091A, 0x091B, 0x091C, 0x091D, 0x091E,
    /* BD */ 0x091F, 0x0920, 0x0921, 0x0922, 0x0923, 0x0924, 0x0925, 0x0926, 0x0927, 0x0928, 0x0929,
    /* C8 */ 0x092A, 0x092B, 0x092C, 0x092D, 0x092E, 0x092F, 0x095F, 0x0930, 0x0931, 0x0932, 0x0933, 0x0934,
    /* D4 */ 0x0935, 0x0936, 0x0937, 0x0938, 0x0939, kZwj,
    /* DA */ 0x093E, 0x093F, 0x0940, 0x0941, 0x0942, 0x0943, 0x0946, 0x0947, 0x0948, 0x0945, 0x094A, 0x094B,
    /* E6 */ 0x094C, 0x0949, kVirama, kNuktaSign, 0x0964, 0, 0, 0, 0, 0, 0,
    /* F1 */ 0x0966, 0x0967, 0x0968, 0x0969, 0x096A, 0x096B, 0x096C, 0x096D, 0x096E, 0x096F};

char32_t upper(unsigned char b) { return b >= 0xA1 && b <= 0xFA ? kUpper[b - 0xA1] : 0; }

// A byte followed by the nukta that stands for a letter of its own. The consonants with nukta that Unicode
// excludes from composition (क़ ख़ ग़ ज़ ड़ ढ़ फ़ य़) come out as letter + U+093C, their normalized (NFC) spelling,
// so that they compare equal to Devanagari typed in a test's source.
struct NuktaForm {
  unsigned char base;
  char32_t letter;
};
constexpr NuktaForm kNuktaForms[] = {
    {0xA1, 0x0950}, {0xA6, 0x090C}, {0xA7, 0x0961}, {0xAA, 0x0960}, {0xDB, 0x0962}, {0xDC, 0x0963},
    {0xDF, 0x0944}, {0xEA, 0x093D},
    // Not in IS 13194 (the letter is younger): the engine spells the Marathi candra A ॲ as ऍ + nukta.
    {0xAE, 0x0972},
    // Letters ISCII also has as single bytes: the base + nukta spelling reads as the same letter.
    {0xC6, 0x0929}, {0xCF, 0x0931}, {0xD2, 0x0934}};

// The precomposed consonants with nukta, accepted on the way back.
struct Precomposed {
  char32_t letter;
  unsigned char base;
};
constexpr Precomposed kPrecomposed[] = {{0x0958, 0xB3}, {0x0959, 0xB4}, {0x095A, 0xB5}, {0x095B, 0xBA},
                                        {0x095C, 0xBF}, {0x095D, 0xC0}, {0x095E, 0xC9}};

// Unicode letter + nukta sign written as one ISCII byte.
struct SingleByteNukta {
  char32_t base;
  unsigned char byte;
};
constexpr SingleByteNukta kSingleByteNukta[] = {{0x0928, 0xC7}, {0x092F, 0xCE}, {0x0930, 0xD0}, {0x0933, 0xD3}};

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::u32string decodeUtf8(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size())
      throw std::invalid_argument("utf8ToIscii: malformed UTF-8 at offset " + std::to_string(i));
    char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) throw std::invalid_argument("utf8ToIscii: malformed UTF-8 at offset " + std::to_string(i));
      cp = (cp << 6) | (c & 0x3F);
    }
    out += cp;
    i += 1 + extra;
  }
  return out;
}

std::string hexCodePoint(char32_t cp) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s = "U+";
  for (int shift = 12; shift >= 0; shift -= 4) s += kDigits[(cp >> shift) & 0xF];
  return s;
}

}  // namespace

std::string hexBytes(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s;
  for (unsigned char b : bytes) {
    if (!s.empty()) s += ' ';
    s += kDigits[b >> 4];
    s += kDigits[b & 0xF];
  }
  return s;
}

std::string isciiToUtf8(std::string_view iscii) {
  std::string out;
  const std::size_t n = iscii.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto b = static_cast<unsigned char>(iscii[i]);
    const int next = i + 1 < n ? static_cast<unsigned char>(iscii[i + 1]) : -1;
    if (b < 0x80) {
      out += static_cast<char>(b);
      continue;
    }
    if (b == kHalant && (next == kHalant || next == kNukta)) {
      appendUtf8(out, kVirama);
      appendUtf8(out, next == kHalant ? kZwnj : kZwj);
      ++i;
      continue;
    }
    if (b == kDanda && next == kDanda) {
      appendUtf8(out, kDoubleDanda);
      ++i;
      continue;
    }
    if (next == kNukta) {
      bool found = false;
      for (const auto& f : kNuktaForms) {
        if (f.base == b) {
          appendUtf8(out, f.letter);
          found = true;
          break;
        }
      }
      if (found) {
        ++i;
        continue;
      }
    }
    if (b == 0xCE) {  // य़
      appendUtf8(out, 0x092F);
      appendUtf8(out, kNuktaSign);
      continue;
    }
    const char32_t cp = upper(b);
    if (cp == 0)
      throw std::invalid_argument("isciiToUtf8: byte " + hexBytes(iscii.substr(i, 1)) + " at offset " +
                                  std::to_string(i) + " is not defined in ISCII");
    appendUtf8(out, cp);
  }
  return out;
}

std::string utf8ToIscii(std::string_view utf8) {
  const std::u32string cps = decodeUtf8(utf8);
  std::string out;
  const std::size_t n = cps.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char32_t cp = cps[i];
    const char32_t next = i + 1 < n ? cps[i + 1] : 0;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
      continue;
    }
    if (cp == kVirama) {
      out += static_cast<char>(kHalant);
      if (next == kZwnj || next == kZwj) {
        out += static_cast<char>(next == kZwnj ? kHalant : kNukta);
        ++i;
      }
      continue;
    }
    if (cp == kZwj) {
      out += static_cast<char>(kInv);
      continue;
    }
    if (cp == kDoubleDanda) {
      out += "\xEA\xEA";
      continue;
    }
    if (next == kNuktaSign) {
      bool found = false;
      for (const auto& s : kSingleByteNukta) {
        if (s.base == cp) {
          out += static_cast<char>(s.byte);
          found = true;
          break;
        }
      }
      if (found) {
        ++i;
        continue;
      }
    }
    bool done = false;
    for (const auto& f : kNuktaForms) {
      if (f.letter == cp && upper(f.base + 1) != cp) {  // ऩ ऱ ऴ have a byte of their own (found below)
        out += static_cast<char>(f.base);
        out += static_cast<char>(kNukta);
        done = true;
        break;
      }
    }
    for (const auto& p : kPrecomposed) {
      if (!done && p.letter == cp) {
        out += static_cast<char>(p.base);
        out += static_cast<char>(kNukta);
        done = true;
      }
    }
    if (done) continue;
    for (unsigned b = 0xA1; b <= 0xFA; ++b) {
      if (upper(static_cast<unsigned char>(b)) == cp && b != kInv) {
        out += static_cast<char>(b);
        done = true;
        break;
      }
    }
    if (!done)
      throw std::invalid_argument("utf8ToIscii: " + hexCodePoint(cp) + " at character " + std::to_string(i) +
                                  " has no ISCII form");
  }
  return out;
}

}  // namespace karvelo::testsupport

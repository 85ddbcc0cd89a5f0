// Sl30ToSuchi: sl30 text in InputText to composed suchi text in OutputBuffer, by the table of the pair
// ("sl30", "suchi"), whose row b holds the suchi text of sl30 byte b. English runs are copied as they stand.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "byte_set.h"
#include "compose_suchi_conjuncts.h"
#include "conversion_failure.h"
#include "font_converter.h"

namespace glyphrecoder {
namespace {

// The letters after which the anusvara of a pre-base i with anusvara (113) is set.
constexpr ByteSet kMarkCarriers =
    ByteSet::Range(72, 108) | ByteSet::Range(131, 143) | ByteSet{152, 155, 156, 184, 185, 186, 188, 190, 195} |
    ByteSet::Range(197, 201) | ByteSet{204} | ByteSet::Range(208, 219) | ByteSet{222, 224, 225, 239, 240} |
    ByteSet::Range(242, 248) | ByteSet{252, 253};
constexpr std::string_view kCheck = "Error@S_2_Suc";

// What the walk does with a byte, in the order of its steps:
//   kOwnByte  1: a blank or control byte goes out as it stands (the byte 0 adds nothing);
//   kOpen     2: "(" may open an English run, copied as it stands; else it is a byte of step 4;
//   kNothing  3: the sl30 trail marks have no suchi glyph;
//   kMarkI    4: the i with anusvara (113) goes out by its row and sets the anusvara on the next carrier letter;
//   kRow      4: any other byte goes out by its row.
enum ByteKind : uint8_t { kRow, kOwnByte, kOpen, kNothing, kMarkI };
constexpr std::array<uint8_t, 256> kKinds = [] {
  std::array<uint8_t, 256> kinds{};
  for (int c = 0; c < 256; ++c) {
    kinds[static_cast<size_t>(c)] = c <= 32                ? kOwnByte
                                    : c == '('             ? kOpen
                                    : c == 36 || c == 62   ? kNothing
                                    : c == 113             ? kMarkI
                                                           : kRow;
  }
  return kinds;
}();
// The walk's own table of the 256 bytes, made from the lengths of the rows, says what to do with a byte in one
// look-up: the length of its row (a plain row), kOwn (a byte of step 1 that goes out as it stands) or kOther with
// the length of its row (a byte of the other steps, and the byte 0 that step 1 drops).
constexpr uint8_t kOwn = 0x40, kOther = 0x80;
constexpr std::array<uint8_t, 256> kLookBits = [] {
  std::array<uint8_t, 256> bits{};
  for (size_t c = 0; c < 256; ++c) bits[c] = kKinds[c] == kRow ? 0 : c != 0 && kKinds[c] == kOwnByte ? kOwn : kOther;
  return bits;
}();
// Which bits of the row length the table keeps: none for kOwn.
constexpr std::array<uint8_t, 256> kLengthBits = [] {
  std::array<uint8_t, 256> bits{};
  for (size_t c = 0; c < 256; ++c) bits[c] = kLookBits[c] == kOwn ? 0 : 0xFF;
  return bits;
}();

// A row is copied whole with the bytes after it, in one move of this size.
constexpr size_t kCopied = 16;

// The walk's table for the lengths of the rows, with the longest row the quick loop appends (or a blank's byte). It
// depends on the 256 lengths alone: the table a thread made last holds while they are the same.
struct Lookup {
  bool made = false;
  std::array<uint8_t, 256> lengths{};
  std::array<uint8_t, 256> bytes{};
  uint8_t longest = 1;
};

[[gnu::noinline]] void MakeLookup(const uint8_t* lengths, Lookup& look) {
  look.made = true;
  std::memcpy(look.lengths.data(), lengths, look.lengths.size());
  look.longest = 1;
  for (size_t c = 0; c < 256; ++c) {
    look.bytes[c] = static_cast<uint8_t>(kLookBits[c] | (lengths[c] & kLengthBits[c]));
    look.longest = std::max(look.longest, kLookBits[c] == 0 ? lengths[c] : uint8_t{1});
  }
}

const Lookup& LookupOf(const uint8_t* lengths) {
  thread_local Lookup t_lookup;
  Lookup& look = t_lookup;
  if (!look.made || std::memcmp(look.lengths.data(), lengths, look.lengths.size()) != 0) [[unlikely]] {
    MakeLookup(lengths, look);
  }
  return look;
}

[[noreturn, gnu::cold, gnu::noinline]] void Overflow() { FontConverter::FailOverflow(kCheck); }

}  // namespace

// One walk over the text into room reserved for the longest text it can make; the closing pass composes it from
// there into OutputBuffer. The overflow check (the text longer than kOutputLimit before an append) is a comparison
// of the write pointer with the place the limit falls at.
void Sl30ToSuchi(FontConverter& fc) {
  const std::string& input = fc.InputText;
  const size_t size = input.size();
  const uint8_t* const in = reinterpret_cast<const uint8_t*>(input.data());
  // The appends behind a check end at most a row and an anusvara past the limit; the English runs add their own
  // bytes and at most one ")))". A row is copied as kCopied bytes from its place in the table.
  // The walk writes its text straight into WorkBuffer, where the closing pass leaves the text it was given, with
  // the zero bytes the closing pass reads past its end.
  ByteText& walked = fc.WorkBuffer;
  walked.clear();
  uint8_t* const start = walked.room(size + FontConverter::kOutputLimit + 2 * kCopied + kComposeSuchiPad);
  uint8_t* o = start;
  const uint8_t* const limit = start + FontConverter::kOutputLimit;

  // The rows, read kCopied bytes at a time: the table holds far more than the 256 rows read, so a copy starting at
  // any of them stays inside it.
  static_assert(sizeof(TokenTable) == kTableRows * sizeof(TokenRow) && kTableRows * sizeof(TokenRow) >= 256 * sizeof(TokenRow) + kCopied);
  const uint8_t* const rows = fc.SourceRowStorage(0).data();
  const uint8_t* const lengths = fc.SourceRowLengths();
  const Lookup& table = LookupOf(lengths);
  const std::array<uint8_t, 256> lookup = table.bytes;  // a copy on the stack: one load a byte, no base to hold
  const uint8_t longest = table.longest;

  const uint8_t* p = in;
  const uint8_t* const end = in + size;
  bool markNextLetter = false;
  while (p < end) {
    // The plain rows and blanks: as many bytes as the room left below the limit takes at the longest row each go
    // without the check, which none of them can fail. When that is the rest of the text, the text's closing NUL
    // (a byte of step 1 that goes the other way) ends the loop, with no test of the position.
    if (o <= limit && !markNextLetter) {
      const size_t unchecked = static_cast<size_t>(limit - o) / longest + 1;
      if (static_cast<size_t>(end - p) < unchecked) {
        for (;;) {
          const uint8_t c = *p;
          const uint8_t look = lookup[c];
          if (look < kOwn) [[likely]] {  // most letters and signs: the row of the byte
            std::memcpy(o, rows + c * sizeof(TokenRow), kCopied);
            o += look;
          } else if (look == kOwn) {  // blanks
            *o++ = c;
          } else {
            break;
          }
          p += 1;
        }
      } else {
        const uint8_t* const stop = p + unchecked;
        while (p < stop) {
          const uint8_t c = *p;
          const uint8_t look = lookup[c];
          if (look < kOwn) [[likely]] {
            std::memcpy(o, rows + c * sizeof(TokenRow), kCopied);
            o += look;
          } else if (look == kOwn) {
            *o++ = c;
          } else {
            break;
          }
          p += 1;
        }
      }
      if (p == end) break;
    }
    // The steps in order, for a byte of the other steps, a byte that waits for the check or any byte while an
    // anusvara waits for its letter.
    const uint8_t c = *p;
    switch (kKinds[c]) {
      case kOwnByte:  // 1
        if (o > limit) [[unlikely]] Overflow();
        *o = c;
        o += c != 0;
        break;
      case kOpen:  // 2
        if (end - p >= 3 && p[1] == '(' && p[2] == '(') {
          // The run up to and including its ")))" (one without it is copied to the end of the text and closed);
          // its bytes are appended as text, up to a NUL among them.
          const size_t at = static_cast<size_t>(p - in);
          const size_t close = input.find(")))", at + 3);
          const size_t runEnd = close == std::string::npos ? size : close;
          size_t length = runEnd - at;
          if (const void* nul = std::memchr(p, 0, length)) {
            length = static_cast<size_t>(static_cast<const uint8_t*>(nul) - p);
          }
          std::memcpy(o, p, length);
          o += length;
          std::memcpy(o, ")))", 3);
          o += 3;
          p = close == std::string::npos ? end : in + close + 3;
          continue;
        }
        [[fallthrough]];
      case kMarkI:
      case kRow:  // 4
        if (c == 113) markNextLetter = true;
        if (o > limit) [[unlikely]] Overflow();
        std::memcpy(o, rows + c * sizeof(TokenRow), kCopied);
        o += lookup[c] & ~(kOwn | kOther);
        if (markNextLetter && kMarkCarriers.contains(c)) {
          *o++ = 139;
          markNextLetter = false;
        }
        break;
      case kNothing:  // 3
        break;
    }
    p += 1;
  }
  // The closing pass, on the text where the walk wrote it; as nothing in it can fail, its check is made first.
  const size_t n = static_cast<size_t>(o - start);
  if (n > FontConverter::kOutputLimit) Fail("Error@Suc_K_S", FontConverter::MsgOutOfBound);
  std::memset(o, 0, kComposeSuchiPad);
  walked.took(n);
  ByteText& composed = fc.OutputBuffer;
  composed.clear();
  composed.took(ComposeSuchiText(start, n, composed.room(ComposeSuchiRoom(n)), fc.LanguageFlag != 0));
}

}  // namespace glyphrecoder

// KrutiToSl30 (kruti and kalakar) and KrutienToSl30: the Kruti Dev fonts into sl30.
//
// Kruti Dev types the nukta (+) after its letter, which sl30 writes before it; the pre-base i with a reph (198) or
// with a reph and an anusvara (201) writes the i at once and holds the mark until the next glyph completes a
// letter. The half forms of the pair set followed by the AA stem "k" are full letters, read from the second file.
// Every check is "Error@ISf_2_S" but that of the nukta.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_rules.h"
#include "family_bytes.h"
#include "compose_sl30_conjuncts.h"

namespace glyphrecoder {
namespace {

using namespace sl30rules;

constexpr ByteSet kPairSetKruti = family_bytes::kruti::kFullAfter;
constexpr ByteSet kPairSetKrutien = family_bytes::krutien::kFullAfter;

// How the quick loop of the walk takes a byte: a letter is looked up in the rows (unless the byte after it asks for
// more, as a nukta does), a blank is written as it stands, anything else goes through the whole walk.
enum ByteKind : uint8_t { kLetter, kBlank, kOther };

// The kinds of the bytes, and for each letter the byte after it that sends it through the whole walk besides the
// nukta 43 (43 itself when there is none): the k of a pair, the ~ of "z~" in Kruti Dev.
struct ByteKinds {
  std::array<ByteKind, 256> kind;
  std::array<uint8_t, 256> stopAfter;
};

constexpr ByteKinds MakeByteKinds(const ByteSet& pairSet, bool kruti) {
  ByteKinds kinds{};
  for (int b = 0; b < 256; ++b) {
    const auto i = static_cast<size_t>(b);
    kinds.kind[i] = b >= 1 && b <= 32 ? kBlank : kLetter;
    kinds.stopAfter[i] = 43;
    if (pairSet.contains(static_cast<uint8_t>(b)) || b == 91) kinds.stopAfter[i] = 107;
  }
  if (kruti) kinds.stopAfter[122] = 126;
  // The end of the text (and a 0 in it), the nukta itself and the pre-base i with its held mark.
  for (int b : {0, 43, 198, 201}) kinds.kind[static_cast<size_t>(b)] = kOther;
  return kinds;
}
constexpr ByteKinds kKindsKruti = MakeByteKinds(kPairSetKruti, true);
constexpr ByteKinds kKindsKrutien = MakeByteKinds(kPairSetKrutien, false);
static_assert(!kPairSetKruti.contains(122), "z is not a pair letter");

// The most bytes the walk writes past a passing overflow check before the next one: a whole table row copied,
// a nukta and a held mark.
constexpr size_t kWalkSlack = sizeof(TokenRow) + 6;

// One walk over the text through a local pointer (the text ends in the NUL of its std::string, so the byte after
// the last one reads as 0). The walk writes its text to room on the stack through a local pointer: the overflow
// checks stop it before that room is full (the bytes that no check guards are not stored once the text is past
// the limit, as the next check then fails anyway). The closing pass reads the text there.
void KrutiStyleToSl30(FontConverter& fc, bool kruti) {
  const ByteSet& pairSet = kruti ? kPairSetKruti : kPairSetKrutien;
  const ByteKinds& kinds = kruti ? kKindsKruti : kKindsKrutien;
  const uint8_t* const in = reinterpret_cast<const uint8_t*>(fc.InputText.c_str());
  const size_t size = fc.InputText.size();
  fc.OutputBuffer.clear();
  std::array<uint8_t, FontConverter::kOutputLimit + kWalkSlack + 3> room;
  uint8_t* const start = room.data();
  uint8_t* const limit = start + FontConverter::kOutputLimit;  // a text past this fails the next check
  uint8_t* o = start;
  const auto check = [&o, limit](std::string_view title) {
    if (o > limit) [[unlikely]] FontConverter::FailOverflow(title);
  };
  const auto unchecked = [&o, limit](uint8_t b) {
    if (o <= limit) *o++ = b;
  };
  const auto pushRow = [&o](const TokenRow& row, size_t length) {
    std::memcpy(o, row.data(), row.size());  // the whole row: a fixed-size copy is two moves
    o += length;
  };
  uint8_t held = 0;  // 0: none pending
  // FindRow's rows, asked at nearly every byte. The quick loop writes the rows up to 255 (their index) that lie
  // within the rows read.
  const std::array<int16_t, 256>& rowIndex = fc.SourceRowIndex(0);
  const int lastRow = fc.SourceRows;
  const unsigned lastByteRow = static_cast<unsigned>(std::min(lastRow, 255));
  const bool quick = lastRow >= 0;
  size_t i = 0;
  while (i < size) {
    // The common bytes while no mark is held: a letter whose row is one byte, or a blank. Each one is checked
    // against the limit before it is written, as the walk below does.
    if (quick && held == 0) {
      for (;;) {
        const uint8_t c = in[i];
        const ByteKind kind = kinds.kind[c];
        if (kind == kLetter) {
          const uint8_t after = in[i + 1];
          if (after == 43 || after == kinds.stopAfter[c]) break;
          const int r = rowIndex[c];
          if (static_cast<unsigned>(r) > lastByteRow || o > limit) break;
          *o = static_cast<uint8_t>(r);
          o += r != 0;  // row 0 appends nothing
        } else if (kind == kBlank && o <= limit) {
          *o++ = c;
        } else {
          break;
        }
        ++i;
      }
      if (i >= size) break;
    }
    uint8_t b = in[i];
    if (b <= 32) {
      check(kISfS);
      if (b != 0) *o++ = b;
      i += 1;
      continue;
    }
    // ख़ typed as "[k+": the letter with its nukta; the + is then handled as b. (A 107 after b is a byte of the
    // text, so the byte after it is one too or the closing NUL.)
    if (b == 91 && in[i + 1] == 107 && in[i + 2] == 43) {
      unchecked(152);
      i += 2;
      b = 43;
    }
    const uint8_t next = in[i + 1];
    if (kruti && b == 122 && next == 126) {
      unchecked(173);
      i += 2;
      continue;
    }
    if (next == 43) {
      check(kAkrSuc);
      *o++ = 182;
    }
    if (b == 43) {
      i += 1;
      continue;
    }
    if (b == 198 || b == 201) {
      check(kISfS);
      *o++ = 111;
      held = b == 198 ? 169 : 170;
      i += 1;
      continue;
    }
    const int r = rowIndex[b] <= lastRow ? rowIndex[b] : -1;  // FindRow(fc, b)
    check(kISfS);
    if (r < 0) {
      *o++ = b;
      i += 1;
      continue;
    }
    bool anchor = true;
    if (pairSet.contains(b) && next == 107) {
      pushRow(fc.TargetRowStorage(r), fc.TargetRow(r).size());
      i += 2;
    } else {
      if (r <= 255) {
        *o = static_cast<uint8_t>(r);
        o += r != 0;  // row 0 appends nothing
        anchor = CompletesLetter(r);
      } else {
        pushRow(fc.TargetRowStorage(r), fc.TargetRow(r).size());
      }
      i += 1;
    }
    if (anchor && held != 0) {
      check(kISfS);
      *o++ = held;
      held = 0;
    }
  }
  check(kISfS);
  const size_t length = static_cast<size_t>(o - start);
  std::memset(o, 0, 3);  // the closing pass reads up to three bytes past the end
  ComposeSl30Text(fc, start, length);
}

}  // namespace

void KrutiToSl30(FontConverter& fc) { KrutiStyleToSl30(fc, true); }
void KrutienToSl30(FontConverter& fc) { KrutiStyleToSl30(fc, false); }

GLYPHRECODER_ENGINE(KrutiToSl30);
GLYPHRECODER_ENGINE(KrutienToSl30);

}  // namespace glyphrecoder

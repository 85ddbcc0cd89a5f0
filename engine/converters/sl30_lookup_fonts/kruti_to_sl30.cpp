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

// The quick loop of the walk takes the common bytes while no mark is held: a letter whose row is one byte (its
// index) and a blank, each written at once. It leaves a byte to the whole walk when the byte after it asks for
// more (a nukta after any letter, the k of a pair after its half form, the ~ of "z~" in Kruti Dev), and the bytes
// that are neither (the end of the text, the nukta itself, the pre-base i with its held mark, a letter whose row
// is longer, empty or missing). The last byte of the text is left to the whole walk too, so that the loop never
// reads past the text's closing 0.
//
// A step of the quick loop, by the byte: the byte it writes (each step writes one), and flags for the bytes after
// it that stop it.
constexpr uint32_t kStopAlways = 1u << 8;
constexpr uint32_t kStopBeforePairK = 1u << 9;
constexpr uint32_t kStopBeforeTilde = 1u << 10;
constexpr uint32_t kStopBeforeNukta = 1u << 11;
constexpr uint32_t kStopBeforeEnd = 1u << 12;
constexpr std::array<uint32_t, 256> kStopsAfter = [] {
  std::array<uint32_t, 256> stops{};
  stops.fill(kStopAlways);
  stops[107] |= kStopBeforePairK;
  stops[126] |= kStopBeforeTilde;
  stops[43] |= kStopBeforeNukta;
  stops[0] |= kStopBeforeEnd;
  return stops;
}();

using QuickSteps = std::array<uint32_t, 256>;

QuickSteps MakeQuickSteps(const std::array<int16_t, 256>& rowIndex, int lastRow, bool kruti) {
  const ByteSet& pairSet = kruti ? kPairSetKruti : kPairSetKrutien;
  QuickSteps steps{};
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    uint32_t& step = steps[byte];
    if (b >= 1 && b <= 32) {
      step = uint32_t{byte} | kStopBeforeEnd;
      continue;
    }
    const int r = rowIndex[byte];
    if (b == 0 || b == 43 || b == 198 || b == 201 || r <= 0 || r > lastRow || r > 255) {
      step = kStopAlways;
      continue;
    }
    step = static_cast<uint32_t>(r) | kStopBeforeNukta | kStopBeforeEnd;
    if (pairSet.contains(byte) || b == 91) step |= kStopBeforePairK;
    if (kruti && b == 122) step |= kStopBeforeTilde;
  }
  return steps;
}

// The steps made last on this thread, and what they were made of: a text of the same font and rows finds them made.
// (Out of line: the walk then reads them through a plain pointer rather than finding the thread's copy again.)
// The row index is named by its stamp (FontConverter::SourceRowIndexStamp), which no other index shares.
[[gnu::noinline]] const uint32_t* QuickStepsFor(const std::array<int16_t, 256>& rowIndex, uint64_t indexStamp,
                                                int lastRow, bool kruti) {
  struct Made {
    uint64_t indexStamp = 0;  // 0: nothing made
    bool kruti = false;
    int lastRow = 0;
    QuickSteps steps;
  };
  thread_local Made last;
  if (last.indexStamp != indexStamp || last.kruti != kruti || last.lastRow != lastRow) [[unlikely]] {
    last.steps = MakeQuickSteps(rowIndex, lastRow, kruti);
    last.indexStamp = indexStamp;
    last.lastRow = lastRow;
    last.kruti = kruti;
  }
  return last.steps.data();
}
static_assert(!kPairSetKruti.contains(122), "z is not a pair letter");

// The quick loop from position i of the text, a byte before its closing 0: writes through o and gives the position
// of the first byte it leaves to the whole walk. Every byte it takes has a byte of the text after it, so it reads
// no further than the closing 0. `checked`: each byte is checked against the limit first.
template <bool checked>
size_t QuickRun(const uint32_t* steps, const uint8_t* in, size_t i, uint8_t*& out, const uint8_t* limit) {
  const uint8_t* q = in + i;
  uint8_t* o = out;
  if constexpr (checked) {
    for (uint8_t c = *q;;) {
      const uint8_t after = q[1];
      const uint32_t step = steps[c];
      if ((step & kStopsAfter[after]) != 0 || o > limit) break;
      *o++ = static_cast<uint8_t>(step);
      ++q;
      c = after;
    }
  } else {
    // Two bytes a turn. Each step's byte is stored before its test: a byte stored for a step that stops the loop
    // lies just past the text written so far, where the walk writes next, and below the limit (one byte for each
    // byte of the rest of the text, which fits there).
    for (uint8_t c = *q;;) {
      const uint8_t after = q[1];
      const uint32_t step = steps[c];
      *o = static_cast<uint8_t>(step);
      if ((step & kStopsAfter[after]) != 0) break;
      const uint8_t second = q[2];
      const uint32_t next = steps[after];
      o[1] = static_cast<uint8_t>(next);
      if ((next & kStopsAfter[second]) != 0) {
        o += 1;
        q += 1;
        break;
      }
      o += 2;
      q += 2;
      c = second;
    }
  }
  out = o;
  return static_cast<size_t>(q - in);
}

// The most bytes the walk writes past a passing overflow check before the next one: a whole table row copied,
// a nukta and a held mark.
constexpr size_t kWalkSlack = sizeof(TokenRow) + 6;

// One walk over the text through a local pointer (the text ends in the NUL of its std::string, so the byte after
// the last one reads as 0). The walk writes its text to room on the stack through a local pointer: the overflow
// checks stop it before that room is full (the bytes that no check guards are not stored once the text is past
// the limit, as the next check then fails anyway). The closing pass reads the text there.
void KrutiStyleToSl30(FontConverter& fc, bool kruti) {
  const ByteSet& pairSet = kruti ? kPairSetKruti : kPairSetKrutien;
  const uint8_t* const in = reinterpret_cast<const uint8_t*>(fc.InputText.c_str());
  const size_t size = fc.InputText.size();
  fc.OutputBuffer.clear();
  std::array<uint8_t, FontConverter::kOutputLimit + kWalkSlack + kTextPadding> room;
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
  // FindRow's rows, asked at nearly every byte.
  const std::array<int16_t, 256>& rowIndex = fc.SourceRowIndex(0);
  const int lastRow = fc.SourceRows;
  const uint32_t* const steps = QuickStepsFor(rowIndex, fc.SourceRowIndexStamp(0), lastRow, kruti);
  size_t i = 0;
  while (i < size) {
    // The common bytes while no mark is held, each checked against the limit before it is written as the walk
    // below does. It writes at most a byte for each byte it reads: when the rest of the text fits below the limit,
    // no check can fail and the loop makes none.
    if (held == 0) {
      if (o <= limit && size - i <= static_cast<size_t>(limit - o)) {
        i = QuickRun<false>(steps, in, i, o, limit);
      } else {
        i = QuickRun<true>(steps, in, i, o, limit);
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
  std::memset(o, 0, kTextPadding);  // the closing pass reads the bytes past the end
  ComposeSl30Text(fc, start, length);
}

}  // namespace

void KrutiToSl30(FontConverter& fc) { KrutiStyleToSl30(fc, true); }
void KrutienToSl30(FontConverter& fc) { KrutiStyleToSl30(fc, false); }

GLYPHRECODER_ENGINE(KrutiToSl30);
GLYPHRECODER_ENGINE(KrutienToSl30);

}  // namespace glyphrecoder

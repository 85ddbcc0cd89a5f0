// ComposeSuchiConjuncts: the closing pass of every text in suchi. Letters that carry a right-hand hook
// (SuchiMarkLetters) get the mark 244 after the signs that follow them, and a few pairs join into one glyph.
// This pass knows no English runs: "(((" and ")))" go through its rules like any other bytes.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "byte_set.h"
#include "compose_suchi_conjuncts.h"
#include "conversion_failure.h"
#include "font_converter.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace glyphrecoder {
namespace {

constexpr ByteSet kSuchiSignsA = {229, 230, 231, 234, 235, 254};
constexpr ByteSet kSuchiSignsB = {123, 124, 125, 126, 138, 139, 140, 155, 158, 190, 194, 221, 236, 237, 238, 245};
constexpr ByteSet kSuchiSigns = kSuchiSignsA | kSuchiSignsB;
constexpr ByteSet kSuchiMarkLetters = {142, 143, 145, 152, 197, 207, 213, 247, 253};
// The three sign sets and the letters as bits of one table of the 256 bytes: a test is one load.
enum : uint8_t { kSignA = 1, kSignB = 2, kSign = 4, kMarkLetter = 8 };
constexpr std::array<uint8_t, 256> kClass = [] {
  std::array<uint8_t, 256> classes{};
  for (int v = 0; v < 256; ++v) {
    const uint8_t b = static_cast<uint8_t>(v);
    classes[b] = static_cast<uint8_t>((kSuchiSignsA.contains(b) ? kSignA : 0) | (kSuchiSignsB.contains(b) ? kSignB : 0) |
                                      (kSuchiSigns.contains(b) ? kSign : 0) |
                                      (kSuchiMarkLetters.contains(b) ? kMarkLetter : 0));
  }
  return classes;
}();
// The bytes that start one of the rules below; any other byte goes through as it stands.
constexpr ByteSet kRuleStarts = kSuchiMarkLetters | ByteSet{149, 152, 182, 187, 253};
// The same as a table of the 256 bytes, with the zero that ends a text: asked at every byte, it is one load.
constexpr std::array<bool, 256> kStopsRun = [] {
  std::array<bool, 256> stops{};
  for (int b = 0; b < 256; ++b) stops[static_cast<size_t>(b)] = b == 0 || kRuleStarts.contains(static_cast<uint8_t>(b));
  return stops;
}();
// The bytes that stop a run, listed.
constexpr std::array<uint8_t, 13> kRunStops = [] {
  std::array<uint8_t, 13> list{};
  size_t n = 0;
  for (int b = 0; b < 256; ++b) {
    if (kStopsRun[static_cast<size_t>(b)]) list[n++] = static_cast<uint8_t>(b);
  }
  return list;
}();
static_assert(static_cast<size_t>(std::count(kStopsRun.begin(), kStopsRun.end(), true)) == kRunStops.size());

// The place of the first byte of the 16 at `p` that stops a run (16: none).
[[gnu::always_inline]] inline unsigned FirstStop(const uint8_t* p) {
#if defined(__SSE2__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // One comparison for each stop, all of them written out (the constants load with their comparisons).
  const __m128i stops = [&v]<size_t... K>(std::index_sequence<K...>) {
    __m128i any = _mm_setzero_si128();
    ((any = _mm_or_si128(any, _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(kRunStops[K]))))), ...);
    return any;
  }(std::make_index_sequence<kRunStops.size()>());
  return static_cast<unsigned>(std::countr_zero(static_cast<unsigned>(_mm_movemask_epi8(stops)) | 0x10000u));
#else
  unsigned k = 0;
  while (k < 16 && !kStopsRun[p[k]]) ++k;
  return k;
#endif
}

}  // namespace

size_t ComposeSuchiText(const uint8_t* const in, const size_t size, uint8_t* const start, const bool marathiLa) {
  uint8_t* o = start;
  // Appends b; a 0 appends nothing, as ByteText::push_back.
  auto put = [&o](uint8_t b) {
    *o = b;
    o += b != 0;
  };

  size_t p = 0;
  for (;;) {
    // Most of a text is bytes that no rule starts with: they go through as they stand, 16 at a time (all 16 are
    // copied, and the walk moves on to the first that stops the run). The zero after the text stops the run (a
    // zero inside the text goes through as any other byte).
    for (;;) {
      const unsigned k = FirstStop(in + p);
      std::memcpy(o, in + p, 16);
      o += k;
      p += k;
      if (k < 16) break;
    }
    const uint8_t b0 = in[p];
    if (b0 == 0) {
      if (p >= size) break;
      *o++ = 0;
      p += 1;
      continue;
    }
    const uint8_t b1 = in[p + 1], b2 = in[p + 2];
    // 1. Marathi shape of la.
    if (marathiLa && b0 == 182 && (b1 == 226 || b1 == 251)) {
      *o++ = 156;
      p += 2;
      continue;
    }
    // 2. ha joined with na, Na, la or va.
    if (b0 == 187 && (b2 == 226 || b2 == 251)) {
      uint8_t joined = b1 == 174 ? 133 : b1 == 170 ? 134 : b1 == 182 ? 135 : b1 == 166 ? 136 : 0;
      if (joined) {
        *o++ = joined;
        p += 3;
        continue;
      }
    }
    // 3. The byte, then the signs and marks that go with it; c is the position of the last byte taken.
    *o++ = b0;
    size_t c = p;
    if (in[c] == 149 && in[c + 1] == 229) {
      *o++ = 234;
      c += 1;
    }
    if (in[c] == 152 || in[c] == 253) {
      if (kClass[in[c + 1]] & kSignA) {
        if (in[c + 2] == 139 || in[c + 2] == 140) {
          put(in[c + 1]);
          put(in[c + 2]);
          *o++ = 244;
          c += 2;
        } else {
          put(in[c + 1]);
          *o++ = 244;
          c += 1;
        }
      }
      if (kClass[in[c + 1]] & kSignB) {
        put(in[c + 1]);
        c += 1;
        if (kClass[in[c + 1]] & kSign) {
          put(in[c + 1]);
          *o++ = 244;
          c += 1;
        }
      }
    }
    if (kClass[in[c]] & kMarkLetter) {
      if (kClass[in[c + 1]] & kSign) {
        put(in[c + 1]);
        c += 1;
        if (kClass[in[c + 1]] & kSign) {
          put(in[c + 1]);
          c += 1;
        }
      }
      *o++ = 244;
    }
    p = c + 1;
  }
  return static_cast<size_t>(o - start);
}

// The pass reads a copy of its text with zero bytes after its end (the walk reads 16 bytes at a time) and writes
// into room on the stack: a step writes at most three bytes more than it reads (a mark 244
// after each of its three groups of signs), at most four for each byte.
void ComposeSuchiConjuncts(FontConverter& fc) {
  ByteText& text = fc.OutputBuffer;
  // 4. The check is made on the text the pass was given; as nothing in the pass can fail, it is made first.
  if (text.size() > FontConverter::kOutputLimit) Fail("Error@Suc_K_S", FontConverter::MsgOutOfBound);
  std::array<uint8_t, FontConverter::kOutputLimit + kComposeSuchiPad> copy;
  std::array<uint8_t, 4 * FontConverter::kOutputLimit + kComposeSuchiPad> composed;
  const size_t size = text.size();
  std::memcpy(copy.data(), text.view().data(), size);
  std::memset(copy.data() + size, 0, kComposeSuchiPad);
  const size_t n = ComposeSuchiText(copy.data(), size, composed.data(), fc.LanguageFlag != 0);
  // The new text in OutputBuffer; WorkBuffer keeps the text the pass was given.
  ByteText& work = fc.WorkBuffer;
  work.clear();
  work.append_text(std::string_view(reinterpret_cast<const char*>(composed.data()), n));
  std::swap(text, work);
}

int AppendJoinedGlyph(FontConverter& fc, uint8_t letter) {
  if (fc.OutputBuffer.size() > FontConverter::kOutputLimit) Fail("Error@Isf_N_C", FontConverter::MsgOutOfBound);
  uint8_t glyph = letter == 72 ? 154 : letter == 74 ? 155 : letter == 79 ? 156 : 0;
  if (!glyph) return 0;
  fc.OutputBuffer.push_back(glyph);
  return 1;
}

}  // namespace glyphrecoder
